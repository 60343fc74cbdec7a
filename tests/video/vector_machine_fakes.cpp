// The neighbours of the vector display and generators in the vector machine test: no backdrop
// is ever loaded, and the OS layer's update counter.
#include "video/artwork.h"

Artwork *artwork_backdrop;
int vector_update_count;
int dirty = 1;
int direct_rgb_active;

void backdrop_attach(const char *, int, int) {}
