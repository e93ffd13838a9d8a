#!/usr/bin/env bash
# Runs one fuzz target for a bounded time, starting from its seeds, and fails
# on any report (a broken invariant, a sanitizer report, a leak, an input
# that takes over 10 s). New inputs go to a scratch corpus: the seeds in the
# repository change only by hand. What the run found is kept beside the
# target as artifacts/NAME-crash-..., to be added to the seeds once mended.
#
#   run_fuzzer.sh FUZZER SEEDS SECONDS
#
# Prints the executions per second, and appends that line to
# fuzz-summary.txt beside the target.
set -uo pipefail
fuzzer=$1
seeds=$2
seconds=$3
name=$(basename "$fuzzer" _fuzz)
out=$(dirname "$fuzzer")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$out/artifacts"
# A new target may start without seeds.
[ -d "$seeds" ] || seeds=$work/corpus

"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$out/artifacts/$name-" "$work/corpus" "$seeds" >"$work/log" 2>&1
status=$?

runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/log")
line="fuzz $name: ${runs:-0} runs in ${seconds} s, ${rate:-0} per second"
echo "$line"
echo "$line" >>"$out/fuzz-summary.txt"
if [ "$status" -ne 0 ]; then
    tail -n 60 "$work/log"
    echo "fuzz $name: FAILED (status $status); the input is in $out/artifacts/"
    exit 1
fi
