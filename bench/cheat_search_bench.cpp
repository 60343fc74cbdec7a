// A memory search step over the Dozerod board's searchable RAM (2,304 bytes through
// cpu_space_read_byte and the real memory system), as one key press on the continue page makes
// it; and the texts of one frame of the watch display with all 20 watches on, 16 bytes each,
// with the display itself (the texts laid out in lines inside the screen and drawn with the UI
// font) timed side by side with the texts drawn whole in one line each.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "cheat/tools.h"
#include "romset/romload.h"
#include "core/cpuintrf.h"
#include "dozerod_bench_machine.h"
#include "drivers/dozerod.h"
#include "core/memory.h"
#include "oslayer/bitmap.h"
#include "core/run.h"
#include "ui/usrintrf.h"

namespace {

// The machine, with the search tables built over its RAM once.
void start_machine() {
    if (bench_dozerod_memory_start())
        search_regions_build(0);
}

void BM_SearchStepDozerodRam(benchmark::State &state) {
    start_machine();
    search_energy_mode = 0;   // "E": every byte stays a candidate, so every step reads all of them
    for (SearchRegion &r : search_candidates)
        r.buffer.assign(r.buffer.size(), 0xFF);
    for (auto _ : state)
        benchmark::DoNotOptimize(search_step(3));
    state.SetBytesProcessed(static_cast<long long>(state.iterations()) * 2304);
}
BENCHMARK(BM_SearchStepDozerodRam);

void BM_WatchesTwentyBytes16(benchmark::State &state) {
    start_machine();
    for (int i = 0; i < WATCH_COUNT; i++) {
        watch_table[i] = CheatWatch{};
        watch_table[i].byte_count = 16;
        watch_table[i].address = static_cast<u32>(16 * i);
        watch_table[i].label_type = 1;
    }
    std::size_t total = 0;
    for (auto _ : state)
        for (const CheatWatch &w : watch_table)
            total += watch_text(w).size();
    benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_WatchesTwentyBytes16);

// Twenty 16-byte watches with address labels, drawn each frame: `laid_out` is the watch display
// as it runs (each text in the lines that fit the screen), `whole` the same texts drawn in one
// line each (running off the screen's right edge); the ratio is laid_out / whole.
void BM_WatchesDrawnLaidOutVsWhole(benchmark::State &state) {
    start_machine();
    static PixelBitmap *bitmap = nullptr;
    if (!bitmap) {
        ui_area_set(0, 0, 255, 231);
        Machine->ui_font = ui_font_build();
        bitmap = osd_alloc_bitmap(256, 232, 16);
        if (!Machine->ui_font || !bitmap)
            std::abort();
    }
    for (int i = 0; i < WATCH_COUNT; i++) {
        watch_table[i] = CheatWatch{};
        watch_table[i].byte_count = 16;
        watch_table[i].address = static_cast<u32>(16 * i);
        watch_table[i].label_type = 1;
        watch_table[i].y = i * Machine->ui_char_height;
    }
    watches_in_use = 1;
    watches_shown = 1;
    using clock = std::chrono::steady_clock;
    clock::duration whole{}, laid_out{};
    for (auto _ : state) {
        const auto t0 = clock::now();
        for (const CheatWatch &w : watch_table)
            ui_draw_text_at(bitmap, watch_text(w).c_str(), w.x, w.y);
        const auto t1 = clock::now();
        watches_draw(bitmap);
        const auto t2 = clock::now();
        whole += t1 - t0;
        laid_out += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["whole_us"] = std::chrono::duration<double, std::micro>(whole).count() / n;
    state.counters["laid_out_us"] = std::chrono::duration<double, std::micro>(laid_out).count() / n;
    state.counters["ratio"] = std::chrono::duration<double>(laid_out).count() /
                              std::chrono::duration<double>(whole).count();
}
BENCHMARK(BM_WatchesDrawnLaidOutVsWhole);

}  // namespace
