#!/usr/bin/env bash
# Installs what is missing, builds the emulator and runs it with the given arguments.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bash "$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build/release" -DCMAKE_BUILD_TYPE=Release -DZOVI_TESTS=OFF -DZOVI_BENCH=OFF >/dev/null
cmake --build "$top/build/release" -j "$(nproc)" --target zovi
exec "$top/build/release/zovi" "$@"
