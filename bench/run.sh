#!/usr/bin/env bash
# Benchmarks of QOB against peers measured side by side in the same run:
# each round runs every contender once, in turn, on the same page-cached
# file; the figures are medians over the rounds, and ratios are QOB's time
# over the peer's (below 1: QOB is faster). See bench/README.md.
#
#   bench/run.sh [--size MB] [--rounds N] [--only kernels|viewer] [--386]
#
# Files go to a temporary directory ($TMPDIR or /tmp) and are removed at the
# end, whatever happens.
set -euo pipefail
cd "$(dirname "$0")/.."

size_mb=1024
rounds=7
only=""
also_386=0
while (($#)); do
    case "$1" in
    --size) size_mb=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    --386) also_386=1; shift ;;
    *) echo "usage: $0 [--size MB] [--rounds N] [--only kernels|viewer] [--386]" >&2; exit 2 ;;
    esac
done

build=build
if [ ! -x "$build/bench/qob_bench_kernels" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j2 >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/qob-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
export LC_ALL=C # the peers compare bytes, as QOB does

# seconds CMD...: the wall time of one run, output discarded.
seconds() {
    local start=$EPOCHREALTIME
    "$@" >/dev/null
    local end=$EPOCHREALTIME
    echo "$end - $start" | bc
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# compare LABEL OURS PEER: runs the functions OURS and PEER in turn for the
# rounds and prints both medians and their ratio.
compare() {
    local label=$1 ours=$2 peer=$3 ours_t=() peer_t=()
    for ((r = 0; r < rounds; r++)); do
        ours_t+=("$(seconds "$ours")")
        peer_t+=("$(seconds "$peer")")
    done
    local a b
    a=$(printf '%s\n' "${ours_t[@]}" | median)
    b=$(printf '%s\n' "${peer_t[@]}" | median)
    printf '%-44s %8.3f s  %8.3f s  %6.2f\n' "$label" "$a" "$b" "$(echo "$a / $b" | bc -l)"
}

header() { printf '\n%-44s %10s  %10s  %6s\n' "$1" "QOB" "peer" "ratio"; }

kernels() {
    local text=$work/text.txt marker="xylophone quartet"
    echo "Writing a ${size_mb} MB text file (mixed line lengths, TABs, CR LF)..."
    local at
    at=$("$build/bench/qob_make_text" "$text" "$size_mb" "$marker")
    cat "$text" >/dev/null # into the page cache
    [ "$(grep -c -F "$marker" "$text")" = 1 ] || { echo "marker not unique" >&2; exit 1; }
    local programs=("$build/bench/qob_bench_kernels")
    ((also_386)) && programs+=("$build/bench/qob_bench_kernels_386")
    for prog in "${programs[@]}"; do
        local name=${prog##*/}
        # The kernels must find what the peers find before they are timed.
        for flags in "" "-i"; do
            local got
            got=$("$prog" search "$text" "$marker" ${flags:+"$flags"})
            [ "$got" = "$at" ] || { echo "$name search $flags: $got, expected $at" >&2; exit 1; }
        done
        header "$name ($("$prog" isa)), ${size_mb} MB, $rounds rounds"
        index() { "$prog" index "$text"; }
        lines() { wc -l "$text"; }
        compare "index pass / wc -l" index lines
        exact() { "$prog" search "$text" "$marker"; }
        grep_exact() { grep -c -F "$marker" "$text"; }
        compare "exact search / grep -c -F" exact grep_exact
        any_case() { "$prog" search "$text" "$marker" -i; }
        grep_any_case() { grep -c -i -F "$marker" "$text"; }
        compare "any-case search / grep -c -i -F" any_case grep_any_case
    done
    rm -f "$text"
}

viewer() {
    header "viewer"
    echo "(the viewer-level benchmarks come with the viewer: bench/viewer_bench.cpp)"
}

case "$only" in
"") kernels; viewer ;;
kernels) kernels ;;
viewer) viewer ;;
*) echo "unknown part: $only" >&2; exit 2 ;;
esac
