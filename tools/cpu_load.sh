#!/usr/bin/env bash
# Keeps the CPU busy for the loaded test run: WORKERS busy-looping processes (default four for
# every core this process may run on) for at most SECONDS seconds (default 7200). It ends by
# itself at the deadline, on SIGTERM or SIGHUP, and within a second or so of this script or the
# process that started it going, however they go: no busy process outlives the run.
#   tools/cpu_load.sh [WORKERS] [SECONDS]
set -u
workers=${1:-$(( 4 * $(nproc) ))}
seconds=${2:-7200}
end=$(( EPOCHSECONDS + seconds ))
parent=$$
grandparent=$PPID

# The run that wanted the load is still there: this script is still the worker's parent, and the
# script's own parent is still the one that started it (a killed process's children are handed on).
still_wanted() {
  local stat
  read -r stat </proc/$BASHPID/stat || return 1
  set -- ${stat##*) }
  [ "$2" = "$parent" ] || return 1
  read -r stat </proc/$parent/stat || return 1
  set -- ${stat##*) }
  [ "$2" = "$grandparent" ]
}

spin() {
  while [ "$EPOCHSECONDS" -lt "$end" ] && still_wanted; do
    for (( i = 0; i < 20000; i++ )); do :; done
  done
}

pids=()
stop() {
  trap - EXIT INT TERM HUP
  [ ${#pids[@]} -eq 0 ] || kill "${pids[@]}" 2>/dev/null
  exit 0
}
trap stop EXIT INT TERM HUP

for (( w = 0; w < workers; w++ )); do
  spin &
  pids+=($!)
done
echo "cpu load: $workers busy processes on $(nproc) cores for at most $seconds s"
wait
