#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang into build-fuzz/ and runs each for the given number of
# seconds (60 by default). Further arguments go to libFuzzer as they stand (such as -jobs=4 -workers=4).
# Seeds are the shipped model and script files, the corpus grows in build-fuzz/corpus/<target>/ (never in
# the repository) and whatever an input breaks is saved in build-fuzz/artifacts/<target>/.
# KESTROVA_FUZZ_TARGETS names the targets to run (all three by default), such as "modelfile".
# Exit code 1 when any target found a crash, a sanitizer report, a leak, an input that took longer than
# 10 s or one that needed more than 1 GB of memory.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
[ $# -gt 0 ] && shift
read -r -a targets <<< "${KESTROVA_FUZZ_TARGETS:-tagfile modelfile cmdscript}"

scripts/install_deps.sh
cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTROVA_FUZZ=ON -DKESTROVA_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

# The seeds: every shipped text file under dt/models/ (one folder level per name part), the few files
# of fuzz/seeds/ that use the tags the shipped models do not, and the inputs of fuzz/findings/ that once
# broke or held a load.
seeds=build-fuzz/seeds
rm -rf "$seeds"
mkdir -p "$seeds"
while IFS= read -r file; do
  relative="${file#dt/models/}"
  cp "$file" "$seeds/${relative//\//_}"
done < <(find dt/models -name '*.txt' | sort)
cp fuzz/seeds/*.txt fuzz/findings/*.txt "$seeds/"

# The 1 GB limit is on the whole process. ASan's default 256 MB of freed blocks held back (to catch late
# uses) took a long run's loader jobs past it with under 50 MB in use; with 64 MB a pass over the loader's
# corpus peaks at 415 MB instead of 690.
export ASAN_OPTIONS="quarantine_size_mb=64${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

failed=()
for target in "${targets[@]}"; do
  corpus="build-fuzz/corpus/$target"
  artifacts="build-fuzz/artifacts/$target"
  logs="build-fuzz/logs/$target"
  mkdir -p "$corpus" "$artifacts" "$logs"
  echo "== fuzz_$target: $seconds s"
  # -jobs writes each job's output into the working folder: the logs folder.
  if ! (cd "$logs" && "../../bin/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 \
        -dict=../../../fuzz/kestrova.dict -artifact_prefix="../../../$artifacts/" -print_final_stats=1 \
        "$@" "../../../$corpus" "../../../$seeds"); then
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets that found faults: ${failed[*]} (inputs in build-fuzz/artifacts/)"
  exit 1
fi
echo "fuzz: ${#targets[@]} passed, 0 failed"
