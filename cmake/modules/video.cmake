# zovi_video: palette manager, palette-RAM handlers, PNG files, generic video, tilemaps, sprites, artwork and vectors.
