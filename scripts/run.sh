#!/usr/bin/env bash
# Builds and runs one program (kestrova_tolvan by default). On a machine without a display it runs
# the program on a virtual one for a few seconds, saves a screenshot beside the build
# (build/<program>.png) and closes the program with Escape.
set -euo pipefail
cd "$(dirname "$0")/.."

program="${1:-kestrova_tolvan}"
if [ "$program" = "--capture" ]; then
  # Inner step, already on the virtual display.
  program="$2"
  build/bin/"$program" &
  pid=$!
  build/bin/xdrive wait "$pid" 60
  sleep "${KESTROVA_SHOW_SECONDS:-5}"
  build/bin/xdrive shot "$pid" "build/$program.png"
  build/bin/xdrive escape "$pid"
  code=0
  wait "$pid" || code=$?
  echo "$program ended with code $code; screenshot: build/$program.png"
  exit "$code"
fi

scripts/build.sh
if [ -n "${DISPLAY:-}" ]; then
  exec build/bin/"$program"
fi
exec scripts/with_display.sh "$0" --capture "$program"
