#!/usr/bin/env bash
# Installs what is missing, builds the tests twice (plain, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs both through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --tests
jobs=$(nproc)
for variant in plain sanitize; do
  dir=build/test-$variant
  san=OFF; [ "$variant" = sanitize ] && san=ON
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOVI_SANITIZE=$san -DZOVI_BENCH=OFF >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== tests ($variant)"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
done
