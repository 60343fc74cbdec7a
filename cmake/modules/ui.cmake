# zovi_ui: the built-in user interface and the cheat engine.
