#!/usr/bin/env bash
# Set-up, build, then every test, in three builds:
#   build/       unit tests (native and 32-bit), end-to-end tests of qob and
#                qob386 in tmux
#   build-san/   the same unit and end-to-end tests on qob built with
#                AddressSanitizer and UndefinedBehaviorSanitizer: any report
#                fails
#   build-fuzz/  each fuzz target for a bounded time (QOB_FUZZ_SECONDS, 25 s)
# Arguments go to each ctest run (-R NAME, -j2, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh plain san fuzz
rm -f build-fuzz/tests/fuzz/fuzz-summary.txt
failed=()
for dir in build build-san build-fuzz; do
    echo "== tests of $dir"
    ctest --test-dir "$dir" --output-on-failure "$@" || failed+=("$dir")
done
if [ -f build-fuzz/tests/fuzz/fuzz-summary.txt ]; then
    echo "== fuzz targets"
    cat build-fuzz/tests/fuzz/fuzz-summary.txt
fi
if ((${#failed[@]})); then
    echo "test.sh: tests failed in ${failed[*]}" >&2
    exit 1
fi
