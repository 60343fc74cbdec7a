#!/usr/bin/env bash
# The speed benchmark: builds the Release program and our Dozerod test ROM set, runs the test
# program headless (SDL's offscreen video and dummy audio drivers), unthrottled and with frame
# skip off, for N frames (default 3000), and prints the emulated frames per second that the
# program reports. The start-up screens (the wrong-CRC report, the notice, the game information)
# wait for keys: they are fed to the program's input in turn, as a user would type them.
#   bash scripts/bench.sh [frames]        (build folder: $ZOVI_BENCH_BUILD, else build/release)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
frames="${1:-3000}"
case "$frames" in '' | *[!0-9]*) echo "usage: $0 [frames]" >&2; exit 2 ;; esac
dir="${ZOVI_BENCH_BUILD:-$top/build/release}"

bash "$top/scripts/setup.sh"
cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DZOVI_TESTS=OFF -DZOVI_BENCH=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)" --target zovi dozerod_test_roms >/dev/null

# A fresh folder for the configuration and NVRAM the run writes, removed at the end.
work="$(mktemp -d)"
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkfifo "$work/keys"
cd "$work"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$dir/zovi" dozerod -rompath "$dir/roms" \
  -nothrottle -noautoframeskip -frameskip 0 -ftr "$frames" <"$work/keys" >"$work/out" 2>&1 &
pid=$!
exec 3>"$work/keys"
# Any key for the CRC report, O then K for the notice, any key for the game information.
for key in x o k ' '; do
  sleep 0.5
  printf '%s' "$key" >&3 2>/dev/null || break
done
rc=0
wait "$pid" || rc=$?
pid=""
exec 3>&-
if [ "$rc" -ne 0 ] || ! grep -q "Average FPS:" "$work/out"; then
  cat "$work/out" >&2
  echo "the benchmark run failed (exit status $rc)" >&2
  exit 1
fi
grep "Average FPS:" "$work/out"
