#!/usr/bin/env bash
# Renders a sequence on a Slurm farm: one array job whose N tasks each render
# their slice of --frames (skipping frames already there), then a job that
# starts when every task has ended, checks the whole sequence and prints a
# summary. Running the same command again renders only what is missing.
#
#   slurm-render.sh [--tasks N] [--cpus C] [--partition P] [--wait] [--render PATH] -- ARGS...
#
# ARGS are kestrelhue-render's, --frames included. PATH is the renderer (by default
# out/release's); it, the bundle beside it, the pictures and this folder, where
# the jobs' logs go, must be on a path every node sees. --cpus gives each task C
# CPUs, which the renderer then uses. With --wait the script returns when the
# check has ended, with its status: 0 every frame is there, 1 some are missing.
# sbatch's own environment variables (SBATCH_TIMELIMIT, SBATCH_ACCOUNT,
# SBATCH_QOS, ...) apply to both jobs.
set -euo pipefail

usage() {
  echo "usage: slurm-render.sh [--tasks N] [--cpus C] [--partition P] [--wait] [--render PATH] -- ARGS..." >&2
  exit 2
}
whole() { [[ "$1" =~ ^[1-9][0-9]{0,5}$ ]]; }

tasks=10
cpus=1
partition=()
wait=0
render="$(cd "$(dirname "$0")/.." && pwd)/out/release/kestrelhue-render"
while [ $# -gt 0 ]; do
  case "$1" in
    --tasks) [ $# -ge 2 ] && whole "$2" || usage; tasks=$2; shift 2 ;;
    --cpus) [ $# -ge 2 ] && whole "$2" || usage; cpus=$2; shift 2 ;;
    --partition) [ $# -ge 2 ] || usage; partition=(--partition "$2"); shift 2 ;;
    --wait) wait=1; shift ;;
    --render) [ $# -ge 2 ] || usage; render=$2; shift 2 ;;
    --) shift; break ;;
    *) usage ;;
  esac
done
[ $# -gt 0 ] || usage
args=("$@")
[ -x "$render" ] || { echo "slurm-render.sh: no renderer at $render (build out/release, or give --render)" >&2; exit 2; }
render=$(realpath "$render")
for tool in sbatch scontrol; do
  command -v "$tool" >/dev/null || { echo "slurm-render.sh: no $tool: this machine is no Slurm submit host" >&2; exit 2; }
done

# The command line is checked here, before a job is queued: the last of a
# billion slices of any range is empty, so this reads and writes nothing.
complaint=$("$render" "${args[@]}" --chunk 1000000000/1000000000 --check-existing 2>&1 >/dev/null) || {
  status=$?
  echo "$complaint" >&2
  exit "$status"
}

# Each job's command line, read by bash on the node.
job="$(printf '%q' "$render") --threads \"\$SLURM_CPUS_PER_TASK\" $(printf '%q ' "${args[@]}")"
logs=$(pwd)

# Each task: its slice, frames already there left alone, a JSON line a frame in
# its log. The renderer replaces the shell, so Slurm's SIGTERM reaches it
# directly and a cancelled task leaves no temporary file.
array=$(sbatch --parsable --job-name=kestrelhue-render --array="1-$tasks" --cpus-per-task="$cpus" \
  "${partition[@]}" --output="$logs/kestrelhue-%A_%a.out" <<EOF
#!/bin/bash
exec $job--chunk "\$SLURM_ARRAY_TASK_ID/$tasks" --skip-existing --progress json
EOF
)
array=${array%%;*}

# The check starts when every task has ended, however it ended: it counts what
# the tasks did from their logs, then judges every frame.
check=$(sbatch --parsable --job-name=kestrelhue-check --dependency="afterany:$array" --kill-on-invalid-dep=yes \
  --cpus-per-task="$cpus" "${partition[@]}" --output="$logs/kestrelhue-%j-check.out" <<EOF
#!/bin/bash
cd $(printf '%q' "$logs")
count() { cat kestrelhue-${array}_*.out 2>/dev/null | grep -c "\"status\":\"\$1\"" || true; }
echo "render job $array ($tasks tasks): \$(count done) frames rendered, \$(count skipped) skipped, \$(count failed) failed, \$(count interrupted) interrupted"
exec $job--check-existing --progress json
EOF
)
check=${check%%;*}
echo "render job $array ($tasks tasks), check job $check; logs: $logs/kestrelhue-${array}_*.out, $logs/kestrelhue-$check-check.out"
[ "$wait" = 1 ] || exit 0

# Waited for here, not with sbatch --wait, whose polls grow to half a minute apart.
pause=0.25
while :; do
  info=$(scontrol -o show job "$check" 2>&1 || true)
  state=$(sed -n 's/.*JobState=\([A-Z_]*\).*/\1/p' <<<"$info")
  if [ -z "$state" ] && [[ "$info" == *"Invalid job id"* ]]; then
    echo "slurm-render.sh: the controller no longer knows check job $check; its log tells: $logs/kestrelhue-$check-check.out" >&2
    exit 1
  fi
  case "$state" in
    PENDING | RUNNING | CONFIGURING | COMPLETING | SUSPENDED | REQUEUED | REQUEUE_HOLD | REQUEUE_FED | RESIZING | SIGNALING | STAGE_OUT | "") ;;
    *) break ;;
  esac
  sleep "$pause"
  pause=$(awk -v p="$pause" 'BEGIN { p *= 2; print (p > 2 ? 2 : p) }')
done
# What the check found: every frame not complete, and the totals.
grep -v '"status":"complete"' "$logs/kestrelhue-$check-check.out" || true
code=$(sed -n 's/.*ExitCode=\([0-9]*\):\([0-9]*\).*/\1/p' <<<"$info")
if [ "$state" != COMPLETED ] && [ "${code:-0}" = 0 ]; then
  echo "slurm-render.sh: the check job ended $state" >&2
  exit 1
fi
exit "${code:-1}"
