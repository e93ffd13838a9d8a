#!/usr/bin/env bash
# Set-up and build; each argument names a build (none: the plain one).
#   build.sh programs  build/: build/shell/qob and build/shell/qob386 alone,
#                      with only what they need installed (scripts/qob.sh)
#   build.sh [plain]   build/: the programs, the unit and end-to-end tests,
#                      the benchmarks
#   build.sh san       build-san/: qob and the tests with AddressSanitizer and
#                      UndefinedBehaviorSanitizer (g++)
#   build.sh fuzz      build-fuzz/: the fuzz targets of tests/fuzz (clang, libFuzzer)
# Several names build each in turn after one set-up (scripts/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
(($#)) || set -- plain
purposes=(programs)
for kind in "$@"; do
    case $kind in
    programs) ;;
    plain | san) purposes+=(tests) ;;
    fuzz) purposes+=(fuzz) ;;
    *)
        echo "usage: build.sh [programs|plain|san|fuzz]..." >&2
        exit 2
        ;;
    esac
done
scripts/setup.sh $(printf '%s\n' "${purposes[@]}" | sort -u)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# QOB_WERROR=ON in the environment (CI does it): warnings fail the build.
configure() {
    cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
        -DQOB_WERROR="${QOB_WERROR:-OFF}" "${@:2}" >/dev/null
}
for kind in "$@"; do
    case $kind in
    programs)
        # A build/ the tests were configured in keeps them (its next plain
        # build needs no new configuration); a new one leaves them out, so
        # that GoogleTest need not be there.
        tests=()
        [ -f build/CMakeCache.txt ] || tests=(-DQOB_BUILD_TESTS=OFF)
        configure build "${tests[@]}"
        targets=(qob)
        grep -q '^QOB_BUILD_386:BOOL=ON' build/CMakeCache.txt && targets+=(qob386)
        cmake --build build --target "${targets[@]}"
        ;;
    plain)
        configure build -DQOB_BUILD_TESTS=ON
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
    esac
done
