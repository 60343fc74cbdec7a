# zovi_sound: sound streams, mixer, sound system and latches.
