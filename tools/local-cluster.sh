#!/usr/bin/env bash
# A Slurm cluster of this machine alone, for the farm tests and for trying
# tools/slurm-render.sh without a farm (Debian packages slurm-wlm and munge).
#
#   local-cluster.sh start DIR   writes DIR/slurm.conf (a controller and one node
#                                with this machine's CPUs, on free ports of their
#                                own, all state and logs in DIR), starts munged,
#                                slurmctld and slurmd, waits until the node is idle
#                                and prints: export SLURM_CONF=DIR/slurm.conf
#   local-cluster.sh stop DIR    cancels the cluster's jobs and stops the daemons
#                                that start wrote down, by their process ids
#
# The daemons run as the user who starts them; jobs then run as that user too.
set -euo pipefail

usage() {
  echo "usage: local-cluster.sh start|stop DIR" >&2
  exit 2
}
[ $# -eq 2 ] || usage
action=$1
case "$action" in start | stop) ;; *) usage ;; esac
mkdir -p "$2"
dir=$(cd "$2" && pwd)
conf="$dir/slurm.conf"

# Whether process $1 is still the daemon $2 that was started (process ids are reused).
is_daemon() {
  [ -n "$1" ] && [ "$(cat "/proc/$1/comm" 2>/dev/null)" = "$2" ]
}

stop_daemon() {
  local name=$1 file="$dir/$1.pid" pid
  [ -s "$file" ] || return 0
  pid=$(cat "$file")
  if is_daemon "$pid" "$name"; then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 100); do
      is_daemon "$pid" "$name" || break
      sleep 0.1
    done
    if is_daemon "$pid" "$name"; then kill -KILL "$pid" 2>/dev/null || true; fi
  fi
  rm -f "$file"
}

stop_cluster() {
  if [ -f "$conf" ] && [ -s "$dir/slurmctld.pid" ] && command -v scancel >/dev/null; then
    # Jobs first, so that no job step outlives the daemon that started it.
    SLURM_CONF="$conf" scancel --user="$(id -un)" 2>/dev/null || true
    for _ in $(seq 150); do
      [ -z "$(SLURM_CONF="$conf" squeue -h -t running,completing,pending -o %i 2>/dev/null)" ] && break
      sleep 0.2
    done
  fi
  stop_daemon slurmd
  stop_daemon slurmctld
  stop_daemon munged
  if [ -s "$dir/munge-dir" ]; then rm -rf "$(cat "$dir/munge-dir")"; fi
  rm -f "$dir/munge-dir"
}

if [ "$action" = stop ]; then
  stop_cluster
  exit 0
fi

for tool in munged slurmctld slurmd sinfo sbatch; do
  command -v "$tool" >/dev/null || PATH="$PATH:/usr/sbin"
  command -v "$tool" >/dev/null || {
    echo "local-cluster.sh: no $tool (Debian packages slurm-wlm and munge; tools/install-deps.sh installs them)" >&2
    exit 1
  }
done
if [ -s "$dir/slurmctld.pid" ] && is_daemon "$(cat "$dir/slurmctld.pid")" slurmctld; then
  echo "local-cluster.sh: a cluster is already running in $dir (stop it first)" >&2
  exit 1
fi
trap 'stop_cluster' ERR

# A Unix socket's path holds at most 107 bytes: a long DIR keeps munge's socket
# in a short folder of its own.
munge_dir="$dir"
if [ ${#dir} -gt 80 ]; then
  munge_dir=$(mktemp -d -t kh-munge.XXXXXX)
  echo "$munge_dir" >"$dir/munge-dir"
fi
socket="$munge_dir/munge.socket"
mkdir -p "$dir/state" "$dir/spool"
rm -f "$dir/munge.key"
head -c 1024 /dev/urandom >"$dir/munge.key"
chmod 400 "$dir/munge.key"

# Free ports, asked of the system: several clusters (parallel test runs) never meet.
read -r ctld_port slurmd_port < <(python3 -c '
import socket
s = [socket.socket() for _ in range(2)]
for x in s: x.bind(("127.0.0.1", 0))
print(*[x.getsockname()[1] for x in s])')

user=$(id -un)
host=$(hostname -s)
cpus=$(nproc)
cat >"$conf" <<EOF
# Written by tools/local-cluster.sh: one machine, everything under $dir.
ClusterName=kestrelhue
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=$user
SlurmdUser=$user
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
# No cgroups: a container or a test machine may not let us have them.
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
ReturnToService=2
KillWait=30
NodeName=$host NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=local Nodes=$host Default=YES MaxTime=INFINITE State=UP
EOF

# munged refuses a key or socket folder others may write to; --force lets it
# run as root, as CI does.
munged --socket="$socket" --key-file="$dir/munge.key" --pid-file="$dir/munged.pid" \
  --log-file="$dir/munged.log" --seed-file="$dir/munged.seed" --force
slurmctld -f "$conf"
slurmd -f "$conf" -N "$host"

export SLURM_CONF="$conf"
for _ in $(seq 300); do
  state=$(sinfo -h -N -o %T 2>/dev/null || true)
  [ "$state" = idle ] && break
  sleep 0.2
done
if [ "$state" != idle ]; then
  echo "local-cluster.sh: the node did not come up (state \"$state\"); see $dir/slurmctld.log and $dir/slurmd.log" >&2
  stop_cluster
  exit 1
fi
trap - ERR
echo "export SLURM_CONF=$conf"
