#!/usr/bin/env bash
# Kills the game with SIGKILL again and again and checks that no progress is ever lost.
# Usage: scripts/crash-test.sh [KILLS] [BINARY]     (default 200 kills, build/release/drubble)
#
# Kills alternate between a random moment of an autopilot session and a chosen step of one of the
# saves of a session that saves several times a second (the sound switch pressed over and over):
# the temporary file just made, half written, written and synced, renamed but the folder not yet
# synced (DRUBBLE_KILL_DURING_SAVE). Every twentieth round an autopilot session plays through
# whole runs, so the totals grow. After every kill:
#   - the record parses and holds the game's record;
#   - lifetime coins and distance never go down, and no accomplished mission is lost;
#   - at most one temporary file is there, and the record was never damaged (no .damaged- copy);
# and every twentieth round a clean start must succeed, leave the record as it was and remove the
# temporary file.
set -euo pipefail
kills="${1:-200}"
bin="$(realpath "${2:-build/release/drubble}")"
command -v jq >/dev/null || { echo "crash test: needs jq (scripts/install-deps.sh)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
save="$work/save"
store="$save/drubbleSO_11.json"
# The menu's sound switch, pressed every other tick once the menu is up.
for t in $(seq 40 2 4000); do printf '%s pointerdown 546 28\n%s pointerup 546 28\n' "$t" "$t"; done >"$work/switch.txt"

coins=0 dist=0 missions=""
steps=(create write flush rename)
fail() { echo "crash test: round $round: $*" >&2; exit 1; }

check() {
  local temps
  temps="$(find "$save" -maxdepth 1 -name '.drubbleSO_11.json.tmp-*' 2>/dev/null | wc -l)"
  [ "$temps" -le 1 ] || fail "$temps temporary files are left"
  if find "$save" -maxdepth 1 -name '*.damaged-*' 2>/dev/null | grep -q .; then fail "the record was damaged"; fi
  [ -f "$store" ] || { [ -z "$missions" ] && return 0; fail "the record is gone"; }
  local now
  now="$(jq -er '.gameData.savedStats[0] | "\(.totalCoins) \(.totalDistance) " +
               (.missionsAccomplished | map(if . then "1" else "0" end) | join(""))' "$store")" ||
    fail "the record does not parse as the game's record"
  read -r c d m <<<"$now"
  [ "$c" -ge "$coins" ] || fail "coins went back from $coins to $c"
  [ "$d" -ge "$dist" ] || fail "distance went back from $dist to $d"
  local i
  for (( i = 0; i < ${#missions}; i++ )); do
    [ "${missions:i:1}" = 1 ] && [ "${m:i:1}" != 1 ] && fail "mission $((i + 1)) was lost"
  done
  coins="$c" dist="$d" missions="$m"
}

stepKills=0 randomKills=0
for (( round = 1; round <= kills; round++ )); do
  if (( round % 20 == 0 )); then
    # Whole runs, so the totals grow; then a clean start over what they left.
    "$bin" --headless --bot --seed "$round" --ticks 7000 --save-dir "$save" >/dev/null 2>"$work/err" ||
      fail "a bot session failed: $(cat "$work/err")"
    check
    before="$(cat "$store")"
    "$bin" --headless --ticks 2 --save-dir "$save" >/dev/null 2>"$work/err" || fail "a clean start failed: $(cat "$work/err")"
    [ "$(cat "$store")" = "$before" ] || fail "a clean start changed the record"
    [ -z "$(find "$save" -maxdepth 1 -name '.drubbleSO_11.json.tmp-*')" ] || fail "a clean start left a temporary file"
  fi
  status=0
  if (( round % 2 )); then
    # A random moment of an autopilot session (most are between saves).
    "$bin" --headless --bot --seed "$round" --save-dir "$save" >/dev/null 2>&1 &
    pid=$!
    sleep "0.$(( RANDOM % 5 ))$(( RANDOM % 10 ))"
    kill -9 "$pid" 2>/dev/null || true
    { wait "$pid"; } 2>/dev/null || status=$?
    randomKills=$((randomKills + 1))
  else
    # A chosen step of one of the saves (each save writes the record, then its last-good copy).
    step="${steps[$(( (round / 2) % 4 ))]}"
    { DRUBBLE_KILL_DURING_SAVE="$step:$(( 1 + RANDOM % 24 ))" \
        "$bin" --headless --ticks 4000 --save-dir "$save" --input "$work/switch.txt" >/dev/null 2>&1; } 2>/dev/null ||
      status=$?
    [ "$status" -eq 137 ] || fail "the session was not killed at its save's $step step (status $status)"
    stepKills=$((stepKills + 1))
  fi
  [ "$status" -eq 137 ] || [ "$status" -eq 0 ] || fail "the session ended with status $status"
  check
done
echo "crash test: $kills kills ($stepKills at a step of a save, $randomKills at random moments): no record lost or damaged; lifetime coins $coins, distance $dist, missions $(tr -cd 1 <<<"$missions" | wc -c)"
