#!/usr/bin/env bash
# Installs what is missing, builds the emulator and our Dozerod test ROM set, and runs the
# emulator with the given arguments. The ROM path covers ./roms and the built test set
# (build/release/roms), so `bash scripts/run.sh dozerod` runs the test program in a window.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bash "$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build/release" -DCMAKE_BUILD_TYPE=Release -DZOVI_TESTS=OFF -DZOVI_BENCH=OFF >/dev/null
cmake --build "$top/build/release" -j "$(nproc)" --target zovi dozerod_test_roms
exec "$top/build/release/zovi" -window -rompath "roms;$top/build/release/roms" "$@"
