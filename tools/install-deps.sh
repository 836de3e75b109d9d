#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing KestrelHue need, and
# with --demo also the CC0 photographs and font the demo renders with. Only
# missing packages are installed; with every package present it does nothing.
# --list prints the package names instead.
set -euo pipefail
packages=(
  cmake make g++ pkg-config binutils python3
  libgtest-dev libgmock-dev libbenchmark-dev
  libopenimageio-dev openimageio-tools
  ffmpeg opencolorio-tools   # readers the baked .cube LUTs are checked with
  libxsimd-dev
  mingw-w64 wine wine64
  fonts-dejavu-core
  slurm-wlm munge   # the farm script's test runs a Slurm cluster of this machine alone
)
for arg in "$@"; do
  case "$arg" in
    --demo) packages+=(blender-data) ;;
    --list) ;;
    *) echo "usage: install-deps.sh [--demo] [--list]" >&2; exit 2 ;;
  esac
done
if [[ " $* " == *" --list "* ]]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update
"${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
