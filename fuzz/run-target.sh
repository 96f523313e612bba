#!/usr/bin/env bash
# Runs one fuzz target for SECONDS on its committed seeds and dictionary and reports how many inputs
# it executed. New inputs it finds collect in WORK/corpus (kept for the next run); a crash, a broken
# property, a leak, a timeout or an out-of-memory input is saved in WORK/artifacts and fails the run.
# Usage: run-target.sh TARGET-BINARY NAME SECONDS WORK-FOLDER
set -euo pipefail
if [ $# -ne 4 ]; then
  echo "usage: $0 TARGET-BINARY NAME SECONDS WORK-FOLDER" >&2
  exit 2
fi
binary=$1 name=$2 seconds=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work/corpus" "$work/artifacts"
log="$work/last-run.log"

set +e
"$binary" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
  -dict="$here/$name.dict" -artifact_prefix="$work/artifacts/" \
  "$work/corpus" "$here/corpus/$name" >"$log" 2>&1
code=$?
set -e

executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
inputs=$(find "$work/corpus" -type f | wc -l)
echo "fuzz $name: ${executions:-?} executions in ${seconds} s, ${inputs} inputs in $work/corpus (log: $log)"
if [ "$code" -ne 0 ]; then
  echo "fuzz $name: FAILED (exit $code); the input is in $work/artifacts:" >&2
  grep -E "^(==[0-9]+==ERROR|SUMMARY|round trip property|value codec property|artifact_prefix|Test unit written)" "$log" >&2 || tail -n 40 "$log" >&2
  exit 1
fi
