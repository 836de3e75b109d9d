#!/usr/bin/env bash
# Compares built bundles through bench/kh_frame_bench, fairly: each bundle is
# copied to several fresh folders, and the copies run one after another,
# alternating between the bundles. One module runs at speeds as much as a third
# apart from one copy of its file to another (where the file's pages lie in
# memory seems to decide which hot parts of the chain's code meet in the
# caches), so a single copy each says as much about that as about the change.
#
#   tools/bench-compare.sh [-n COPIES] [-f FILTER] [-b BENCH] NAME=TREE_OR_BUNDLE...
#
# TREE_OR_BUNDLE is a build tree holding KestrelHue.ofx.bundle, or the bundle
# itself. Prints each copy's summary rows, then per bundle and case the least,
# median and largest Mpix/s and the range of the ratio to the copy.
set -euo pipefail
cd "$(dirname "$0")/.."

copies=5
filter='(typical|everything)/cpus:1/'
bench=out/release/bench/kh_frame_bench
while getopts "n:f:b:" option; do
  case "$option" in
    n) copies="$OPTARG" ;;
    f) filter="$OPTARG" ;;
    b) bench="$OPTARG" ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "usage: $0 [-n COPIES] [-f FILTER] [-b BENCH] NAME=TREE_OR_BUNDLE..." >&2; exit 2; }
[ -x "$bench" ] || { echo "$0: no benchmark at $bench (build the Release tree first)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
names=()
for pair in "$@"; do
  name="${pair%%=*}"
  source="${pair#*=}"
  [ -d "$source/KestrelHue.ofx.bundle" ] && source="$source/KestrelHue.ofx.bundle"
  [ -d "$source/Contents" ] || { echo "$0: $source is not a built bundle" >&2; exit 1; }
  names+=("$name")
  for ((i = 1; i <= copies; ++i)); do
    mkdir -p "$work/$name/$i"
    cp -r "$source" "$work/$name/$i/KestrelHue.ofx.bundle"
  done
done

results="$work/results"
for ((i = 1; i <= copies; ++i)); do
  for name in "${names[@]}"; do
    # The summary's rows: setting, cpus, Mpix/s, ratio to the copy.
    KH_BENCH_BUNDLE="$work/$name/$i/KestrelHue.ofx.bundle" "$bench" --benchmark_filter="$filter" 2>/dev/null |
      sed -n '/^setting/,$p' | tail -n +2 | while read -r setting cpus rate ratio _; do
        echo "$name $i $setting $cpus $rate $ratio" | tee -a "$results"
      done
  done
done

echo
printf '%-10s %-12s %5s %10s %10s %10s  %s\n' bundle setting cpus least median largest "vs copy"
sort -k1,1 -k3,3 -k4,4n -k5,5g "$results" | awk '
  function flush() {
    if (n == 0) return
    median = n % 2 ? r[(n + 1) / 2] : (r[n / 2] + r[n / 2 + 1]) / 2
    printf "%-10s %-12s %5s %10.1f %10.1f %10.1f  %s\n", b, s, c, r[1], median, r[n], (lo == "" ? "-" : lo "-" hi)
  }
  { key = $1 " " $3 " " $4
    if (key != last) { flush(); n = 0; lo = ""; hi = ""; last = key; b = $1; s = $3; c = $4 }
    r[++n] = $5
    if ($6 != "-" && $6 != "1") { if (lo == "" || $6 < lo) lo = $6; if (hi == "" || $6 > hi) hi = $6 }
  }
  END { flush() }'
