#!/usr/bin/env bash
# Runs a command on a one-node Slurm cluster started for it on this machine, then stops
# the cluster, whatever happened.
#
#   tests/cluster/with_cluster.sh <command> [arguments...]
#
# The command runs with SLURM_CONF naming the cluster's configuration, so sbatch, squeue,
# scancel and sinfo talk to it. Everything (munge key and socket, configuration, state,
# spool, logs) lives in one temporary directory, removed afterwards. The script exits with
# the command's status, or with 77 and one line saying why when the cluster cannot be
# started here (ZORVEX_SKIP_SLURM set, not root, packages missing and not installable,
# daemons not coming up).
set -uo pipefail

source "$(dirname "$0")/../../scripts/script_options.sh"
script_options 1 "${@:1:1}"  # the rest is the command's

SKIP=77
skip() {
  echo "Slurm cluster test skipped: $*"
  exit "$SKIP"
}

[ $# -gt 0 ] || { echo "usage: $0 <command> [arguments...]" >&2; exit 2; }
[ -z "${ZORVEX_SKIP_SLURM:-}" ] || skip "ZORVEX_SKIP_SLURM is set"
[ "$(id -u)" -eq 0 ] || skip "it needs root to run munged, slurmctld and slurmd"

packages_present() {
  command -v munged >/dev/null && command -v slurmctld >/dev/null &&
    command -v slurmd >/dev/null && command -v sbatch >/dev/null
}
if ! packages_present; then
  export DEBIAN_FRONTEND=noninteractive
  { apt-get install -y --no-install-recommends slurmctld slurmd slurm-client munge ||
    { apt-get update && apt-get install -y --no-install-recommends slurmctld slurmd slurm-client munge; }; } \
    >/dev/null 2>&1
  packages_present || skip "the packages slurmctld, slurmd, slurm-client and munge are missing and could not be installed"
fi

CLUSTER_DIR=$(mktemp -d /tmp/zorvex-cluster.XXXXXX)
# munged checks every directory above its socket; mktemp makes 0700.
chmod 755 "$CLUSTER_DIR"
mkdir -p "$CLUSTER_DIR"/{munge,state,spool,log}
chmod 755 "$CLUSTER_DIR"/munge

# Every process a job starts inherits this marker, also one that a job detaches with
# setsid and that scancel therefore misses: tear-down finds them by it.
export ZORVEX_CLUSTER_DIR="$CLUSTER_DIR"

daemon_pids=()
stop_cluster() {
  local pid
  for pid in "${daemon_pids[@]}"; do kill "$pid" 2>/dev/null; done
  # Job processes still alive, found by the marker in their environment.
  for environ in /proc/[0-9]*/environ; do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    [ "$pid" = "$$" ] && continue
    grep -qzx "ZORVEX_CLUSTER_DIR=$CLUSTER_DIR" "$environ" 2>/dev/null && kill -9 "$pid" 2>/dev/null
  done
  for pid in "${daemon_pids[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
  done
  rm -rf "$CLUSTER_DIR"
}
trap stop_cluster EXIT
trap 'exit 130' INT TERM

# A port pair no other cluster on this machine uses.
port=$((20000 + RANDOM % 20000))

# The node as slurmd sees it, memory a little lower than reported.
node_line=$(slurmd -C 2>/dev/null | head -1)
cpus=$(sed -n 's/.*CPUs=\([0-9]*\).*/\1/p' <<<"$node_line")
memory=$(sed -n 's/.*RealMemory=\([0-9]*\).*/\1/p' <<<"$node_line")
[ -n "$cpus" ] || cpus=1
[ -n "$memory" ] || memory=1024
memory=$((memory * 9 / 10))

dd if=/dev/urandom of="$CLUSTER_DIR/munge/munge.key" bs=1024 count=1 2>/dev/null
chmod 400 "$CLUSTER_DIR/munge/munge.key"
socket="$CLUSTER_DIR/munge/munge.socket"

export SLURM_CONF="$CLUSTER_DIR/slurm.conf"
cat >"$SLURM_CONF" <<EOF
ClusterName=zorvex-test
SlurmctldHost=localhost(127.0.0.1)
SlurmUser=root
SlurmdUser=root
SlurmctldPort=$port
SlurmdPort=$((port + 1))
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket
StateSaveLocation=$CLUSTER_DIR/state
SlurmdSpoolDir=$CLUSTER_DIR/spool
SlurmctldPidFile=$CLUSTER_DIR/slurmctld.pid
SlurmdPidFile=$CLUSTER_DIR/slurmd.pid
SlurmctldLogFile=$CLUSTER_DIR/log/slurmctld.log
SlurmdLogFile=$CLUSTER_DIR/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
ReturnToService=2
SchedulerType=sched/builtin
SchedulerParameters=batch_sched_delay=0
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
NodeName=localhost NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=$memory State=UNKNOWN
PartitionName=debug Nodes=localhost Default=YES MaxTime=INFINITE State=UP
EOF

show_logs() {
  for log in "$CLUSTER_DIR"/log/*; do
    [ -f "$log" ] && { echo "--- $log"; tail -20 "$log"; } >&2
  done
}

# Starts a daemon in the foreground of a background job, its output in the log directory.
start_daemon() {
  local name=$1
  shift
  "$@" >"$CLUSTER_DIR/log/$name.out" 2>&1 &
  daemon_pids+=($!)
  disown $!  # stopped by process id at the end, without a job-control notice
}

start_daemon munged munged --foreground --force --key-file="$CLUSTER_DIR/munge/munge.key" --socket="$socket" \
  --pid-file="$CLUSTER_DIR/munge/munged.pid" --log-file="$CLUSTER_DIR/log/munged.log" \
  --seed-file="$CLUSTER_DIR/munge/munged.seed" --origin=127.0.0.1
for _ in $(seq 50); do [ -S "$socket" ] && break; sleep 0.1; done
[ -S "$socket" ] || { show_logs; skip "munged did not start"; }

start_daemon slurmctld slurmctld -D -i
start_daemon slurmd slurmd -D -N localhost

# Up when the node is idle.
state=""
for _ in $(seq 150); do
  state=$(sinfo -h -n localhost -o %T 2>/dev/null | head -1)
  [ "$state" = "idle" ] && break
  sleep 0.1
done
if [ "$state" != "idle" ]; then
  show_logs
  skip "the one-node cluster did not come up (node state '${state:-unknown}')"
fi

"$@"
status=$?
[ $status -eq 0 ] || show_logs
exit $status
