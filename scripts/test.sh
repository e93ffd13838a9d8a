#!/usr/bin/env bash
# Set-up, build, then every test: unit tests (native and 32-bit) and the
# end-to-end tests of qob and qob386 in tmux.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
ctest --test-dir build --output-on-failure "$@"
