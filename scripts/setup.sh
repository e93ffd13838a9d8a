#!/usr/bin/env bash
# Installs what building and testing QOB need on Debian, when it is missing.
set -euo pipefail
packages=(g++ cmake ninja-build pkg-config libncurses-dev g++-multilib lib32ncurses-dev
          libgtest-dev googletest tmux file xxd less grep coreutils)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
