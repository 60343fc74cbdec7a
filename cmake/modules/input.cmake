# zovi_input: input codes, input ports, analog controls and their configuration files.
