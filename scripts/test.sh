#!/usr/bin/env bash
# Builds everything and runs every test (on a virtual display when there is none), the install's and the
# web pages' too.
# With --sanitize the same suite runs built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

buildDir=build
[ "${1:-}" = "--sanitize" ] && buildDir=build-sanitize
scripts/build.sh "$@"

# Leaks inside the GL driver are theirs, not ours. The driver's shader cache stays off: its writer
# thread may still be at work when the leak checker stops the process at exit (and tests should not
# depend on what earlier runs left in a cache).
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0"
export MESA_SHADER_CACHE_DISABLE=true
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
scripts/with_display.sh ctest --test-dir "$buildDir" --output-on-failure -j "$(nproc)"

if [ "$buildDir" = build ]; then
  # The engine installed (a prefix, the Debian package) and built into another project, from build/.
  scripts/with_display.sh scripts/test_install.sh
  # The pages: the same engine built for the browser and drawn in headless chromium, against the pictures
  # of the desktop programs just built.
  scripts/web.sh --test
fi
