#!/usr/bin/env bash
# Installs what the build needs and is not yet on this machine (Debian, run as root),
# then the 6809 assembler into tools/node_modules. Safe to run again. With --tests it also
# installs what only the tests use: an independent PNG decoder (libpng), a virtual X server, a
# sender of X key events (xdotool), a light window manager (openbox) and python3 (it writes the
# speech tests' WAV files).
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
pkgs=(cmake g++ make zlib1g-dev libsdl2-dev libgtest-dev libbenchmark-dev nodejs zip)
[ "${1:-}" = "--tests" ] && pkgs+=(libpng-dev xvfb xauth xdotool openbox python3)
for p in "${pkgs[@]}"; do
  have_pkg "$p" || need+=("$p")
done
command -v npm >/dev/null 2>&1 || { have_pkg npm || need+=(npm); }
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}" >/dev/null
fi

if [ ! -x tools/node_modules/.bin/asm80 ]; then
  echo "installing the asm80 assembler into tools/"
  mkdir -p tools
  (cd tools && npm install --silent --no-audit --no-fund --prefix . asm80 >/dev/null)
fi
