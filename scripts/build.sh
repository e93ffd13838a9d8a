#!/usr/bin/env bash
# Set-up and build.
#   build.sh        build/: build/shell/qob and build/shell/qob386
#   build.sh san    build-san/: qob and the tests with AddressSanitizer and
#                   UndefinedBehaviorSanitizer (g++)
#   build.sh fuzz   build-fuzz/: the fuzz targets of tests/fuzz (clang, libFuzzer)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
configure() { cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "${@:2}" >/dev/null; }
case ${1:-} in
"")
    configure build
    cmake --build build
    ;;
san)
    configure build-san -DQOB_SANITIZE=ON -DQOB_BUILD_386=OFF -DCMAKE_CXX_COMPILER=g++
    cmake --build build-san
    ;;
fuzz)
    configure build-fuzz -DQOB_FUZZ=ON -DQOB_BUILD_386=OFF -DCMAKE_CXX_COMPILER=clang++
    cmake --build build-fuzz --target qob_fuzzers
    ;;
*)
    echo "usage: build.sh [san|fuzz]" >&2
    exit 2
    ;;
esac
