# zovi_standins: stand-ins for the program: each file is replaced when its subsystem is built. (Each stands
# alone, so a library listed before zovi_standins that defines the real services wins.) None is left.
