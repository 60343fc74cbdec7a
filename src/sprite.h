// The sprite manager.
#pragma once

// Caches the screen bitmap's geometry, orientation and visible area for the sprite drawers;
// 0 on success (not checked by the game run sequence).
int sprite_clip_setup(void);
// Frees the sprite lists.
void sprite_lists_free(void);
