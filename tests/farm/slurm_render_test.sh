#!/usr/bin/env bash
# tools/slurm-render.sh on a Slurm cluster of this machine alone
# (tools/local-cluster.sh): a 48-frame sequence with grain and dust in 6 tasks is
# the sequence one renderer makes here, bit for bit; a task cancelled while it
# renders and a frame damaged afterwards are rendered again by the same
# submission, and nothing else is.
#
#   slurm_render_test.sh RENDERER
#
# Exits 77 (skipped) where Slurm or munge is not installed, except in CI.
set -euo pipefail
render=$(realpath "$1")
repo=$(cd "$(dirname "$0")/../.." && pwd)

skip() {
  if [ -n "${CI:-}" ]; then
    echo "FAILED: $* (CI must run this test)" >&2
    exit 1
  fi
  echo "SKIPPED: $*"
  exit 77
}
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

PATH="$PATH:/usr/sbin"
for tool in munged slurmctld slurmd sbatch scancel scontrol oiiotool; do
  command -v "$tool" >/dev/null || skip "no $tool here (Debian packages slurm-wlm, munge: bash tools/install-deps.sh)"
done

work=$(mktemp -d -t kh-farm.XXXXXX)
cluster="$work/cluster"
cleanup() {
  bash "$repo/tools/local-cluster.sh" stop "$cluster" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
if ! started=$(bash "$repo/tools/local-cluster.sh" start "$cluster" 2>&1); then
  tail -n 5 "$cluster"/*.log >&2 2>/dev/null || true
  skip "the local cluster did not start: $started"
fi
eval "$started"
[ -n "${SLURM_CONF:-}" ] || fail "local-cluster.sh printed no SLURM_CONF: $started"

# A sequence of 48 source frames (links to one picture, each its own name).
# The frames are large enough that a task of 8 takes about two seconds.
mkdir "$work/seq" "$work/reference"
cd "$work/seq"
oiiotool --pattern fill:topleft=0.1,0.2,0.3:topright=0.9,0.5,0.1:bottomleft=0.2,0.8,0.4:bottomright=0.5,0.5,0.9 \
  1280x720 3 -d half -o "$work/source.exr"
for f in $(seq -f %04g 1 48); do ln "$work/source.exr" "$work/in.$f.exr"; done
grade=(--set grain=1 --set grainSize=2 --set dustAmount=0.6)
args=("$work/in.%04d.exr" "$work/seq/out.%04d.exr" --frames 1-48 "${grade[@]}")
"$render" "$work/in.%04d.exr" "$work/reference/out.%04d.exr" --frames 1-48 "${grade[@]}" 2>/dev/null

# Frames as the renderer's tasks reported them in the logs of array job $1.
count() { cat "$work/seq/kestrelhue-$1_"*.out | grep -c "\"status\":\"$2\"" || true; }
temporaries() { find "$work" -name '.*.tmp*'; }

# First submission: task 3 of 6 (frames 17-24) is cancelled while its first
# frame is being written.
bash "$repo/tools/slurm-render.sh" --tasks 6 --wait --render "$render" -- "${args[@]}" >first.txt 2>&1 &
submission=$!
for _ in $(seq 6000); do
  compgen -G '.out.0017.tmp*' >/dev/null && break
  kill -0 "$submission" 2>/dev/null || break
  sleep 0.01
done
job=$(sed -n '1s/^render job \([0-9]*\) .*/\1/p' first.txt)
[ -n "$job" ] || fail "no job submitted: $(cat first.txt)"
compgen -G '.out.0017.tmp*' >/dev/null || fail "task 3 was not seen writing frame 17: $(cat first.txt)"
scancel "${job}_3"
status=0
wait "$submission" || status=$?
[ "$status" = 1 ] || fail "the first submission ended $status, not 1: $(cat first.txt)"
grep -q '"status":"interrupted"' "kestrelhue-${job}_3.out" || fail "task 3 was not stopped mid-frame: $(cat "kestrelhue-${job}_3.out")"
[ -z "$(temporaries)" ] || fail "temporary files left: $(temporaries)"
[ ! -e out.0024.exr ] || fail "task 3 finished before it was cancelled"
grep -q "frames missing or outdated: 1[7-9]" first.txt || fail "the check did not name the missing frames: $(cat first.txt)"
missing=$((48 - $(ls out.*.exr | wc -l)))

# A damaged frame of another task, as a full disk or a copy cut short leaves it.
truncate -s 20000 out.0040.exr
if "$render" "${args[@]}" --check-existing >/dev/null 2>check.txt; then fail "the damaged frame was not found"; fi
grep -q "40" check.txt || fail "the damaged frame was not named: $(tail -n 1 check.txt)"

# The same submission again: only the cancelled task's frames and the damaged one are rendered.
bash "$repo/tools/slurm-render.sh" --tasks 6 --wait --render "$render" -- "${args[@]}" >second.txt 2>&1 ||
  fail "the second submission failed: $(cat second.txt)"
second=$(sed -n '1s/^render job \([0-9]*\) .*/\1/p' second.txt)
[ "$(count "$second" done)" = $((missing + 1)) ] || fail "rendered $(count "$second" done) frames, not $((missing + 1))"
[ "$(count "$second" skipped)" = $((48 - missing - 1)) ] || fail "skipped $(count "$second" skipped) frames"
for task in 1 2 4 6; do
  grep -q '"status":"done"' "kestrelhue-${second}_$task.out" && fail "task $task rendered again"
done
grep -q '"frame":40,.*"status":"done"' "kestrelhue-${second}_5.out" || fail "frame 40 was not rendered again"
grep -q "48 of 48 frames complete" second.txt || fail "the check did not find every frame: $(cat second.txt)"
[ -z "$(temporaries)" ] || fail "temporary files left: $(temporaries)"

for f in $(seq -f %04g 1 48); do
  cmp -s "out.$f.exr" "$work/reference/out.$f.exr" || fail "frame $f differs from the one-machine render"
done
echo "farm render on the local cluster: 48 frames bit-identical; $missing cancelled and 1 damaged frame rendered again"
