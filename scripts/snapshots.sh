#!/usr/bin/env bash
# Builds the programs, then writes a snapshot of each shipped model with kestrova_view into docs/snapshots/
# (the pictures the README shows), and of the model language's examples and tutorial steps (the pictures
# of docs/model-language.md), on a virtual display when there is none. The variant scripts of the cars and
# of the tutorial's last step pick their colours at random, so each run may show other colours.
# SNAPSHOT_BUILD_DIR=build-x uses (and builds) that build folder instead of build/.
set -euo pipefail
cd "$(dirname "$0")/.."

size="${SNAPSHOT_SIZE:-400x300}"
buildDir="${SNAPSHOT_BUILD_DIR:-build}"
# data path of the model, then the picture's name
models=(
  "/dt/models/cars/998_1929_deusenberg_j/root01_tolvan.txt 998_1929_deusenberg_j_tolvan"
  "/dt/models/cars/998_1929_deusenberg_j/root01.txt 998_1929_deusenberg_j"
  "/dt/models/cars/999_1935_deusenberg_ssj/root01.txt 999_1935_deusenberg_ssj"
  "/dt/models/misc/999_brennick01red/root01.txt 999_brennick01red"
)

# the examples of the model language (wide rows of shapes) and the tutorial's steps, seen a little from above:
# data path, picture, size, pitch
examples=(
  "/dt/models/examples/shapes.txt examples_shapes 640x280 20"
  "/dt/models/examples/placement.txt examples_placement 640x400 30"
  "/dt/models/examples/materials.txt examples_materials 800x300 20"
  "/dt/models/examples/lines.txt examples_lines 700x350 20"
  "/dt/models/examples/projections.txt examples_projections 600x400 35"
  "/dt/models/examples/elements.txt examples_elements 480x360 15"
  "/dt/models/examples/table_1_top.txt tutorial_1_top 400x300 30"
  "/dt/models/examples/table_2_legs.txt tutorial_2_legs 400x300 30"
  "/dt/models/examples/table_3_vase.txt tutorial_3_vase 400x300 30"
  "/dt/models/examples/table_4_texture.txt tutorial_4_texture 400x300 30"
  "/dt/models/examples/table_5_decal.txt tutorial_5_decal 400x300 40"
  "/dt/models/examples/table_6_variant.txt tutorial_6_variant 400x300 30"
)

if [ "$buildDir" = build ]; then
  scripts/build.sh
else
  cmake --build "$buildDir" -j "$(nproc)"
fi
mkdir -p docs/snapshots
for entry in "${models[@]}"; do
  read -r model name <<<"$entry"
  scripts/with_display.sh "$buildDir/bin/kestrova_view" "$model" --snapshot "docs/snapshots/$name.png" --size "$size" \
    | grep '^kestrova_view: '
done
for entry in "${examples[@]}"; do
  read -r model name exampleSize pitch <<<"$entry"
  scripts/with_display.sh "$buildDir/bin/kestrova_view" "$model" --snapshot "docs/snapshots/$name.png" \
    --size "$exampleSize" --pitch "$pitch" | grep '^kestrova_view: '
done
