#!/usr/bin/env bash
# Benchmarks of QOB, measured side by side with their peers in the same run:
# each round runs every contender once, in turn, on the same page-cached
# file; figures are medians over the rounds. A ratio is QOB's time over the
# peer's (below 1: QOB is faster). See bench/README.md.
#
#   bench/run.sh [--size MB] [--rounds N] [--only kernels|isa|viewer|index|utf8|styled|compressed|screen|widgets] [--386]
#
# Files go to a temporary directory ($TMPDIR or /tmp; the sparse 10 GB file
# to /dev/shm when it can, where reading its holes costs no memory) and are
# removed at the end, whatever happens.
set -euo pipefail
cd "$(dirname "$0")/.."

size_mb=1024
utf8_mb=512 # the UTF-8 text's size, unless --size is given
gzip_mb=512 # the size of the text that is gzipped, unless --size is given
script_mb=256 # the size of each script's UTF-8 text, unless --size is given
rounds=7
only=""
also_386=0
while (($#)); do
    case "$1" in
    --size) size_mb=$2; utf8_mb=$2; gzip_mb=$2; script_mb=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    --386) also_386=1; shift ;;
    *) echo "usage: $0 [--size MB] [--rounds N] [--only kernels|isa|viewer|index|utf8|styled|compressed|screen|widgets] [--386]" >&2; exit 2 ;;
    esac
done

build=build
if [ ! -f "$build/build.ninja" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j2 >/dev/null
bin=$build/bench

work=$(mktemp -d "${TMPDIR:-/tmp}/qob-bench.XXXXXX")
sparse_dir=$work
if [ -d /dev/shm ] && [ -w /dev/shm ]; then sparse_dir=$(mktemp -d /dev/shm/qob-bench.XXXXXX); fi
trap 'rm -rf "$work" "$sparse_dir"' EXIT
export LC_ALL=C # the peers compare bytes, as QOB does

# seconds FUNCTION: the wall time of one run, output discarded.
seconds() {
    local start=$EPOCHREALTIME
    "$@" >/dev/null
    local end=$EPOCHREALTIME
    echo "$end - $start" | bc
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

row() { printf '%-44s %10s  %10s  %6s\n' "$@"; }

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
    row "$label" "$(printf '%.3f s' "$a")" "$(printf '%.3f s' "$b")" "$(printf '%.2f' "$(echo "$a / $b" | bc -l)")"
}

text=$work/text.txt
marker="xylophone quartet"
make_text() {
    echo "Writing a ${size_mb} MB text file (mixed line lengths, TABs, CR LF)..."
    marker_at=$("$bin/qob_make_text" "$text" "$size_mb" "$marker")
    cat "$text" >/dev/null # into the page cache
    [ "$(grep -c -F "$marker" "$text")" = 1 ] || { echo "marker not unique" >&2; exit 1; }
}

kernels() {
    local programs=("$bin/qob_bench_kernels")
    ((also_386)) && programs+=("$bin/qob_bench_kernels_386")
    for prog in "${programs[@]}"; do
        local name=${prog##*/}
        # The kernels must find what the peers find, and the pass count what
        # one thread counts, before they are timed.
        for flags in "" "-i"; do
            local got
            got=$("$prog" search "$text" "$marker" ${flags:+"$flags"})
            [ "$got" = "$marker_at" ] || { echo "$name search $flags: $got, not $marker_at" >&2; exit 1; }
        done
        [ "$("$prog" pass "$text")" = "$("$prog" index "$text")" ] ||
            { echo "$name: the index pass and count_breaks disagree" >&2; exit 1; }
        echo
        row "$name ($("$prog" isa)), ${size_mb} MB, $rounds rounds" QOB peer ratio
        pass() { "$prog" pass "$text"; }
        lines() { wc -l "$text"; }
        compare "index pass / wc -l" pass lines
        one_thread_count() { "$prog" index "$text"; }
        compare "count_breaks, one thread / wc -l" one_thread_count lines
        exact() { "$prog" search "$text" "$marker"; }
        grep_exact() { grep -c -F "$marker" "$text"; }
        compare "exact search / grep -c -F" exact grep_exact
        any_case() { "$prog" search "$text" "$marker" -i; }
        grep_any_case() { grep -c -i -F "$marker" "$text"; }
        compare "any-case search / grep -c -i -F" any_case grep_any_case
        one_thread() { "$prog" search "$text" "$marker" "$("$prog" isa)"; }
        compare "exact search, one thread / grep -c -F" one_thread grep_exact
    done
}

viewer() {
    local small=$sparse_dir/small.bin large=$sparse_dir/large.bin
    truncate -s 10K "$small" # the same bytes as the large one: only the length differs
    truncate -s 10G "$large"
    echo
    row "viewer, ${size_mb} MB text, $rounds rounds" QOB peer ratio
    first_page() { "$bin/qob_bench_viewer" first-page "$text"; }
    lines() { wc -l "$text"; }
    compare "open, first page and index / wc -l" first_page lines
    # The search commands time themselves, once the file is open, beside grep.
    "$bin/qob_bench_viewer" search-vs-grep "$text" "$marker" "$rounds" |
        while IFS=$'\t' read -r op ours peer ratio found; do
            [ "$found" = found ] || { echo "viewer $op: the marker was not found" >&2; exit 1; }
            row "$op" "$ours s" "$peer s" "$ratio"
        done
    echo
    row "viewer, 10 GB sparse file against 10 KB" "10 GB" "10 KB" ratio
    "$bin/qob_bench_viewer" same-cost "$small" "$large" 201 |
        while IFS=$'\t' read -r op large_us small_us ratio; do
            row "$op" "$large_us us" "$small_us us" "$ratio"
        done
    row "peak resident memory viewing 10 GB" "$(("$("$bin/qob_bench_viewer" memory "$large")" / 1024)) MB" "" ""
    echo
    row "viewer, 10 GB sparse file, the two modes" "UTF-8" "default" ratio
    "$bin/qob_bench_viewer" same-mode "$large" 201 |
        while IFS=$'\t' read -r op utf8_us plain_us ratio; do
            row "$op" "$utf8_us us" "$plain_us us" "$ratio"
        done
    rm -f "$large" "$small"
}

# The index pass from start to the totals, on both cores, against wc -l on
# mixed text, random bytes and NUL bytes (no line feed at all); the time to
# the first page with the pass in the background; and the latency of keys
# while the real program indexes a sparse 64 GB file.
index_figures() {
    local random=$work/random.bin zeros=$work/zeros.bin sparse=$sparse_dir/sparse64.bin
    head -c "${size_mb}M" /dev/urandom >"$random"
    head -c "${size_mb}M" /dev/zero >"$zeros"
    truncate -s 64G "$sparse"
    cat "$random" "$zeros" >/dev/null
    local viewers=("$bin/qob_bench_viewer")
    [ -x "$bin/qob_bench_viewer_386" ] && viewers+=("$bin/qob_bench_viewer_386")
    for prog in "${viewers[@]}"; do
        echo
        row "${prog##*/}: start to totals, ${size_mb} MB, $rounds rounds" QOB "wc -l" ratio
        for file in "$text" "$random" "$zeros"; do
            totals() { "$prog" first-page "$file"; }
            file_lines() { wc -l "$file"; }
            compare "$(basename "$file")" totals file_lines
        done
        # Display lines as wide as a 200-column window.
        totals_200() { "$prog" first-page "$text" 200; }
        compare "$(basename "$text"), 200 columns" totals_200 file_lines
        for file in "$text" "$random" "$zeros"; do
            local ms=()
            for ((r = 0; r < rounds; r++)); do ms+=("$("$prog" first-page-ms "$file")"); done
            row "first page, $(basename "$file")" "$(printf '%s\n' "${ms[@]}" | median) ms" "" ""
        done
        # The first page must not grow with the file: the same bytes (NULs),
        # 64 GB of them against the size given, in turn.
        local small_ms=() large_ms=()
        for ((r = 0; r < rounds; r++)); do
            small_ms+=("$("$prog" first-page-ms "$zeros")")
            large_ms+=("$("$prog" first-page-ms "$sparse")")
        done
        local small large
        small=$(printf '%s\n' "${small_ms[@]}" | median)
        large=$(printf '%s\n' "${large_ms[@]}" | median)
        row "first page, NUL bytes: 64 GB / ${size_mb} MB" "$large ms" "$small ms" \
            "$(printf '%.2f' "$(echo "$large / $small" | bc -l)")"
    done
    local programs=("$build/shell/qob")
    [ -x "$build/shell/qob386" ] && programs+=("$build/shell/qob386")
    for prog in "${programs[@]}"; do
        echo
        row "${prog##*/}: keys while a sparse 64 GB file is indexed" median "" ""
        IFS=$'\t' read -r first pgdn esc e running writes < <("$bin/qob_bench_keys" "$prog" "$sparse" "$rounds")
        [ "$running" = running ] || { echo "the pass ended before the keys" >&2; exit 1; }
        row "start to the first page" "$first ms" "" ""
        row "PgDn to the second page" "$pgdn ms" "" ""
        row "Esc to the end (a lone Esc settles ~50 ms)" "$esc ms" "" ""
        row "E to the end" "$e ms" "" ""
        row "writes for one screen update (PgDn)" "$writes" "" ""
    done
    rm -f "$random" "$zeros" "$sparse"
}

# What each instruction set gains where the viewer uses its kernels: the
# index pass (the default rule on the text file, the UTF-8 rule on UTF-8
# text) and the search jobs on every core, as the viewer runs them with its
# choice capped at the set, and the kernels alone on one core; beside the
# peers, in the same rounds. Sets this processor cannot run are left out.
isa_figures() {
    local prog=$bin/qob_bench_kernels set utf8=$work/isa-utf8.txt
    echo "Writing a ${utf8_mb} MB UTF-8 text file for the UTF-8 rule..."
    "$bin/qob_make_utf8_text" "$utf8" "$utf8_mb"
    cat "$utf8" >/dev/null
    echo
    row "instruction sets, ${size_mb} MB, $rounds rounds" QOB peer ratio
    lines() { wc -l "$text"; }
    utf8_lines() { wc -l "$utf8"; }
    grep_exact() { grep -c -F "$marker" "$text"; }
    grep_any_case() { grep -c -i -F "$marker" "$text"; }
    local want want_utf8
    want=$("$prog" pass "$text" portable)
    want_utf8=$("$prog" index-utf8 "$utf8" portable)
    for set in portable sse2 avx2 avx512 avx512vbmi; do
        [ "$("$prog" isa "$set" 2>/dev/null)" = "$set" ] || continue
        [ "$("$prog" pass "$text" "$set")" = "$want" ] || { echo "$set: the pass counts otherwise" >&2; exit 1; }
        [ "$("$prog" pass "$utf8" utf8 "$set")" = "$want_utf8" ] ||
            { echo "$set: the UTF-8 pass counts otherwise" >&2; exit 1; }
        [ "$("$prog" search-job "$text" "$marker" -i "$set")" = "$marker_at" ] ||
            { echo "$set: the search job finds otherwise" >&2; exit 1; }
        pass_set() { "$prog" pass "$text" "$set"; }
        utf8_set() { "$prog" pass "$utf8" utf8 "$set"; }
        count_utf8_set() { "$prog" index-utf8 "$utf8" "$set"; }
        job_set() { "$prog" search-job "$text" "$marker" "$set"; }
        any_case_set() { "$prog" search-job "$text" "$marker" -i "$set"; }
        count_set() { "$prog" index "$text" "$set"; }
        find_set() { "$prog" search "$text" "$marker" "$set"; }
        compare "$set: index pass / wc -l" pass_set lines
        compare "$set: index pass, UTF-8 rule and text / wc -l" utf8_set utf8_lines
        compare "$set: exact search job / grep -c -F" job_set grep_exact
        compare "$set: any-case search job / grep -c -i -F" any_case_set grep_any_case
        compare "$set: count_breaks, one core / wc -l" count_set lines
        compare "$set: UTF-8 rule and text, one core / wc -l" count_utf8_set utf8_lines
        compare "$set: exact search, one core / grep -c -F" find_set grep_exact
    done
    rm -f "$utf8"
}

# The UTF-8 text mode's rule on text of mixed scripts: the index pass from
# start to totals on every core, beside the default rule's on the same file
# and wc -l; and the kernels alone on one core.
utf8_text() {
    local file=$work/utf8.txt
    echo "Writing a ${utf8_mb} MB UTF-8 text file (Latin, Cyrillic, CJK, kana, emoji)..."
    "$bin/qob_make_utf8_text" "$file" "$utf8_mb"
    cat "$file" >/dev/null # into the page cache
    # Every way of counting gives the same total before any is timed.
    local want
    want=$("$bin/qob_bench_kernels" index-utf8 "$file" portable)
    [ "$("$bin/qob_bench_kernels" pass "$file" utf8)" = "$want" ] || { echo "UTF-8 pass: not $want lines" >&2; exit 1; }
    [ "$("$bin/qob_bench_kernels" index-utf8 "$file")" = "$want" ] || { echo "UTF-8 kernels: not $want lines" >&2; exit 1; }
    echo
    row "UTF-8 text, ${utf8_mb} MB, $rounds rounds" QOB "wc -l" ratio
    utf8_pass() { "$bin/qob_bench_kernels" pass "$file" utf8; }
    default_pass() { "$bin/qob_bench_kernels" pass "$file"; }
    utf8_kernels() { "$bin/qob_bench_kernels" index-utf8 "$file"; }
    lines() { wc -l "$file"; }
    compare "UTF-8 rule: start to totals" utf8_pass lines
    compare "default rule: start to totals" default_pass lines
    compare "UTF-8 rule, one core ($("$bin/qob_bench_kernels" isa))" utf8_kernels lines
    # The moves on this text, where the mode draws characters and the
    # default mode bytes (on ASCII the two draw alike: the sparse file above).
    echo
    row "viewer, ${utf8_mb} MB UTF-8 text, the two modes" "UTF-8" "default" ratio
    "$bin/qob_bench_viewer" same-mode "$file" 201 |
        while IFS=$'\t' read -r op utf8_us plain_us ratio; do
            row "$op" "$utf8_us us" "$plain_us us" "$ratio"
        done
    # Script by script, and all seven in turn: a script whose characters the
    # kernels' tables leave to look-ups shows here. One file at a time.
    echo
    row "UTF-8 rule by script, ${script_mb} MB, $rounds rounds" QOB "wc -l" ratio
    local script
    for script in mixed latin greek cyrillic hebrew arabic cjk emoji; do
        "$bin/qob_make_utf8_text" "$file" "$script_mb" "$script"
        cat "$file" >/dev/null
        want=$("$bin/qob_bench_kernels" index-utf8 "$file" portable)
        [ "$("$bin/qob_bench_kernels" pass "$file" utf8)" = "$want" ] ||
            { echo "UTF-8 pass, $script: not $want lines" >&2; exit 1; }
        compare "$script: start to totals" utf8_pass lines
    done
    rm -f "$file"
}

# The UTF-8 text mode's styled rule on text as `ls --color=always -l`
# writes it (and a man page's overstrike now and then): the index pass from
# start to totals on every core beside the plain UTF-8 rule's and wc -l; the
# moves in the mode beside the default mode's.
styled_text() {
    local file=$work/styled.txt
    echo "Writing a ${utf8_mb} MB text file as ls --color writes it..."
    "$bin/qob_make_styled_text" "$file" "$utf8_mb"
    cat "$file" >/dev/null # into the page cache
    echo
    row "styled text, ${utf8_mb} MB, $rounds rounds" QOB "wc -l" ratio
    styled_pass() { "$bin/qob_bench_kernels" pass "$file" styled; }
    utf8_pass() { "$bin/qob_bench_kernels" pass "$file" utf8; }
    lines() { wc -l "$file"; }
    compare "styled rule: start to totals" styled_pass lines
    compare "UTF-8 rule: start to totals" utf8_pass lines
    echo
    row "viewer, ${utf8_mb} MB styled text, the two modes" "UTF-8" "default" ratio
    "$bin/qob_bench_viewer" same-mode "$file" 201 |
        while IFS=$'\t' read -r op utf8_us plain_us ratio; do
            row "$op" "$utf8_us us" "$plain_us us" "$ratio"
        done
    rm -f "$file"
}

# A gzip file of text opened as the program opens it (decompressed into a
# stream as it is read), from the start to the totals, against gzip -dc
# piped into wc -l; the totals checked against the plain file's first.
compressed_figures() {
    local plain=$work/gzipped.txt packed=$work/gzipped.txt.gz
    echo "Writing a ${gzip_mb} MB text file and its gzip..."
    "$bin/qob_make_text" "$plain" "$gzip_mb" "$marker" >/dev/null
    gzip -c "$plain" >"$packed"
    cat "$packed" >/dev/null # into the page cache
    local viewers=("$bin/qob_bench_viewer")
    ((also_386)) && [ -x "$bin/qob_bench_viewer_386" ] && viewers+=("$bin/qob_bench_viewer_386")
    for prog in "${viewers[@]}"; do
        [ "$("$prog" compressed "$packed")" = "$("$prog" first-page "$plain")" ] ||
            { echo "${prog##*/}: the gzip file's totals are not the text's" >&2; exit 1; }
        echo
        row "${prog##*/}: gzip of ${gzip_mb} MB text, $rounds rounds" QOB peer ratio
        totals() { "$prog" compressed "$packed"; }
        unzipped_lines() { gzip -dc "$packed" | wc -l; }
        compare "start to totals / gzip -dc | wc -l" totals unzipped_lines
    done
    rm -f "$plain" "$packed"
}

# Start to the first full screen of the real program in tmux, beside less on
# the same file. A run that tmux lost is run again (at most twice more).
screen_figures() {
    local programs=("$build/shell/qob")
    [ -x "$build/shell/qob386" ] && programs+=("$build/shell/qob386")
    for prog in "${programs[@]}"; do
        echo
        row "${prog##*/}: start to the screen in tmux, ${size_mb} MB" QOB peer ratio
        local figures="" try
        for try in 1 2 3; do
            figures=$("$bin/qob_bench_screen" "$prog" "$text" "$((rounds * 3))") && break
            figures=""
        done
        [ -n "$figures" ] || { echo "the first-screen benchmark failed" >&2; exit 1; }
        IFS=$'\t' read -r ours peer ratio totals lines totals_ratio <<<"$figures"
        row "first full screen (80x25) / less" "$ours ms" "$peer ms" "$ratio"
        row "totals on the status row / wc -l" "$totals ms" "$lines ms" "$totals_ratio"
    done
}

# Benchmarks that make their own files and print their own figures.
widgets() {
    echo
    "$bin/dirmenu_bench"
}

case "$only" in
"") make_text; kernels; isa_figures; viewer; index_figures; utf8_text; styled_text; compressed_figures; screen_figures; widgets ;;
kernels) make_text; kernels ;;
isa) make_text; isa_figures ;;
viewer) make_text; viewer ;;
index) make_text; index_figures ;;
utf8) utf8_text ;;
styled) styled_text ;;
compressed) compressed_figures ;;
screen) make_text; screen_figures ;;
widgets) widgets ;;
*) echo "unknown part: $only" >&2; exit 2 ;;
esac
