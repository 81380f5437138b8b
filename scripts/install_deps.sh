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
  libtinygltf-dev          # modelcheck's glTF export (the saver)
  assimp-utils             # the export tests read the written files back with "assimp info"
  dpkg-dev file            # cpack's Debian package: dpkg-shlibdeps names the libraries the programs link
)

# node and npm run the Khronos glTF validator in the export tests. Debian's npm conflicts with a node
# installed from elsewhere, so Debian's are added only when neither command is there.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The glTF validator, pinned, in .tools/ of the source tree (ignored by git), where the tests look for it.
validatorVersion=2.0.0-dev.3.10
validatorFolder="$(dirname "$0")/../.tools/gltf-validator"
if ! grep -qs "\"version\": \"$validatorVersion\"" "$validatorFolder/node_modules/gltf-validator/package.json"; then
  echo "Installing gltf-validator $validatorVersion into .tools/"
  mkdir -p "$validatorFolder"
  npm install --prefix "$validatorFolder" --no-save --no-audit --no-fund --silent "gltf-validator@$validatorVersion"
fi
