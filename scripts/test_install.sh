#!/usr/bin/env bash
# The engine as another project and a user get it, from build/ as scripts/build.sh left it: installed into
# a prefix of its own (cmake --install), the programs started through their links in bin/, the consumer of
# tests/consumer/ built against that prefix and, with the engine alone added as a subfolder, against the
# source tree; then the Debian package (cpack -G DEB), its contents, and its modelcheck unpacked (dpkg -x).
# Every check runs, then the count of those that passed and failed is printed; the exit code is 1 when one
# failed. GL programs need a display: scripts/test.sh runs this on the one it made.
#   scripts/test_install.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source="$PWD"

work="$(mktemp -d /tmp/kestrova-install.XXXXXX)"
trap 'rm -rf "$work"' EXIT
export MESA_SHADER_CACHE_DISABLE=true
model=/dt/models/cars/998_1929_deusenberg_j/root01.txt
cacheValue() { sed -n "s/^$1:[A-Z]*=//p" build/CMakeCache.txt; }
libDir="$(cacheValue CMAKE_INSTALL_LIBDIR)"
version="$(cacheValue CMAKE_PROJECT_VERSION)"
programs=(kestrova_tolvan kestrova_brennick kestrova_view modelcheck)

passedN=0
failedN=0
# Runs the command with its output kept in $work/last.log; a failure prints the log.
check() {
  local what="$1"
  shift
  if "$@" >"$work/last.log" 2>&1; then
    passedN=$((passedN + 1))
  else
    failedN=$((failedN + 1))
    echo "FAILED: $what" >&2
    sed 's/^/  /' "$work/last.log" >&2
  fi
}

# The first line of modelcheck's report ("PATH: 8 subjects, 28 draw jobs; box ..."), as far as the consumer
# says it, to compare the consumer's counts with.
expectedCounts() { "$work/prefix/bin/modelcheck" "$model" | head -1 | sed 's/;.*//'; }

# Runs the program from / (a working folder without dt/) and asks for modelcheck's counts and no message.
consumerLoads() {
  local counts
  counts="$(cd / && "$1")" || return 1
  [ "$counts" = "$(expectedCounts)
0 messages" ] || { echo "got: $counts"; return 1; }
}

# Every file is in its place: headers with the source tree's layout and the loader's header among them, the
# libraries, the package configuration, the data beside the programs and a relative link to each program.
installedTree() {
  local prefix="$1"
  for file in include/kestrova/model/ModelLoader.h include/kestrova/app/GLplatform.h include/kestrova/glad/gles2.h \
              "$libDir/libkestrova.a" "$libDir/libkestrova_glad.a" "$libDir/cmake/Kestrova/KestrovaConfig.cmake" \
              "$libDir/cmake/Kestrova/KestrovaConfigVersion.cmake" lib/kestrova/dt/shaders/phong_v.txt \
              "lib/kestrova$model"; do
    [ -f "$prefix/$file" ] || { echo "missing: $file"; return 1; }
  done
  for program in "${programs[@]}"; do
    [ "$(readlink "$prefix/bin/$program")" = "../lib/kestrova/$program" ] || { echo "no link: bin/$program"; return 1; }
    [ -x "$prefix/lib/kestrova/$program" ] || { echo "missing: lib/kestrova/$program"; return 1; }
  done
}

# modelcheck started through the link, from another folder, finds dt/ beside its target: exit 0 is a load
# without a message.
modelcheckThroughLink() { (cd / && "$1/bin/modelcheck" "$model"); }

# The viewer draws one frame of the model through its link. A user who may not write the installed data
# folder, as an installed dt/ belongs to the system, sees its report without a message (its loading bar
# keeps no step count then). Run as root, this is "nobody", on a display of its own (the shared one's key
# is root's); otherwise the data folder is made read-only for the run.
viewerOfAnotherUser() {
  local prefix="$1" out="$work/others"
  mkdir -p "$out" && chmod 755 "$work" && chmod 777 "$out"
  local view=("$prefix/bin/kestrova_view" "$model" --snapshot "$out/view.png")
  if [ "$(id -u)" -eq 0 ]; then
    (cd / && env -u DISPLAY -u XAUTHORITY runuser -u nobody -- \
      xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -nolisten tcp" "${view[@]}") >"$out/report.txt"
  else
    chmod -R a-w "$prefix/lib/kestrova/dt"
    (cd / && "${view[@]}") >"$out/report.txt"
    local status=$?
    chmod -R u+w "$prefix/lib/kestrova/dt"
    [ "$status" -eq 0 ]
  fi || return 1
  cat "$out/report.txt"
  [ "$(wc -l <"$out/report.txt")" -eq 1 ] &&
    grep -qxE "kestrova_view: $model: [0-9]+ vertices, 0 messages, [0-9]+ files? watched" "$out/report.txt" &&
    [ -s "$out/view.png" ]
}

buildInstalledConsumer() {
  cmake -S tests/consumer -B "$work/consumer-installed" -DCMAKE_PREFIX_PATH="$work/prefix" &&
    cmake --build "$work/consumer-installed" -j "$(nproc)" &&
    # the package configuration found is the installed one, not this tree's
    grep -qx "Kestrova_DIR:PATH=$work/prefix/$libDir/cmake/Kestrova" "$work/consumer-installed/CMakeCache.txt"
}

# Built into the consumer, the engine builds its library and its two programs, none of the tools.
buildSourceConsumer() {
  cmake -S tests/consumer -B "$work/consumer-source" -DKESTROVA_SOURCE_DIR="$source" -DCMAKE_BUILD_TYPE=Release &&
    cmake --build "$work/consumer-source" -j "$(nproc)" &&
    [ -x "$work/consumer-source/kestrova/bin/kestrova_tolvan" ] && [ ! -e "$work/consumer-source/kestrova/bin/modelcheck" ]
}

makePackage() { (cd build && cpack -G DEB -B "$work/package") && [ -f "$deb" ]; }

# The package lists the programs with their links, the data, the headers and the package configuration, all
# under /usr, and depends on the libraries the programs link.
packageContents() {
  # the paths, and where links point ("./usr/bin/modelcheck -> ../lib/kestrova/modelcheck")
  dpkg-deb --contents "$deb" | awk '{ line = $6; for (i = 7; i <= NF; i++) line = line " " $i; print line }' \
    >"$work/contents.txt"
  for line in "./usr/bin/modelcheck -> ../lib/kestrova/modelcheck" "./usr/bin/kestrova_view -> ../lib/kestrova/kestrova_view" \
              ./usr/lib/kestrova/modelcheck ./usr/lib/kestrova/kestrova_view ./usr/lib/kestrova/kestrova_tolvan \
              ./usr/lib/kestrova/kestrova_brennick ./usr/lib/kestrova/dt/shaders/phong_f.txt "./usr/lib/kestrova$model" \
              "./usr/$libDir/cmake/Kestrova/KestrovaConfig.cmake" ./usr/include/kestrova/model/ModelLoader.h; do
    grep -qxF "$line" "$work/contents.txt" || { echo "not in the package: $line"; return 1; }
  done
  if grep -vxF ./ "$work/contents.txt" | grep -v '^\./usr/'; then
    echo "outside /usr"
    return 1
  fi
  local depends
  depends="$(dpkg-deb -f "$deb" Depends)"
  for package in libglfw3 libstb0 libgl1 libtinygltf2d libstdc++6; do
    [[ ", $depends" == *", $package"* ]] || { echo "no dependency on $package: $depends"; return 1; }
  done
}

cmake --install build --prefix "$work/prefix" >/dev/null
check "installed tree" installedTree "$work/prefix"
check "installed modelcheck through its link" modelcheckThroughLink "$work/prefix"
check "installed kestrova_view through its link, for a user who may not write its data" viewerOfAnotherUser "$work/prefix"
check "consumer built against the installed package" buildInstalledConsumer
check "consumer of the installed package loads the model" consumerLoads "$work/consumer-installed/kestrova_consumer"
check "consumer built with the source tree as a subfolder" buildSourceConsumer
check "consumer of the source tree loads the model" consumerLoads "$work/consumer-source/kestrova_consumer"

deb="$work/package/kestrova_${version}_$(dpkg --print-architecture).deb"
check "Debian package made" makePackage
check "Debian package's contents" packageContents
check "Debian package unpacked" dpkg -x "$deb" "$work/unpacked"
check "unpacked modelcheck through its link" modelcheckThroughLink "$work/unpacked/usr"

echo "install tests: $passedN passed, $failedN failed"
[ "$failedN" -eq 0 ]
