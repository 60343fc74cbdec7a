// The data-file reader on a history file of the size real ones have (40000 entries, 8 MB):
// building the index on the first request, and one game's text once the index exists.
#include <benchmark/benchmark.h>

#include <string>

#include "romset/datafile.h"
#include "core/driver.h"
#include "frontend/frontend_support.h"

using namespace frontend_test;

namespace {

// Entries for unknown games, with the test games' entries at the end of the file.
std::string big_history() {
    std::string text;
    const std::string paragraph =
        "This is a paragraph of history text, with words of several lengths, commas, and the "
        "line breaks of a text file\nthat wraps at about eighty columns; it is repeated to fill "
        "the entry.\n\n";
    for (int i = 0; i < 40000; i++) {
        text += "$info=game" + std::to_string(i) + ",clone" + std::to_string(i) + "\n$bio\n\n";
        text += paragraph;
        text += "$end\n\n";
    }
    for (int i = 0; driver_table[i]; i++)
        text += std::string("$info=") + driver_table[i]->name + "\n$bio\n\n" + paragraph + "$end\n\n";
    return text;
}

struct HistoryFolder {
    std::string dir;
    HistoryFolder() {
        dir = temp_folder();
        write_file(dir + "/history.dat", big_history());
    }
};

HistoryFolder &folder() {
    static HistoryFolder f;
    return f;
}

void BM_DatafileIndexBuild(benchmark::State &state) {
    const DriverEntry *game = driver_table[0];
    static char buffer[16384];
    in_folder(folder().dir, [&] {
        for (auto _ : state) {
            datafile_forget_indexes();
            benchmark::DoNotOptimize(datafile_load_game_text(game, buffer, sizeof buffer));
        }
    });
}
BENCHMARK(BM_DatafileIndexBuild)->Unit(benchmark::kMillisecond);

void BM_DatafileGameText(benchmark::State &state) {
    const DriverEntry *game = driver_table[0];
    static char buffer[16384];
    in_folder(folder().dir, [&] {
        datafile_forget_indexes();
        datafile_load_game_text(game, buffer, sizeof buffer);
        for (auto _ : state) benchmark::DoNotOptimize(datafile_load_game_text(game, buffer, sizeof buffer));
    });
}
BENCHMARK(BM_DatafileGameText)->Unit(benchmark::kMicrosecond);

}  // namespace
