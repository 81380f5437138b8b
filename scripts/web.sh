#!/usr/bin/env bash
# The engine as web pages: installs what the web build needs (Debian's emscripten and chromium, and
# puppeteer-core from npm for the tests), builds kestrova_tolvan, kestrova_brennick and the viewer into
# build-web/pages/ with the CMake files' Emscripten branch, then serves the pages on 127.0.0.1.
#   scripts/web.sh [PORT]    build, then serve at http://127.0.0.1:PORT/ (8080 when not given)
#   scripts/web.sh --build   build only
#   scripts/web.sh --test    build, then open every page in headless chromium and compare what it draws
#                            with the desktop programs' pictures (built into build/ first)
#   scripts/web.sh --startup-times [PAGE ...]
#                            build, then time the pages' starts (cold and warm) and frame rates in headless
#                            chromium (scripts/startup_times.sh times the desktop programs' starts)
# The pages are plain static files: any web server can host build-web/pages/ as it is.
set -euo pipefail
cd "$(dirname "$0")/.."

# Debian's emscripten looks for its optimiser's modules where Debian puts node's; the machine's node
# does not look there on its own.
export NODE_PATH=/usr/share/nodejs

installWebDependencies() {
  # the desktop build's packages too: stb's headers, node and npm, and a display for the tests
  scripts/install_deps.sh
  local missing=()
  for p in emscripten chromium; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
  # The test driver, pinned, in .tools/ of the source tree (ignored by git), where the tests look for it.
  local driverVersion=24.43.1
  local driverFolder=.tools/web
  if ! grep -qs "\"version\": \"$driverVersion\"" "$driverFolder/node_modules/puppeteer-core/package.json"; then
    echo "Installing puppeteer-core $driverVersion into .tools/"
    mkdir -p "$driverFolder"
    npm install --prefix "$driverFolder" --no-save --no-audit --no-fund --silent "puppeteer-core@$driverVersion"
  fi
}

buildPages() {
  emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build-web -j "$(nproc)"
}

installWebDependencies
buildPages
case "${1:-}" in
  --build) ;;
  --test)
    # the desktop programs draw the pictures the pages are compared with (up to date after a build)
    scripts/build.sh >/dev/null
    export MESA_SHADER_CACHE_DISABLE=true
    KESTROVA_PAGES_DIR="$PWD/build-web/pages" KESTROVA_DESKTOP_DIR="$PWD/build/bin" \
      scripts/with_display.sh node --test --test-concurrency=1 tests/web/
    ;;
  --startup-times)
    shift
    # a free port, served while the timing runs
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/pages >/dev/null 2>&1 &
    server=$!
    trap 'kill "$server"' EXIT
    until curl -sf "http://127.0.0.1:$port/index.html" >/dev/null; do sleep 0.1; done
    node scripts/web_startup_times.mjs "http://127.0.0.1:$port" "$@"
    ;;
  *)
    port="${1:-8080}"
    echo "Serving the pages at http://127.0.0.1:$port/ (Ctrl-C stops)"
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/pages
    ;;
esac
