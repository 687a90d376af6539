#!/usr/bin/env bash
# Plays a fixed set of headless sessions and writes their --trace and --events-out lines (and a
# final screenshot) into DIR, so two builds can be compared with `diff -r`.
# Usage: scripts/golden.sh BINARY DIR [OPTION...]   (options go to every session, e.g. --density 2)
set -euo pipefail
bin="$(realpath "$1")"
out="$2"
shift 2
extra=("$@")
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
session() {
  local name="$1"; shift
  rm -rf "$work/save"; mkdir -p "$work/save"
  "$bin" --headless --save-dir "$work/save" --trace "$out/$name.trace" --events-out "$out/$name.events" \
    --screenshot "$1:$out/$name.png" "${@:2}" ${extra[@]+"${extra[@]}"} >/dev/null
}
session bot-7 6000 --seed 7 --bot --ticks 6000
session bot-31 9000 --seed 31 --bot --ticks 9000
session play-5 1600 --seed 5 --play --ticks 1600
echo "golden sessions written to $out"
