# zovi_frontend: front-end commands, ROM-set audits, game listings, history/info files and samples.
