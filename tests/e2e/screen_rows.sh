#!/bin/sh
# Checks a screen of the viewer (a golden screen: "$QOB_E2E_GOLDEN.NAME.txt")
# against a reference that is not the program's own output:
#   screen_rows.sh hex SCREEN FILE
#       each hex row's label and pairs are what od shows of the 16 bytes of
#       FILE at that byte number (rows without a label are blank), and the
#       status row's byte is the first row's label;
#   screen_rows.sh text SCREEN FILE FIRST
#       the text rows are FILE's lines from line FIRST on (lines shorter than
#       a row, without TABs), blank past its end, and the status row's line
#       is FIRST.
set -u
kind=$1 screen=$2 file=$3
status=$(sed -n 2p "$screen")
byte=$(printf '%s\n' "$status" | sed -n 's/.* Byte \([0-9]*\) .*/\1/p')
line=$(printf '%s\n' "$status" | sed -n 's/.* Line \([0-9N/A]*\) .*/\1/p')

fail() {
    echo "screen_rows: $screen: $*" >&2
    exit 1
}

if [ "$kind" = hex ]; then
    first=""
    n=2
    sed -n '3,$p' "$screen" | while IFS= read -r row; do
        n=$((n + 1))
        label=$(printf '%s' "$row" | cut -c2-7)
        pairs=$(printf '%s' "$row" | cut -c10-58 | tr -s ' ' | sed 's/^ //; s/ $//')
        if [ -z "$(printf '%s' "$label" | tr -d ' ')" ]; then
            [ -z "$pairs" ] || fail "row $n has bytes and no label"
            continue
        fi
        at=$((0x$label))
        if [ -z "$first" ]; then
            first=$at
            [ "$byte" = "$at" ] || fail "the status row says byte $byte, the first row is at $at"
        fi
        want=$(od -An -tx1 -v -j $((at - 1)) -N 16 "$file" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
        [ "$pairs" = "$want" ] || fail "row $n (byte $at): \"$pairs\", od shows \"$want\""
    done
    exit $?
fi

[ "$kind" = text ] || fail "unknown kind $kind"
first=$4
[ "$line" = "$first" ] || fail "the status row says line $line, not $first"
rows=$(($(wc -l <"$screen") - 2))
# Blank rows past the file's end: both sides lose them (command substitution
# drops the newlines at the end).
want=$(sed -n "${first},\$p" "$file" | head -n "$rows")
got=$(sed -n '3,$p' "$screen")
[ "$got" = "$want" ] || fail "the rows are not the file's lines from $first"
