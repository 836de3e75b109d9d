#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing KestrelHue need.
set -euo pipefail
packages=(
  cmake make g++ pkg-config binutils python3
  libgtest-dev libgmock-dev libbenchmark-dev
  libopenimageio-dev openimageio-tools zlib1g-dev libpng-dev
  fonts-dejavu-core
)
as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update
"${as_root[@]}" apt-get install -y --no-install-recommends "${packages[@]}"
