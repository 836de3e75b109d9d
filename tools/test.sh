#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: a Release tree
# (out/release), the Windows x64 tree tested under wine (out/win64), then a tree
# with AddressSanitizer and UndefinedBehaviorSanitizer (out/sanitize). KH_JOBS
# sets the parallelism (default: every CPU).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs="${KH_JOBS:-$(nproc)}"

cmake -S . -B out/release -DCMAKE_BUILD_TYPE=Release
cmake --build out/release -j"$jobs"
ctest --test-dir out/release -j"$jobs" --output-on-failure

# The Windows x64 module, cross-built with MinGW-w64 and tested under wine against
# the Linux tree above; the tree also assembles the release archive.
if command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  cmake -S . -B out/win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
    -DKH_LINUX_TREE="$PWD/out/release"
  cmake --build out/win64 -j"$jobs"
  # One wine server for the whole run, up before the first test and gone after the
  # last: servers that start and leave between tests race with the programs that
  # connect to them ("wine client error: recvmsg: Connection reset by peer"). Its
  # first program starts wine's background services, which hold that program's
  # output as long as they run: a program writing nowhere, not a test.
  prefix="$PWD/out/win64/wine-prefix"
  command -v wineserver >/dev/null || { echo "tools/test.sh: no wineserver (Debian package wine)" >&2; exit 1; }
  bash tools/wine-run.sh "$prefix" cmd /c exit 0 </dev/null >/dev/null 2>&1  # makes the prefix once
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  WINEPREFIX="$prefix" wineserver -w 2>/dev/null || true
  trap 'WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true' EXIT
  WINEPREFIX="$prefix" wineserver -p </dev/null >/dev/null 2>&1
  bash tools/wine-run.sh "$prefix" cmd /c exit 0 </dev/null >/dev/null 2>&1
  # wine now and then fails to start a program at all, at once ("wine client
  # error", or no output in 0.02 s where a start takes 0.1 s). A second try tells
  # that apart from a test that fails: a failing test fails every time.
  ctest --test-dir out/win64 -j"$jobs" --output-on-failure --repeat until-pass:3
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  trap - EXIT
elif [ -n "${CI:-}" ]; then
  echo "tools/test.sh: no x86_64-w64-mingw32-g++-posix (Debian package mingw-w64): CI must test the Windows module" >&2
  exit 1
else
  echo "tools/test.sh: SKIPPED the Windows module: no x86_64-w64-mingw32-g++-posix (Debian package mingw-w64)" >&2
fi

cmake -S . -B out/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKH_SANITIZE=ON -DKH_BUILD_BENCH=OFF
cmake --build out/sanitize -j"$jobs"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --test-dir out/sanitize -j"$jobs" --output-on-failure
