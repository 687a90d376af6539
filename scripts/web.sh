#!/usr/bin/env bash
# Builds the game for web browsers into build/web/: index.html, page.js, drubble.js, drubble.wasm,
# drubble.data (the compiled art and sounds), the web app manifest, its icons and the service
# worker. The art is compiled natively first (build/release), then packed for the page.
# Installs the Debian packages it needs first.
# Usage: scripts/web.sh [--serve [PORT]] [--test-deps]
#   --serve [PORT]  then serves build/web on http://127.0.0.1:PORT/ (default 8000) until Ctrl+C
#   --test-deps     also installs the browser tests' npm packages into build/web-test
set -euo pipefail
cd "$(dirname "$0")/.."
serve=0 port=8000 testdeps=0
while [ $# -gt 0 ]; do
  case "$1" in
    --serve)
      serve=1
      if [ $# -gt 1 ] && [[ "$2" =~ ^[0-9]+$ ]]; then port="$2"; shift; fi ;;
    --test-deps) testdeps=1 ;;
    *) echo "usage: scripts/web.sh [--serve [PORT]] [--test-deps]" >&2; exit 2 ;;
  esac
  shift
done

bash scripts/install-deps.sh
# Debian's emscripten finds its JavaScript modules (acorn) only through NODE_PATH.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"

# The art tools build natively (cairo, librsvg); their output is what the page loads.
cmake --preset release >/dev/null
cmake --build --preset release --target drubble_art

# Only the compiled art and sounds go into the page's data.
stage=build/wasm-art
rm -rf "$stage"
mkdir -p "$stage/sounds"
shopt -s nullglob
cp -p build/release/art/library.json build/release/art/*.png "$stage/"
sounds=(build/release/art/sounds/*.wav build/release/art/sounds/*.ogg)
[ ${#sounds[@]} -gt 0 ] && cp -p "${sounds[@]}" "$stage/sounds/"
shopt -u nullglob

if [ ! -f build/wasm/build.ninja ]; then
  emcmake cmake -S . -B build/wasm -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRUBBLE_WEB_ART="$PWD/$stage" >/dev/null
fi
cmake --build build/wasm -j "${DRUBBLE_JOBS:-8}"

out=build/web
rm -rf "$out"
mkdir -p "$out"
cp build/wasm/drubble.js build/wasm/drubble.wasm build/wasm/drubble.data "$out/"
cp web/index.html web/page.js web/manifest.webmanifest "$out/"
# The game's own icon, as the desktop has it.
cp dist/icons/com.drubble.game.svg "$out/icon.svg"
rsvg-convert -w 192 -h 192 "$out/icon.svg" -o "$out/icon-192.png"
rsvg-convert -w 512 -h 512 "$out/icon.svg" -o "$out/icon-512.png"

# The service worker caches exactly this build; its cache is named after the build's contents.
files=(index.html page.js drubble.js drubble.wasm drubble.data manifest.webmanifest icon.svg icon-192.png icon-512.png)
hash=$(cd "$out" && cat "${files[@]}" | sha256sum | cut -c1-16)
list=$(printf '"%s", ' ./ "${files[@]}")
sed -e "s|@BUILD_HASH@|$hash|" -e "s|@BUILD_FILES@|[${list%, }]|" web/sw.js > "$out/sw.js"
echo "web build $hash in $out/"

if [ "$testdeps" = 1 ]; then
  mkdir -p build/web-test
  cp tests/web/package.json build/web-test/package.json
  if ! (cd build/web-test && npm ls --silent >/dev/null 2>&1); then
    (cd build/web-test && npm install --no-audit --no-fund --loglevel=error)
  fi
fi

if [ "$serve" = 1 ]; then
  exec node web/serve.mjs "$out" "$port"
fi
