#!/usr/bin/env bash
# A long autopilot session, with its memory sampled: the resident set of the game every half
# second. Fails when the session fails (a sanitizer report in the asan build ends it with an
# error, leaks included) or, outside the asan build, when memory keeps growing: the largest sample
# of the last tenth of the session may be at most 10% (and 16 MB) above the largest of its second
# tenth (the first tenth is start-up). Under ASan the resident set grows by design (freed memory
# waits in its quarantine), so there the figures are shown but not judged.
# Usage: scripts/soak.sh [TICKS] [PRESET]     (default 1000000 ticks, the release build)
set -euo pipefail
cd "$(dirname "$0")/.."
ticks="${1:-1000000}"
preset="${2:-release}"
bin="build/$preset/drubble"
[ -x "$bin" ] || { echo "soak: build the $preset preset first ($bin)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
start=$(date +%s)
"$bin" --headless --bot --seed 11 --ticks "$ticks" --save-dir "$work/save" --events-out "$work/events" \
  >"$work/out" 2>"$work/err" &
pid=$!
: >"$work/rss"
while kill -0 "$pid" 2>/dev/null; do
  awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null >>"$work/rss" || true
  sleep 0.5
done
status=0
wait "$pid" || status=$?
secs=$(( $(date +%s) - start ))
if [ "$status" -ne 0 ]; then
  echo "soak: the session failed (status $status):" >&2
  tail -30 "$work/err" >&2
  exit 1
fi
runs=$(grep -c '"screen":"complete"' "$work/events" || true)
judge=1
[ "$preset" = asan ] && judge=0
awk -v ticks="$ticks" -v secs="$secs" -v runs="$runs" -v judge="$judge" '
  { s[NR] = $1 }
  END {
    n = NR
    if (n < 20) { printf "soak: %d ticks in %d s, %d runs; too short to judge memory (%d samples)\n", ticks, secs, runs, n; exit 0 }
    a = int(n / 10); b = int(n / 5); c = n - int(n / 10)
    early = 0; for (i = a + 1; i <= b; i++) if (s[i] > early) early = s[i]
    late = 0; for (i = c + 1; i <= n; i++) if (s[i] > late) late = s[i]
    top = 0; for (i = 1; i <= n; i++) if (s[i] > top) top = s[i]
    printf "soak: %d ticks in %d s, %d runs; RSS (MB) first %.1f, second tenth max %.1f, last tenth max %.1f, highest %.1f, last %.1f (%d samples)\n",
      ticks, secs, runs, s[1] / 1024, early / 1024, late / 1024, top / 1024, s[n] / 1024, n
    if (judge && late > early * 1.10 + 16384) { print "soak: memory keeps growing" > "/dev/stderr"; exit 1 }
  }' "$work/rss"
