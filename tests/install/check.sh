#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a user gets: both
# programs on bin/, their version and usage text without any terminal, and
# the manual page, which renders without a warning.
set -euo pipefail
build=$1
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL install: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
programs=(qob)
[ -x "$build/shell/qob386" ] && programs+=(qob386)
for p in "${programs[@]}"; do
    [ -x "$prefix/bin/$p" ] || fail "$p is not in bin/"
    # No controlling terminal, standard input from /dev/null, output to a pipe.
    v=$(setsid -w "$prefix/bin/$p" --version </dev/null 2>&1) || fail "$p --version failed"
    [ "$v" = "$p 1.5" ] || fail "$p --version printed '$v'"
    h=$(setsid -w "$prefix/bin/$p" --help </dev/null 2>/dev/null) || fail "$p --help failed"
    grep -q '^QOB  \[filename\] \[-s\] \[-?\]' <<<"$h" || fail "$p --help printed '$h'"
done

page=$prefix/share/man/man1/qob.1
[ -f "$page" ] || fail "no manual page in share/man/man1"
warnings=$(groff -man -ww -z "$source_dir/doc/qob.1" 2>&1)
[ -z "$warnings" ] || fail "the manual page warns: $warnings"
MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q 'qob, qob386' || fail "man -l does not show the page"
if [ -x "$build/shell/qob386" ]; then
    (cd "$prefix/share/man" && MANWIDTH=80 man -l man1/qob386.1 2>/dev/null | grep -q 'qob, qob386') ||
        fail "qob386's page does not lead to qob's"
fi
echo "ok install"
