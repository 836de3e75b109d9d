#!/bin/bash
# Re-renders golden cases with the current build and makes each render the case's
# new expected.exr (a case whose pixels still match keeps its file). Only for an intended change of a grade: see README.md.
#
#   tests/golden/bless.sh BUILD_DIR            every case
#   tests/golden/bless.sh BUILD_DIR 0034 0035  the cases whose folders start so
set -euo pipefail
if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR [CASE...]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
shift
golden=$(cd "$(dirname "$0")" && pwd)
cmake --build "$build" --target kh_golden_compare
render="$build/kestrelhue-render"
compare="$build/tests/golden/kh_golden_compare"

cases=()
if [ $# -eq 0 ]; then
    cases=("$golden"/[0-9][0-9][0-9][0-9]-*/)
else
    for prefix in "$@"; do
        found=("$golden/$prefix"*/)
        [ -d "${found[0]}" ] || { echo "no case folder starts with $prefix" >&2; exit 2; }
        cases+=("${found[@]}")
    done
fi
for case in "${cases[@]}"; do
    case=${case%/}
    cmake -DRENDER="$render" -DCOMPARE="$compare" -DCASE="$case" -DWORK="$build/tests/golden/$(basename "$case")" -DBLESS=ON \
          -P "$golden/run_case.cmake"
done
echo "blessed ${#cases[@]} case(s): review the pictures and 'git diff --stat tests/golden' before committing"
