#!/usr/bin/env bash
# Builds everything and runs every test (on a virtual display when there is none).
# With --sanitize the same suite runs built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

buildDir=build
[ "${1:-}" = "--sanitize" ] && buildDir=build-sanitize
scripts/build.sh "$@"

# Leaks inside the GL driver and the window system libraries are theirs, not ours.
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
scripts/with_display.sh ctest --test-dir "$buildDir" --output-on-failure -j "$(nproc)"
