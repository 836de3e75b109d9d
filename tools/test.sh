#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a Release tree
# (out/release), then a tree with AddressSanitizer and UndefinedBehaviorSanitizer
# (out/sanitize). KH_JOBS sets the parallelism (default: every CPU).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs="${KH_JOBS:-$(nproc)}"

cmake -S . -B out/release -DCMAKE_BUILD_TYPE=Release
cmake --build out/release -j"$jobs"
ctest --test-dir out/release -j"$jobs" --output-on-failure

cmake -S . -B out/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKH_SANITIZE=ON -DKH_BUILD_BENCH=OFF
cmake --build out/sanitize -j"$jobs"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --test-dir out/sanitize -j"$jobs" --output-on-failure
