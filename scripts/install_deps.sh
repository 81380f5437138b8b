#!/usr/bin/env bash
# Installs the Debian packages Kestrova builds, runs and tests with; skips what is present.
# Safe to run again: a machine that already has everything is left untouched.
set -euo pipefail

packages=(
  cmake g++ pkg-config
  libglfw3-dev        # window, context and input
  python3-glad        # generates the GL ES 3.2 loader at build time
  libstb-dev          # stb_image for textures, stb_image_write for screenshots
  libgles-dev libegl-dev libgl1-mesa-dri   # Mesa's GL libraries and software rasteriser
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth          # a display for tests and screenshots on headless machines
  libx11-dev libxtst-dev   # the test driver finds windows, presses keys, grabs the screen
  valgrind            # callgrind profiles the start (scripts/startup_times.sh --callgrind)
  clang libclang-rt-dev    # the fuzz targets: libFuzzer and the sanitizers' runtimes (scripts/fuzz.sh)
  llvm                     # llvm-profdata and llvm-cov, for the fuzz corpus's coverage
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
