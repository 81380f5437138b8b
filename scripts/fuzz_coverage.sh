#!/usr/bin/env bash
# Line coverage of the fuzz corpus (build-fuzz/corpus/, grown by scripts/fuzz.sh): builds the fuzz targets
# with clang's source-based coverage into build-fuzz-cov/, runs every corpus input once, and reports the
# lines of data/, model/ and builder/ reached, then how often each tag handler of the model loader and
# of the variant scripts ran (a handler that ran 0 times is a tag the corpus never reached).
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(tagfile modelfile cmdscript)
scripts/install_deps.sh
cmake -S . -B build-fuzz-cov -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTROVA_FUZZ=ON -DKESTROVA_FUZZ_COVERAGE=ON -DKESTROVA_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz-cov -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

profiles=build-fuzz-cov/profiles
rm -rf "$profiles"
mkdir -p "$profiles"
objects=()
for target in "${targets[@]}"; do
  corpus="build-fuzz/corpus/$target"
  [ -d "$corpus" ] || { echo "no corpus for $target: run scripts/fuzz.sh first"; exit 2; }
  LLVM_PROFILE_FILE="$PWD/$profiles/$target-%p.profraw" build-fuzz-cov/bin/fuzz_"$target" -runs=0 "$corpus" build-fuzz/seeds \
    >"$profiles/$target.log" 2>&1
  # llvm-cov takes the first binary as it stands and the others after -object.
  [ ${#objects[@]} -gt 0 ] && objects+=(-object)
  objects+=("build-fuzz-cov/bin/fuzz_$target")
done
llvm-profdata merge -sparse "$profiles"/*.profraw -o "$profiles/corpus.profdata"

echo "== line coverage of the corpus"
llvm-cov report -instr-profile="$profiles/corpus.profdata" "${objects[@]}" "$PWD/data" "$PWD/model" "$PWD/builder" \
  | sed "s|$PWD/||"
echo "== tag handlers: times run"
llvm-cov export -format=text -summary-only=false -instr-profile="$profiles/corpus.profdata" "${objects[@]}" \
  >"$profiles/export.json"
python3 - "$profiles/export.json" <<'PY'
import json, re, sys
counts = {}
for data in json.load(open(sys.argv[1]))["data"]:
    for function in data["functions"]:
        # Names come mangled (N11ModelLoader15processTag_ringE) or plain (ModelLoader::processTag_ring).
        match = re.search(r"(ModelLoader(?:Cmd)?)(?:::|\d+)(processTag_\w+?)(?:E|\(|$)", function["name"])
        if match:
            key = match.group(1) + "::" + match.group(2)
            counts[key] = counts.get(key, 0) + function["count"]
for key in sorted(counts):
    print("%10d  %s" % (counts[key], key))
print("handlers never run: %d of %d" % (sum(1 for c in counts.values() if c == 0), len(counts)))
PY
