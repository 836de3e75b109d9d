#!/usr/bin/env bash
# Builds the bundle and shows what a host sees when it loads it: the plug-in's record,
# description, clips and parameters, through the test host and the OpenFX interface.
# KH_JOBS sets the parallelism (default: every CPU).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${KH_JOBS:-$(nproc)}"
cmake -S . -B out/release -DCMAKE_BUILD_TYPE=Release
cmake --build out/release -j"$jobs" --target KestrelHue kh_stocks kh-describe
out/release/host/kh-describe out/release/KestrelHue.ofx.bundle
