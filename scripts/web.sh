#!/usr/bin/env bash
# Builds the game for a web page into build-web/site/ (the page, the program's .js and .wasm,
# KIBBO.QAF, MDAT.DLL, the baked canvas font, the soundfont and the songs' synthesizer).
#
#   scripts/web.sh [--native DIR] [--serve [PORT]]
#
# --native DIR  a native build folder of this tree to take the content and tools from
#               (default build/, built here as scripts/build.sh does)
# --serve       afterwards serves the site on 127.0.0.1 (port 8614 unless given) and prints the address
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
native=""
serve=""
port=8614
while [ $# -gt 0 ]; do
  case "$1" in
    --native) native="$2"; shift 2 ;;
    --serve) serve=1; shift
             if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then port="$1"; shift; fi ;;
    *) echo "usage: scripts/web.sh [--native DIR] [--serve [PORT]]" >&2; exit 2 ;;
  esac
done

scripts/install-deps.sh
jobs=$(( $(nproc) > 6 ? 6 : $(nproc) ))

# The content and tools come from a native build of the same tree.
if [ -z "$native" ]; then
  native=build
  cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
native=$(cd "$native" && pwd)
cmake --build "$native" -j "$jobs" --target kibbo-content kibbo-canvas-font kibbo_program_resources >/dev/null

# The songs' synthesizer, from npm, installed once into the build folder.
npm_dir=build-web/npm
synth_version=1.13.0
if [ ! -f "$npm_dir/node_modules/js-synthesizer/package.json" ] ||
   ! grep -q "\"version\": \"$synth_version\"" "$npm_dir/node_modules/js-synthesizer/package.json"; then
  mkdir -p "$npm_dir"
  (cd "$npm_dir" && npm install --no-audit --no-fund --no-save --loglevel=error "js-synthesizer@$synth_version" >/dev/null) ||
    echo "web.sh: npm could not install js-synthesizer; the site plays without music" >&2
fi

# Emscripten's optimizer needs acorn, which Debian keeps in its own node folder.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKIBBO_NATIVE_DIR="$native" -DKIBBO_WEB_NPM_DIR="$root/$npm_dir/node_modules" >/dev/null
cmake --build build-web -j "$jobs"
echo "The site is in build-web/site/"

if [ -n "$serve" ]; then
  echo "Serving it at http://127.0.0.1:$port/ (Ctrl+C ends)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/site
fi
