# shellcheck shell=bash
# Sourced: a Slurm cluster of one node on this machine, for the CI step and
# the tree benchmark.  munged, slurmctld and slurmd run as root in a network
# namespace of their own, on its loopback addresses only; slurm_stop ends
# them by their process ids.
#
#   slurm_start WORK   starts the daemons, their files in the folder WORK,
#                      and waits for the node to be idle; sets SLURM_CONF
#   in_namespace CMD   runs CMD in the namespace (sbatch, sinfo)
#   slurm_stop         stops the daemons, newest first, and the namespace
#   slurm_fail MSG     prints MSG and the end of every log, then exits 1

slurm_pids=()
slurm_namespace=untag-slurm-$$
slurm_work=""

slurm_fail() {
  echo "${0##*/}: $*" >&2
  local log
  for log in "$slurm_work"/*.log; do
    [ -s "$log" ] || continue
    echo "--- $log (last lines)" >&2
    tail -n 20 "$log" >&2
  done
  exit 1
}

# Only the network is the namespace's own: the daemons see the host's
# mounts (slurmd needs its cgroup file system).
in_namespace() {
  nsenter --net="/run/netns/$slurm_namespace" "$@"
}

# slurm_daemon LOG CMD...: starts CMD in the namespace, in the background,
# its output appended to LOG.  nsenter executes CMD in its own place, so
# the id that is kept is the daemon's.
slurm_daemon() {
  local log=$1
  shift
  nsenter --net="/run/netns/$slurm_namespace" "$@" >>"$log" 2>&1 &
  slurm_pids+=($!)
}

slurm_stop() {
  local pid i name
  for ((i = ${#slurm_pids[@]} - 1; i >= 0; i--)); do
    pid=${slurm_pids[i]}
    name=$(ps -o comm= -p "$pid" 2>/dev/null) || continue
    kill "$pid" 2>/dev/null || continue
    echo "stopping $name ($pid)"
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  slurm_pids=()
  ip netns delete "$slurm_namespace" 2>/dev/null || true
}

slurm_start() {
  slurm_work=$1
  local work=$1 state cpus
  ip netns add "$slurm_namespace" || slurm_fail "ip netns add failed"
  in_namespace ip link set lo up
  # A second loopback address for the node, apart from the controller's.
  in_namespace ip addr add 127.0.0.2/8 dev lo

  mkdir -p "$work/munge"
  chmod 711 "$work/munge"
  dd if=/dev/urandom of="$work/munge/munge.key" bs=1024 count=1 status=none
  chmod 400 "$work/munge/munge.key"
  # --force: the key and socket live in a temporary folder, not in munge's
  # own folders, whose owners munged would check.
  slurm_daemon "$work/munged.log" munged -F --force --num-threads=4 --socket="$work/munge/socket" \
    --key-file="$work/munge/munge.key" --pid-file="$work/munge/munged.pid" \
    --seed-file="$work/munge/seed" --log-file="$work/munged.log"
  for _ in $(seq 100); do
    [ -S "$work/munge/socket" ] && break
    sleep 0.1
  done
  [ -S "$work/munge/socket" ] || slurm_fail "munged did not start"

  cpus=$(nproc)
  mkdir -p "$work/state" "$work/spool"
  export SLURM_CONF=$work/slurm.conf
  cat >"$SLURM_CONF" <<EOF
ClusterName=untag
SlurmctldHost=$(hostname -s)(127.0.0.1)
MailProg=/bin/true
SlurmctldPort=6817
SlurmdPort=6818
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/munge/socket
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool/%n
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
MpiDefault=none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
ReturnToService=2
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SlurmctldTimeout=30
SlurmdTimeout=30
NodeName=node1 NodeAddr=127.0.0.2 NodeHostname=node1 CPUs=$cpus State=UNKNOWN
PartitionName=local Nodes=node1 Default=YES MaxTime=INFINITE State=UP
EOF
  slurm_daemon "$work/slurmctld.log" slurmctld -D -i -f "$SLURM_CONF"
  slurm_daemon "$work/slurmd.log" slurmd -D -N node1 -f "$SLURM_CONF"

  # The node is ready once the controller reports it idle.
  state=""
  for _ in $(seq 120); do
    state=$(timeout 5 nsenter --net="/run/netns/$slurm_namespace" sinfo -h -N -n node1 -o %T 2>/dev/null || true)
    [ "$state" != idle ] || break
    sleep 0.5
  done
  [ "$state" = idle ] || slurm_fail "the node is not idle after 60 s (state: ${state:-none})"
  echo "node1: idle, $cpus CPUs"
}
