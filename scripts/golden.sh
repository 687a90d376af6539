#!/usr/bin/env bash
# Plays a fixed set of headless sessions and writes their --trace and --events-out lines and
# screenshots into DIR, so two builds can be compared with `diff -r`. Bot sessions cover the run;
# scripted ones (scripts/golden/*.input) cover the screens and controls the bot never touches:
# the shop and its purchases (from a save with coins), missions, pause, help, the results screen,
# a second run and both control methods.
# Usage: scripts/golden.sh BINARY DIR [OPTION...]   (options go to every session, e.g. --density 2)
set -euo pipefail
bin="$(realpath "$1")"
out="$2"
shift 2
extra=("$@")
here="$(cd "$(dirname "$0")" && pwd)/golden"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# session NAME SAVE SHOTS TICKS [OPTION...]: SAVE is a record file for the save folder or "-" for
# none; SHOTS lists the screenshot ticks ("1:x" writes NAME.png, else NAME-T.png for each T).
session() {
  local name="$1" save="$2" shots="$3"; shift 3
  rm -rf "$work/save"; mkdir -p "$work/save"
  [[ "$save" == - ]] || cp "$here/$save" "$work/save/drubbleSO_11.json"
  local shot=()
  if [[ "$shots" == *:x ]]; then
    shot=(--screenshot "${shots%:x}:$out/$name.png")
  else
    for t in $shots; do shot+=(--screenshot "$t:$out/$name-$t.png"); done
  fi
  "$bin" --headless --save-dir "$work/save" --trace "$out/$name.trace" --events-out "$out/$name.events" \
    "${shot[@]}" "$@" ${extra[@]+"${extra[@]}"} >/dev/null
}
session bot-7 - 6000:x --seed 7 --bot --ticks 6000
session bot-31 - 9000:x --seed 31 --bot --ticks 9000
session play-5 - 1600:x --seed 5 --play --ticks 1600
# shots: missions list, results, shop, shop after the purchases, the run wearing them, results
session shop coins-save.json "80 1640 1711 1871 2021 4160" --seed 5 --ticks 4160 --input "$here/shop.input"
# shots: paused, the panel's missions page, help, paused from the background, results, menu
session panels - "170 210 330 530 1790 1850" --seed 5 --ticks 1850 --input "$here/panels.input"
# shots: first run steered by SPACE, the second by the arrow keys, its results
session controls - "100 2300 3070" --seed 5 --ticks 3070 --input "$here/controls.input"
echo "golden sessions written to $out"
