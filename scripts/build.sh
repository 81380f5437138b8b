#!/usr/bin/env bash
# Installs what is missing, then configures and builds everything into build/
# (or build-sanitize/ with --sanitize: AddressSanitizer and UndefinedBehaviorSanitizer).
set -euo pipefail
cd "$(dirname "$0")/.."

buildDir=build
options=(-DCMAKE_BUILD_TYPE=Release)
if [ "${1:-}" = "--sanitize" ]; then
  buildDir=build-sanitize
  options+=(-DKESTROVA_SANITIZE=ON)
fi

scripts/install_deps.sh
cmake -S . -B "$buildDir" "${options[@]}" >/dev/null
cmake --build "$buildDir" -j "$(nproc)"
