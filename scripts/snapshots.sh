#!/usr/bin/env bash
# Builds the programs, then writes a snapshot of each shipped model with kestrova_view into docs/snapshots/
# (the pictures the README shows), on a virtual display when there is none. The cars' variant scripts pick
# their paints at random, so each run may show other colours.
set -euo pipefail
cd "$(dirname "$0")/.."

size="${SNAPSHOT_SIZE:-400x300}"
# data path of the model, then the picture's name
models=(
  "/dt/models/cars/998_1929_deusenberg_j/root01_tolvan.txt 998_1929_deusenberg_j_tolvan"
  "/dt/models/cars/998_1929_deusenberg_j/root01.txt 998_1929_deusenberg_j"
  "/dt/models/cars/999_1935_deusenberg_ssj/root01.txt 999_1935_deusenberg_ssj"
  "/dt/models/misc/999_brennick01red/root01.txt 999_brennick01red"
)

scripts/build.sh
mkdir -p docs/snapshots
for entry in "${models[@]}"; do
  read -r model name <<<"$entry"
  scripts/with_display.sh build/bin/kestrova_view "$model" --snapshot "docs/snapshots/$name.png" --size "$size" \
    | grep '^kestrova_view: '
done
