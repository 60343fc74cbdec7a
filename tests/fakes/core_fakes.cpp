// Recording fakes of the services the game run sequence calls in the CPU interface, the run
// loop, the memory system, the ROM loader and the drawing library, so that its tests can make
// each step fail.
#include <cstdlib>

#include "romset/romload.h"
#include "core/cpuexec.h"
#include "core/cpuintrf.h"
#include "draw/drawgfx.h"
#include "core/driver.h"
#include "fakes/fake_log.h"
#include "oslayer/bitmap.h"

namespace fakes {
int state_request_kind_seen = -1;
char state_request_slot_seen = 0;
}

// The CPUs set up by cpu_setup, until the run loop (or its finish) ends them.
static int fake_cpu_total;

void cpu_setup(void) {
    fakes::call("cpu_setup");
    fake_cpu_total = 1;
}
void cpu_run_loop(void) {
    fakes::call("cpu_run_loop");
    if (fakes::on_cpu_run_loop)
        fakes::on_cpu_run_loop();
    fake_cpu_total = 0;
}
void cpu_run_loop_finish(void) {
    fakes::call("cpu_run_loop_finish");
    fake_cpu_total = 0;
}
int cpu_count(void) { return fake_cpu_total; }
void state_request_schedule(int kind, char slot) {
    fakes::call("state_request_schedule");
    fakes::state_request_kind_seen = kind;
    fakes::state_request_slot_seen = slot;
}
void state_request_cancel(void) {
    fakes::call("state_request_cancel");
    fakes::state_request_kind_seen = 0;
}

int memory_init(void) { return fakes::call("memory_init") ? 0 : 1; }
void memory_release(void) { fakes::call("memory_release"); }

int readroms() {
    if (fakes::call("readroms"))
        return 1;
    return fakes::on_readroms ? fakes::on_readroms() : 0;
}

// Regions are allocated by the tests with malloc.
void free_region(int number) {
    if (number < 0 || number >= MAX_MEMORY_REGIONS || !Machine->regions[number].base)
        return;
    fakes::call("free_region");
    free(Machine->regions[number].base);
    Machine->regions[number] = MemoryRegion{};
}
u8 *get_region_base(int number) {
    return (number >= 0 && number < MAX_MEMORY_REGIONS) ? Machine->regions[number].base : nullptr;
}
u32 get_region_length(int number) {
    return (number >= 0 && number < MAX_MEMORY_REGIONS) ? Machine->regions[number].length : 0;
}

PixelBitmap *bitmap_create_oriented_depth(int width, int height, int depth) {
    if (fakes::call("bitmap_create_oriented_depth"))
        return nullptr;
    if (Machine->orientation & ORIENT_SWAP_XY) {
        int t = width;
        width = height;
        height = t;
    }
    return osd_alloc_bitmap(width, height, depth);
}
void bitmap_destroy(PixelBitmap *bitmap) {
    fakes::call("bitmap_destroy");
    osd_release_bitmap(bitmap);
}
void visible_area_assign(int min_x, int max_x, int min_y, int max_y) {
    fakes::call("visible_area_assign");
    Machine->visible_area = ClipRect{min_x, max_x, min_y, max_y};
}

int gfx_layout_resolve(GfxSetLayout *, u32) { return 0; }
// Elements laid end to end: enough to tell a region that holds a set from one that is short.
u64 gfx_layout_source_bits(const GfxSetLayout *layout) {
    return static_cast<u64>(layout->total) * layout->element_stride;
}
GfxSet *gfx_decode(const u8 *, const GfxSetLayout *) {
    if (fakes::call("gfx_decode"))
        return nullptr;
    return static_cast<GfxSet *>(calloc(1, sizeof(GfxSet)));
}
void gfx_free(GfxSet *set) {
    if (!set)
        return;
    fakes::call("gfx_free");
    free(set);
}
void pixel_functions_select(void) { fakes::call("pixel_functions_select"); }
void alpha_tables_init(void) { fakes::call("alpha_tables_init"); }
