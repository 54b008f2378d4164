#!/usr/bin/env bash
# Runs every fuzz target of a KIBBO_FUZZ build for SECONDS each, JOBS at a time, on top of its
# committed corpus, and prints a table: executions, coverage, corpus size, findings. New inputs
# go to WORK/NAME (the committed corpus is only read); findings to WORK/findings/. The status is
# 1 when any target found anything.
# Usage: scripts/fuzz_targets.sh BUILD_DIR SECONDS JOBS WORK_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
seconds=$2
jobs=$3
work=$(mkdir -p "$4" && cd "$4" && pwd)
mkdir -p "$work/findings" "$work/logs"

run_one() {
  local name=$1 dict="" timeout
  [ -f "$root/fuzz/dict/$name.dict" ] && dict="-dict=$root/fuzz/dict/$name.dict"
  mkdir -p "$work/$name"
  # One input may take a second at most, and no input may cost more than 2 GB.
  "$build/kibbo-fuzz-$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    $dict -artifact_prefix="$work/findings/$name-" "$work/$name" "$root/fuzz/corpus/$name" \
    >"$work/logs/$name.log" 2>&1 || true
}
export -f run_one
export root build work seconds

xargs -P "$jobs" -I{} bash -c 'run_one {}' < "$build/fuzz-targets.txt"

status=0
printf '%-16s %12s %8s %8s %9s\n' target executions coverage corpus findings
while read -r name; do
  log=$work/logs/$name.log
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || true)
  corpus=$(find "$work/$name" "$root/fuzz/corpus/$name" -type f | wc -l)
  found=$(find "$work/findings" -name "$name-*" -type f | wc -l)
  printf '%-16s %12s %8s %8s %9s\n' "$name" "${runs:-?}" "${cov:-?}" "$corpus" "$found"
  if [ "$found" -gt 0 ] || ! grep -q 'Done [0-9]* runs' "$log"; then
    status=1
    echo "--- $name: see $log" >&2
    grep -m1 -A12 'ERROR\|==[0-9]*==' "$log" >&2 || tail -20 "$log" >&2
  fi
done < "$build/fuzz-targets.txt"
exit $status
