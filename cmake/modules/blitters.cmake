# zovi_blitters: display blitters (src/oslayer/blitters/).
