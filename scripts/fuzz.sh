#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset: clang 14, ASan + UBSan) and runs every target over
# a working copy of its seed corpus (fuzz/corpus/<target>), several at once, for SECONDS each
# (default 60), or for FUZZ_RUNS executions each when that is set. Fails when any target finds a
# crash, a leak, a time-out, running out of memory or a broken check; the input that did it is
# kept in build/fuzz/findings/<target>/. Prints the executions of each target.
# Usage: scripts/fuzz.sh [SECONDS]
#   FUZZ_TARGETS  which targets (default: all)
#   FUZZ_JOBS     fuzzing processes at once (default: the cores, at most 6)
#   FUZZ_RUNS     executions of each target instead of a time
#   FUZZ_SPLIT    targets run as several processes over one corpus, e.g. "record:3 artmanifest:2"
#                 (each runs FUZZ_RUNS / N executions; the figure printed is their sum)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
bash scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
all=(record settings houseadlist inputscript recording runlink picture wav artmanifest vorbis library)
read -r -a targets <<< "${FUZZ_TARGETS:-${all[*]}}"
cores="$(nproc)"
jobs="${FUZZ_JOBS:-$(( cores < 6 ? cores : 6 ))}"
out=build/fuzz
mkdir -p "$out/logs"
# A small quarantine: the targets make many short-lived values, and a large one costs page faults.
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=16}"

# One fuzzing process of target $1 (worker $2 of $3).
run_worker() {
  local t="$1" w="$2" n="$3"
  local dict=fuzz/json.dict
  case "$t" in
    inputscript) dict=fuzz/input.dict ;;
    picture|wav|vorbis|library) dict="" ;;
  esac
  local limit=(-max_total_time="$seconds")
  [ -n "${FUZZ_RUNS:-}" ] && limit=(-runs="$(( FUZZ_RUNS / n ))")
  "$out/fuzz/fuzz_$t" "${limit[@]}" -timeout=10 -rss_limit_mb=2048 -max_len=16384 -print_final_stats=1 \
    ${dict:+-dict="$dict"} -artifact_prefix="$out/findings/$t/" \
    "$out/corpus-work/$t" "fuzz/corpus/$t" >"$out/logs/$t.$w.log" 2>&1
}

run_one() {
  local t="$1" n=1
  for s in ${FUZZ_SPLIT:-}; do [ "${s%%:*}" = "$t" ] && n="${s##*:}"; done
  mkdir -p "$out/corpus-work/$t" "$out/findings/$t"
  rm -f "$out/logs/$t".*.log
  local status=0 pids=() w
  for (( w = 1; w <= n; w++ )); do run_worker "$t" "$w" "$n" & pids+=($!); done
  for p in "${pids[@]}"; do wait "$p" || status=$?; done
  local execs
  execs="$(cat "$out/logs/$t".*.log | grep -o 'stat::number_of_executed_units: [0-9]*' | awk '{s += $2} END {print s}')"
  if [ "$status" -eq 0 ]; then
    printf '%-12s ok     %12s executions\n' "$t" "${execs:-?}"
  else
    printf '%-12s FAILED %12s executions (status %s): see %s and %s\n' "$t" "${execs:-?}" "$status" \
      "$out/logs/$t.*.log" "$out/findings/$t/"
    return 1
  fi
}

failed=0
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || failed=1; done
  run_one "$t" &
done
while [ "$(jobs -rp | wc -l)" -gt 0 ]; do wait -n || failed=1; done
if [ "$failed" -ne 0 ]; then
  echo "fuzzing found faults" >&2
  exit 1
fi
echo "fuzzing found nothing"
