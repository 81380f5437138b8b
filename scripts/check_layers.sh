#!/usr/bin/env bash
# Checks the order of the engine's layers: every #include "…" of app/, data/, render/, builder/, model/ and
# tools/viewer/ names a file of its own layer or of one below it, or is one of the links across layers that
# the design keeps (listed below). Prints each other include as FILE:LINE and exits 1 when there is one.
# The layers, lowest first:
#   base      app/ Diagnostics, Math3D, GLplatform, Clock, Random, StartupTimings, FrameGlobals, FrameLoop
#   data      data/
#   render    render/
#   builder   builder/
#   model     model/
#   project   the rest of app/ (the project, its subjects and camera, the program entry)
#   programs  app/main.cpp, the scene set-ups app/Scene*.cpp, the viewer tools/viewer/
# Usage: scripts/check_layers.sh [TREE] (the repository by default; the tests hand it a tree of their own).
set -euo pipefail
tree="${1:-$(dirname "$0")/..}"
cd "$tree"

layerNames=(base data render builder model project programs outside)

# The layer of a file, by its path from the tree's root, as its index into layerNames.
layerOf() {
  case "$1" in
    app/Diagnostics.* | app/Math3D.* | app/GLplatform.* | app/Clock.* | app/Random.* | app/StartupTimings.* | \
      app/FrameGlobals.* | app/FrameLoop.*) echo 0 ;;
    data/*) echo 1 ;;
    render/*) echo 2 ;;
    builder/*) echo 3 ;;
    model/*) echo 4 ;;
    app/main.cpp | app/Scene*.cpp | tools/viewer/*) echo 6 ;;
    app/*) echo 5 ;;
    *) echo 7 ;;
  esac
}

# The upward links the design keeps: including file (a pattern), included file, and why.
allowed=(
  "render/* model/Material.h"                   # render draws with the material records
  "builder/* model/Material.h"                  # the mesh records carry their material
  "builder/LineSweep.cpp model/GroupTransform.h"  # a line's segments are placed with a group tag's moves
  "builder/DrawJobAssembly.cpp app/SceneSubj.h"   # the draw jobs made are recorded in their subjects
  "render/DepthMap.cpp app/Camera.h"            # the shadow map is drawn through the light's camera
  "render/DepthMap.cpp app/SceneSubj.h"         # from the subjects that cast shadows
  "model/* app/SceneSubj.h"                     # the loader fills the subjects it makes
  "model/* app/TheProject.h"                    # and makes them through TheProject::newSceneSubj
)

isAllowed() {
  local file="$1" included="$2" entry pattern target
  for entry in "${allowed[@]}"; do
    read -r pattern target <<< "$entry"
    # shellcheck disable=SC2053  # the pattern is a glob on purpose
    if [[ "$file" == $pattern && "$included" == "$target" ]]; then
      return 0
    fi
  done
  return 1
}

faultsN=0
while IFS= read -r file; do
  fileLayer=$(layerOf "$file")
  lineN=0
  while IFS= read -r line; do
    lineN=$((lineN + 1))
    [[ "$line" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]] || continue
    included="${BASH_REMATCH[1]}"
    includedLayer=$(layerOf "$included")
    if [ "$includedLayer" -gt "$fileLayer" ] && ! isAllowed "$file" "$included"; then
      echo "$file:$lineN: includes $included (${layerNames[$includedLayer]}) from ${layerNames[$fileLayer]}"
      faultsN=$((faultsN + 1))
    fi
  done < "$file"
done < <(find app data render builder model tools/viewer \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort)

if [ "$faultsN" -gt 0 ]; then
  echo "check_layers: includes that go up the order of layers: $faultsN"
  exit 1
fi
echo "check_layers: every include goes down the order of layers"
