#!/bin/bash
# Re-renders golden cases with the current build and makes each render the case's
# new expected.exr. Only for an intended change of a grade: see README.md.
#
#   tests/golden/bless.sh BUILD_DIR            every case
#   tests/golden/bless.sh BUILD_DIR 0034 0035  the cases whose folders start so
#
# First every case's render is held to the accuracy rule against the truth and
# the reference of its case, and each prints its worst figure; if any render
# breaks the rule, nothing is blessed. Then each case whose expected picture no
# longer keeps to the rule takes its render; the others keep their files, so
# 'git diff --stat tests/golden' lists exactly the cases whose grade changed.
set -euo pipefail
if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR [CASE...]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
shift
golden=$(cd "$(dirname "$0")" && pwd)
cmake --build "$build" --target kh_golden_truth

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

# Where the build keeps the probe twin of the module and the stock tables.
probe="$build/tests/params/KestrelHueProbe.ofx.bundle"
stocks="$build/KestrelHue.ofx.bundle/Contents/Resources"

run() {
    local mode=$1 case=${2%/}
    cmake -DRENDER="$build/kestrelhue-render" -DTRUTH="$build/tests/golden/kh_golden_truth" -DPROBE="$probe" \
          -DSTOCKS="$stocks" -DCASE="$case" -DWORK="$build/tests/golden/$(basename "$case")" -DBLESS="$mode" \
          -P "$golden/run_case.cmake"
}

refused=()
for case in "${cases[@]}"; do
    run CHECK "$case" || refused+=("$(basename "$case")")
done
if [ ${#refused[@]} -gt 0 ]; then
    echo "refused: the render of ${refused[*]} breaks the accuracy rule; nothing blessed" >&2
    exit 1
fi
for case in "${cases[@]}"; do
    run ON "$case"
done
echo "checked ${#cases[@]} case(s): review the pictures and 'git diff --stat tests/golden' before committing"
