#!/usr/bin/env bash
# Runs one fuzz target for SECONDS on its committed seeds and dictionary and reports how many inputs
# it executed. New inputs it finds collect in WORK/corpus (kept for the next run); a crash, a broken
# property, a leak, a timeout or an out-of-memory input is saved in WORK/artifacts and fails the run.
# Further arguments go to libFuzzer (scripts/fuzz --keep-going passes -fork=1 -ignore_crashes=1 ...
# so that one finding does not end the run; each failing input is still saved and fails the run).
# Usage: run-target.sh TARGET-BINARY NAME SECONDS WORK-FOLDER [LIBFUZZER-OPTION...]
set -euo pipefail
if [ $# -lt 4 ]; then
  echo "usage: $0 TARGET-BINARY NAME SECONDS WORK-FOLDER [LIBFUZZER-OPTION...]" >&2
  exit 2
fi
binary=$1 name=$2 seconds=$3 work=$4
shift 4
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work/corpus"
# Failing inputs of an earlier run are not this run's.
rm -rf "$work/artifacts"
mkdir -p "$work/artifacts"
log="$work/last-run.log"

set +e
"$binary" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
  -dict="$here/$name.dict" -artifact_prefix="$work/artifacts/" "$@" \
  "$work/corpus" "$here/corpus/$name" >"$log" 2>&1
code=$?
set -e

executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
# In fork mode the parent prints no final statistics; its last status line counts the executions.
[ -n "$executions" ] || executions=$(sed -n 's/^#\([0-9][0-9]*\): cov:.* job: .*/\1/p' "$log" | tail -n 1)
failures=$(find "$work/artifacts" -type f | wc -l)
inputs=$(find "$work/corpus" -type f | wc -l)
echo "fuzz $name: ${executions:-?} executions in ${seconds} s, ${inputs} inputs in $work/corpus (log: $log)"
if [ "$code" -ne 0 ] || [ "$failures" -gt 0 ]; then
  echo "fuzz $name: FAILED (exit $code); $failures failing inputs in $work/artifacts:" >&2
  grep -E "^(==[0-9]+==ERROR|SUMMARY|round trip property|value codec property|artifact_prefix|Test unit written)" "$log" >&2 || tail -n 40 "$log" >&2
  exit 1
fi
