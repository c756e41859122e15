#!/usr/bin/env bash
# Installs every Debian package the project builds, tests, fuzzes and runs with.
# Safe to run any number of times: apt-get skips what is already there.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config git
  # toolkit, GL, compression, video, sound
  libwxgtk3.2-dev libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri mesa-utils
  zlib1g-dev libmpeg2-4-dev libsdl2-dev libsndfile1-dev libxrandr-dev libx11-dev
  # scripts: the Small compiler
  libembryo-bin
  # tests, benchmarks, fuzzing
  googletest libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev python3
  # the style check
  clang-format
  # a display for GUI tests and for running without one, and driving it as a user
  xvfb xauth xdotool imagemagick x11-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: every package is already installed"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
