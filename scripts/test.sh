#!/usr/bin/env bash
# Installs what is missing, builds the tests twice (plain, with the benchmarks so that they keep
# building, and with AddressSanitizer and UndefinedBehaviorSanitizer) and runs both through CTest.
# The benchmarks are never run here.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --tests
jobs=$(nproc)
for variant in plain sanitize; do
  dir=build/test-$variant
  san=OFF bench=ON; [ "$variant" = sanitize ] && san=ON bench=OFF
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOVI_SANITIZE=$san -DZOVI_BENCH=$bench >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== tests ($variant)"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
done
