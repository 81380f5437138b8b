#!/usr/bin/env bash
# Times the start of one program (kestrova_tolvan or kestrova_brennick): launch, window, shader programs
# built, models loaded, first frame, with the GL driver's shader cache off and then on (warmed by one run
# first), and which kinds of work the time went to. The program prints the moments itself when
# KESTROVA_TIMINGS is set; this script launches it, presses Escape after its first frame and sums up.
#
#   scripts/startup_times.sh PROGRAM [RUNS]        medians of RUNS runs in each mode (5 by default)
#   scripts/startup_times.sh --callgrind PROGRAM   one run under callgrind, cache off: the instructions of
#                                                  the start before the first frame and of the first frame,
#                                                  by library
#
# Needs a build (scripts/build.sh, or build/ as the README builds it; BUILD_DIR picks another folder).
# Runs on a virtual display when there is none.
set -euo pipefail
cd "$(dirname "$0")/.."

buildDir="${BUILD_DIR:-build}"
arguments=("$@")
callgrind=0
if [ "${1:-}" = "--callgrind" ]; then
  callgrind=1
  shift
fi
program="${1:-}"
runs="${2:-5}"
case "$program" in
  kestrova_tolvan | kestrova_brennick) ;;
  *)
    echo "usage: $0 [--callgrind] kestrova_tolvan|kestrova_brennick [RUNS]" >&2
    exit 2
    ;;
esac
if ! [[ "$runs" =~ ^[1-9][0-9]*$ ]]; then
  echo "$0: RUNS must be a whole number of 1 or more, not '$runs'" >&2
  exit 2
fi
for tool in "$program" xdrive; do
  if [ ! -x "$buildDir/bin/$tool" ]; then
    echo "$0: $buildDir/bin/$tool is missing: build first (scripts/build.sh)" >&2
    exit 2
  fi
done
if [ "$callgrind" = 1 ] && ! command -v valgrind >/dev/null; then
  echo "$0: valgrind is missing (scripts/install_deps.sh installs it)" >&2
  exit 2
fi
if [ -z "${DISPLAY:-}" ]; then
  exec scripts/with_display.sh "$0" "${arguments[@]}"
fi

binDir="$(cd "$buildDir/bin" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Starts the program (under callgrind when asked), waits for its first frame, presses Escape and waits
# for its end. Its stderr goes to the log, after a line with the wall-clock time of the launch.
# Fails when the program ends or falls silent before its first frame.
timeOneRun() {
  local log="$1" waitSeconds=60
  local command=("./$program")
  if [ "$callgrind" = 1 ]; then
    waitSeconds=900
    # A profile part ends as the first frame starts and as it ends: part 1 is the start up to the first
    # frame, part 2 that frame. The program calls the cut function there, out of line, while timings are on.
    command=(valgrind --tool=callgrind --dump-before='startupProfileCut()'
      --callgrind-out-file="$work/callgrind.out" "./$program")
  fi
  local launch pid
  : >"$log.err"  # there before the program opens it, for the wait below
  launch=$(date +%s%6N)
  (cd "$binDir" && KESTROVA_TIMINGS=1 exec "${command[@]}") 2>"$log.err" &
  pid=$!
  local deadline=$((SECONDS + waitSeconds))
  until grep -q "^timing stage first-frame " "$log.err"; do
    if ! kill -0 "$pid" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
      echo "$0: $program ended or hung before its first frame; what it printed:" >&2
      cat "$log.err" >&2
      kill "$pid" 2>/dev/null || true
      return 1
    fi
    sleep 0.02
  done
  "$binDir/xdrive" escape "$pid" >/dev/null || kill "$pid"
  wait "$pid" || true
  { echo "timing stage launch $launch"; grep "^timing " "$log.err"; } >"$log"
}

# Turns one run's log into "key value" lines: stages in milliseconds since launch, work in milliseconds
# and how often it was done.
runValues() {
  awk '
    $2 == "stage" && $3 == "launch" { launch = $4 }
    $2 == "stage" { stage[$3] = $4 }
    $2 == "spent" { printf "spent.%s %.1f\n", $3, $4 / 1000; printf "times.%s %d\n", $3, $5 }
    END { for (name in stage) printf "stage.%s %.1f\n", name, (stage[name] - launch) / 1000 }
  ' "$1"
}

# The median of every key over the runs' "key value" lines.
medians() {
  awk '
    { n = ++count[$1]; value[$1, n] = $2 + 0 }
    END {
      for (key in count) {
        n = count[key]
        for (i = 2; i <= n; i++)
          for (j = i; j > 1 && value[key, j - 1] > value[key, j]; j--) {
            t = value[key, j]; value[key, j] = value[key, j - 1]; value[key, j - 1] = t
          }
        m = (n % 2) ? value[key, (n + 1) / 2] : (value[key, n / 2] + value[key, n / 2 + 1]) / 2
        print key, m
      }
    }
  ' "$@"
}

# Runs the program RUNS times in one cache mode; the medians go to $work/MODE.medians.
timeMode() {
  local mode="$1"
  local runN
  for ((runN = 1; runN <= runs; runN++)); do
    timeOneRun "$work/$mode.$runN.log"
    runValues "$work/$mode.$runN.log" >"$work/$mode.$runN.values"
  done
  medians "$work/$mode".*.values >"$work/$mode.medians"
}

# One median of a mode, "-" when that mode has no such key.
value() {
  awk -v key="$2" '$1 == key { found = 1; printf "%.0f", $2 } END { if (!found) printf "-" }' "$work/$1.medians"
}

# A row of the table: its text, then the value of each mode for the key.
row() {
  printf "  %-38s %10s %10s\n" "$1" "$(value off "$2")" "$(value on "$2")"
}

# A row for the time between two stages.
stretchRow() {
  local text="$1" from="$2" to="$3" mode
  local values=()
  for mode in off on; do
    values+=("$(awk -v from="stage.$from" -v to="stage.$to" '
      $1 == from { a = $2; hasA = 1 } $1 == to { b = $2; hasB = 1 }
      END { if (hasA && hasB) printf "%.0f", b - a; else printf "-" }' "$work/$mode.medians")")
  done
  printf "  %-38s %10s %10s\n" "$text" "${values[0]}" "${values[1]}"
}

# A row for a kind of work, with how often it was done; none for work neither mode did.
workRow() {
  local text="$1" kind="$2"
  [ "$(value off "times.$kind")$(value on "times.$kind")" = "--" ] && return 0
  row "$text ($(value off "times.$kind")x)" "spent.$kind"
}

# The whole start (launch to first frame) over the time spent building programs, per mode.
ratioRow() {
  local mode
  local values=()
  for mode in off on; do
    values+=("$(awk '$1 == "stage.first-frame" { whole = $2 } $1 == "spent.programs" { build = $2 }
      END { if (build > 0) printf "%.2f", whole / build; else printf "-" }' "$work/$mode.medians")")
  done
  printf "  %-38s %10s %10s\n" "launch to first frame / programs" "${values[0]}" "${values[1]}"
}

# Self instructions of each library in a callgrind output file, largest first.
instructionsByLibrary() {
  awk '
    function objectOf(text,   id, rest) {
      if (match(text, /^\([0-9]+\)/)) {
        id = substr(text, RSTART, RLENGTH)
        rest = substr(text, RLENGTH + 2)
        if (rest != "") objectName[id] = rest
        return id
      }
      return text
    }
    /^ob=/ { current = objectOf(substr($0, 4)); next }
    /^cob=/ { objectOf(substr($0, 5)); next }
    /^calls=/ { skipNext = 1; next }
    /^[0-9+*-]/ {
      if (skipNext) { skipNext = 0; next }
      cost[current] += $2; total += $2; next
    }
    END {
      for (id in cost) {
        name = (id in objectName) ? objectName[id] : id
        if (name == "???") name = "??? (code the driver compiled at run time)"
        printf "%6.2f%% %15.0f  %s\n", 100 * cost[id] / total, cost[id], name
      }
    }
  ' "$1" | sort -rn | head -12
}

if [ "$callgrind" = 1 ]; then
  echo "$program under callgrind, shader cache off (this takes a minute or two)"
  MESA_SHADER_CACHE_DISABLE=true timeOneRun "$work/callgrind.log"
  echo "instructions from launch to the first frame, by library:"
  instructionsByLibrary "$work/callgrind.out.1"
  echo "instructions of the first frame, by library:"
  instructionsByLibrary "$work/callgrind.out.2"
  exit 0
fi

MESA_SHADER_CACHE_DISABLE=true timeMode off
# A cache of its own, warmed by one run that is not counted.
export MESA_SHADER_CACHE_DIR="$work/shader-cache"
unset MESA_SHADER_CACHE_DISABLE
timeOneRun "$work/warm-up.log"
timeMode on

echo "$program start-up, milliseconds, median of $runs runs; shader cache off, and on after a warm-up run"
printf "  %-38s %10s %10s\n" "" "cache off" "cache on"
stretchRow "launch to main" launch main
stretchRow "main to window" main window
stretchRow "window to programs built" window programs-built
stretchRow "programs built to models loaded" programs-built models-loaded
stretchRow "models loaded to first frame" models-loaded first-frame
row "launch to first frame" stage.first-frame
echo "where the time went:"
workRow "building programs" programs
workRow "drawing the progress bar" progress-bar
workRow "loading textures" textures
workRow "model files, less their textures" model-files
workRow "the first frame" first-frame
row "the rest (window, files, set-up)" spent.other
ratioRow
