#!/usr/bin/env bash
# Installs every Debian package Bridgehead needs to build, run and test.
# Idempotent and non-interactive: it only calls apt-get when something is missing.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config git
  # the format check of tools/run-tests
  clang-format
  # engine libraries
  libbullet-dev librecast-dev libsqlite3-dev libsdl2-dev libimgui-dev
  nlohmann-json3-dev libstb-dev libtinyobjloader-dev libgl-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # windowed tests on machines without a display; the HUD's font
  xvfb xauth libgl1-mesa-dri fonts-dejavu-core
  # sanitizer runtime and fuzzing; the static analysis (tools/run-tidy)
  clang libclang-rt-14-dev clang-tidy
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "install-deps: installing ${missing[*]}" >&2
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
