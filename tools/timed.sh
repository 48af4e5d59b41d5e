#!/usr/bin/env bash
# Runs a command and prints how long it took: tools/timed.sh LABEL COMMAND...
label=$1
shift
start=$(date +%s)
"$@"
status=$?
echo "== $label: $(( $(date +%s) - start )) s"
exit $status
