#!/usr/bin/env bash
# Installs on Debian what QOB needs, when it is missing, by purpose (several
# may be given; none: programs):
#   setup.sh programs   building qob and qob386
#   setup.sh tests      what the tests add: GoogleTest, tmux and the tools
#                       the end-to-end tests use, and a way to run 32-bit
#                       programs on a kernel that cannot
#   setup.sh fuzz       clang and its runtime libraries (libFuzzer)
set -euo pipefail
(($#)) || set -- programs
packages=()
run_32_bit=false
for purpose in "$@"; do
  case $purpose in
  programs)
    packages+=(g++ cmake ninja-build pkg-config libncurses-dev g++-multilib lib32ncurses-dev)
    # The decompressors: ISA-L's gzip decoder (64-bit only; zlib stands in
    # where it is missing), zlib, zstd, xz and bzip2, for both programs.
    packages+=(libisal-dev zlib1g-dev libzstd-dev liblzma-dev libbz2-dev
               lib32z1-dev libzstd-dev:i386 liblzma-dev:i386 libbz2-dev:i386)
    ;;
  tests)
    packages+=(libgtest-dev googletest tmux file xxd less grep coreutils ccache groff-base man-db git
               util-linux gzip bzip2 xz-utils zstd)
    run_32_bit=true
    ;;
  fuzz)
    packages+=(clang libclang-rt-dev)
    ;;
  *)
    echo "usage: setup.sh [programs|tests|fuzz]..." >&2
    exit 2
    ;;
  esac
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# 32-bit libraries that have no lib32 package come from Debian's i386 architecture.
if printf '%s\n' "${packages[@]}" | grep -q ':i386$' &&
  ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
  $sudo apt-get update -qq
fi
install() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if ((${#missing[@]})); then
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
}
install "${packages[@]}"
$run_32_bit || exit 0

# qob386 and its tests are 32-bit x86 programs. Some kernels (a virtual
# machine without 32-bit support) refuse to start them; there the kernel is
# taught to start them through the processor emulator, as any 32-bit program.
probe_dir=$(mktemp -d)
trap 'rm -rf "$probe_dir"' EXIT
printf 'int main(){return 0;}\n' >"$probe_dir/p.c"
gcc -m32 "$probe_dir/p.c" -o "$probe_dir/p" 2>/dev/null || true
if [ -x "$probe_dir/p" ] && ! "$probe_dir/p" 2>/dev/null; then
  install qemu-user
  binfmt=/proc/sys/fs/binfmt_misc
  [ -e "$binfmt/register" ] || $sudo mount -t binfmt_misc binfmt_misc "$binfmt"
  if [ ! -e "$binfmt/qemu-i386" ]; then
    # ELF, 32-bit, little-endian, executable or shared object, machine 3 (i386).
    magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
    mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
    printf '%s' ":qemu-i386:M::$magic:$mask:/usr/bin/qemu-i386:F" | $sudo tee "$binfmt/register" >/dev/null
  fi
  "$probe_dir/p" || { echo "setup: 32-bit x86 programs cannot be run here" >&2; exit 1; }
fi
