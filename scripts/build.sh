#!/usr/bin/env bash
# Set-up and build; each argument names a build (none: the plain one).
#   build.sh [plain]  build/: build/shell/qob and build/shell/qob386
#   build.sh san      build-san/: qob and the tests with AddressSanitizer and
#                     UndefinedBehaviorSanitizer (g++)
#   build.sh fuzz     build-fuzz/: the fuzz targets of tests/fuzz (clang, libFuzzer)
# Several names build each in turn after one set-up (scripts/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
(($#)) || set -- plain
for kind in "$@"; do
    case $kind in
    plain | san | fuzz) ;;
    *)
        echo "usage: build.sh [plain|san|fuzz]..." >&2
        exit 2
        ;;
    esac
done
scripts/setup.sh
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# QOB_WERROR=ON in the environment (CI does it): warnings fail the build.
configure() {
    cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
        -DQOB_WERROR="${QOB_WERROR:-OFF}" "${@:2}" >/dev/null
}
for kind in "$@"; do
    case $kind in
    plain)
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
    esac
done
