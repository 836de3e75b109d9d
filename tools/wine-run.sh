#!/usr/bin/env bash
# Runs a Windows program under wine, headless and quiet, in the given prefix:
#   wine-run.sh PREFIX PROGRAM.exe [ARGUMENTS...]
# The prefix is made on first use; concurrent first users wait for the one set-up.
set -euo pipefail
prefix="$1"
shift
export WINEPREFIX="$prefix" WINEDEBUG=-all
# No Mono or Gecko: their installers would ask for a download.
export WINEDLLOVERRIDES="mscoree=;mshtml="
unset DISPLAY WAYLAND_DISPLAY
# The mark is left once the set-up has finished: the prefix's own files appear
# while it runs.
ready="$prefix/kestrelhue-ready"
if [ ! -f "$ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$ready" ]; then
      wineboot --init </dev/null >/dev/null 2>&1
      wineserver --wait
      touch "$ready"
    fi
  ) 9>"$prefix.lock"
fi
# Start the prefix's server here, away from the program's output: a server that the
# program started would keep its standard output and error open, and whoever reads
# them (ctest) would wait for the server to exit. The first program of a new server
# also starts wine's background services, which keep that program's output open as
# long as they run, so a program writing nowhere goes first. One already running
# (exit status 2) stays as it is.
if wineserver </dev/null >/dev/null 2>&1; then
  wine cmd /c exit 0 </dev/null >/dev/null 2>&1 || true
fi
exec wine "$@"
