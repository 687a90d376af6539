#!/usr/bin/env bash
# Builds the game for web browsers into build/web/: index.html, page.js, drubble.js, drubble.wasm,
# the compiled art and sounds as packages (drubble-core.data, drubble-1x.data, drubble-2x.data,
# each with its loader .js), the web app manifest, its icons and the service worker. The art is compiled natively first (build/release), then packed for the page.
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

# The art tools build natively (cairo, librsvg); their output is what the page loads. The desktop
# build tells which pages the first screens draw (below).
cmake --preset release >/dev/null
cmake --build --preset release --target drubble_art drubble -j "${DRUBBLE_JOBS:-6}"

# The compiled art and sounds go into three packages: what every density shares (library.json and
# the sounds) and the pages of each density, so a page fetches only the pages it draws with.
stage=build/wasm-art
rm -rf "$stage"
mkdir -p "$stage/core/sounds" "$stage/1x" "$stage/2x"
shopt -s nullglob
for f in build/release/art/*.png; do
  case "$(basename "$f")" in
    *-1x-*) cp -p "$f" "$stage/1x/" ;;
    *-2x-*) cp -p "$f" "$stage/2x/" ;;
    *-[3-9]x-*) ;;  # the desktop's sharper pages: the page keeps to 1 and 2
    *) cp -p "$f" "$stage/core/" ;;
  esac
done
cp -p build/release/art/library.json "$stage/core/"
sounds=(build/release/art/sounds/*.wav build/release/art/sounds/*.ogg)
[ ${#sounds[@]} -gt 0 ] && cp -p "${sounds[@]}" "$stage/core/sounds/"
shopt -u nullglob
# Text and raw samples shrink a great deal: they travel zlib-compressed as NAME.z and the page
# inflates them before the game starts, or as they come (src/hosts/web/WebMain.cpp). PNG and Ogg
# are left as they are.
python3 - "$stage/core" <<'PY'
import os, sys, zlib
for folder, _, names in os.walk(sys.argv[1]):
    for name in names:
        if not (name.endswith('.json') or name.endswith('.wav')):
            continue
        path = os.path.join(folder, name)
        with open(path, 'rb') as f:
            plain = f.read()
        packed = zlib.compress(plain, 9)
        if len(packed) < len(plain) * 0.9:
            with open(path + '.z', 'wb') as f:
                f.write(packed)
            os.remove(path)
PY

# The first frame waits only for the pages it draws from (its picture is the first tick's); the
# pages the menu draws in its first seconds come next, and the game moves on from its first
# picture once they are in; the rest come while the player is on the menu, and input waits for
# them (web/page.js). Which pages: the desktop build, run headless as the page runs (the images
# made once from the run's art waiting for the rest) and drawing each of the first ticks, opens
# each page once to read its header when the art loads and again when it first draws from it. A
# page held back stays as its header (what loading reads); its whole file comes in
# drubble-Dx-menu.data or drubble-Dx-rest.data, written over the header.
scan=90  # ticks: the menu shown whole, and a while of it
for d in 1 2; do
  scratch=$(mktemp -d)
  shots=()
  for ((t = 1; t <= scan; ++t)); do shots+=(--screenshot "$t:$scratch/shot-$t.png"); done
  if ! XDG_CONFIG_HOME="$scratch" DRUBBLE_PAGES_LATER=1 strace -f -qq -e trace=openat -o "$stage/opened-$d" \
      build/release/drubble --headless --ticks "$scan" --density "$d" --save-dir "$scratch/save" "${shots[@]}" >/dev/null 2>&1; then
    echo "web.sh: could not see which pages the first screens draw (strace); the page waits for all of them" >&2
    : >"$stage/opened-$d"
  fi
  rm -rf "$scratch"
done
python3 - "$stage" <<'PY'
import json, os, re, struct, sys
stage = sys.argv[1]
for d in (1, 2):
    seen, first, menu, tick = {}, set(), set(), 0
    for line in open(os.path.join(stage, f'opened-{d}')):
        if re.search(r'= -1 ', line) or line.rstrip().endswith(')'):
            continue
        shot = re.search(r'/shot-([0-9]+)\.png"', line)
        if shot:
            tick = max(tick, int(shot.group(1)))
            continue
        m = re.search(r'"[^"]*/([a-z]+[0-9]+-%dx-[0-9a-f]+\.png)"' % d, line)
        if m:
            seen[m.group(1)] = seen.get(m.group(1), 0) + 1
            if seen[m.group(1)] == 2:
                (first if tick == 0 else menu).add(m.group(1))
    folder = os.path.join(stage, f'{d}x')
    parts = {'menu': [], 'rest': []}
    for name in sorted(os.listdir(folder)) if first else []:
        if name in first:
            continue
        path = os.path.join(folder, name)
        with open(path, 'rb') as f:
            whole = f.read()
        parts['menu' if name in menu else 'rest'].append((name, whole))
        with open(path, 'wb') as f:
            f.write(whole[:33])  # the signature and the header: the page's size
    # The sounds come with the rest: nothing sounds before a touch, and a touch waits for the rest.
    sounds = os.path.join(stage, 'core', 'sounds')
    for name in sorted(os.listdir(sounds)):
        with open(os.path.join(sounds, name), 'rb') as f:
            parts['rest'].append(('sounds/' + name, f.read()))
    for part, files in parts.items():
        index = json.dumps([{'name': '/art/' + n, 'size': len(b)} for n, b in files]).encode()
        with open(os.path.join(stage, f'drubble-{d}x-{part}.data'), 'wb') as out:
            out.write(struct.pack('<I', len(index)) + index)
            for _, b in files:
                out.write(b)
    print(f'density {d}: the first frame draws from {len(first)} pages, the menu from {len(parts["menu"])} more; '
          f'{len(parts["rest"])} come after them, the sounds among them')
for name in os.listdir(os.path.join(stage, 'core', 'sounds')):
    os.remove(os.path.join(stage, 'core', 'sounds', name))
PY

# Two builds of the code: with wasm SIMD (what nearly every browser runs) and without, for the rest.
for variant in wasm:ON wasm-nosimd:OFF; do
  dir=build/${variant%%:*}
  if [ ! -f "$dir/build.ninja" ]; then
    emcmake cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRUBBLE_WASM_SIMD="${variant##*:}" >/dev/null
  fi
  cmake --build "$dir" -j "${DRUBBLE_JOBS:-6}"
done

out=build/web
rm -rf "$out"
mkdir -p "$out"
cp build/wasm/drubble.js build/wasm/drubble.wasm "$out/"
cp build/wasm-nosimd/drubble.wasm "$out/drubble-nosimd.wasm"
# One loader serves both: the builds differ in their code only.
cmp -s build/wasm/drubble.js build/wasm-nosimd/drubble.js ||
  { echo "web.sh: the SIMD and plain builds' loaders differ" >&2; exit 1; }
for pack in core 1x 2x; do
  python3 /usr/share/emscripten/tools/file_packager.py "$out/drubble-$pack.data" --preload "$stage/$pack@/art" \
    --js-output="$out/drubble-$pack.js" --no-node >/dev/null
done
cp "$stage"/drubble-[12]x-menu.data "$stage"/drubble-[12]x-rest.data "$out/"
cp web/index.html web/audio-worklet.js web/phone.js web/manifest.webmanifest "$out/"
# The page lets the game run on without the rest of the pages for as many ticks as were seen above.
sed -e "s|@SCANNED_TICKS@|$scan|" web/page.js > "$out/page.js"
# The settings' defaults, so a page with no settings of its own finds its file.
cp web/settings.json "$out/"
# The game's own icon, as the desktop has it.
cp dist/icons/com.drubble.game.svg "$out/icon.svg"
rsvg-convert -w 192 -h 192 "$out/icon.svg" -o "$out/icon-192.png"
rsvg-convert -w 512 -h 512 "$out/icon.svg" -o "$out/icon-512.png"

# The service worker keeps this build for offline play: the files every visit needs when it
# installs, the pages of a density once a page has used them. Its cache is named after the build's
# contents.
core=(index.html page.js audio-worklet.js phone.js drubble.js drubble-core.js drubble-core.data drubble-1x.js drubble-2x.js
      manifest.webmanifest icon.svg icon-192.png icon-512.png)
# Of these a visit needs one of each kind: cached once a page has used them.
dense=(drubble-1x.data drubble-2x.data drubble-1x-menu.data drubble-2x-menu.data drubble-1x-rest.data drubble-2x-rest.data drubble.wasm drubble-nosimd.wasm)
hash=$(cd "$out" && cat "${core[@]}" "${dense[@]}" | sha256sum | cut -c1-16)
list=$(printf '"%s", ' ./ "${core[@]}")
denseList=$(printf '"%s", ' "${dense[@]}")
sed -e "s|@BUILD_HASH@|$hash|" -e "s|@BUILD_FILES@|[${list%, }]|" -e "s|@DENSITY_FILES@|[${denseList%, }]|" web/sw.js > "$out/sw.js"

# Brotli and gzip copies of every file, for servers that send them to browsers asking for them
# (web/serve.mjs does; the README has the lines for other servers).
node - "$out" <<'JS'
const fs = require('fs'), path = require('path'), zlib = require('zlib');
const dir = process.argv[2];
for (const name of fs.readdirSync(dir)) {
  const file = path.join(dir, name);
  if (!fs.statSync(file).isFile() || /\.(br|gz)$/.test(name)) continue;
  const plain = fs.readFileSync(file);
  fs.writeFileSync(file + '.br', zlib.brotliCompressSync(plain, { params: {
    [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: plain.length } }));
  fs.writeFileSync(file + '.gz', zlib.gzipSync(plain, { level: 9 }));
}
JS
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
