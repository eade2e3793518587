#!/usr/bin/env bash
# Stands in for ssh (parallel's --ssh, $PARALLEL_SSH) in the recipe tests:
# runs `ssh [options] host [--] command...` on this machine as the host
# would, data on standard input and output, and logs the host to $SSH_HERE_LOG.
set -euo pipefail
while [ $# -gt 0 ]; do
  case $1 in
    -[bcDEeFIiJLlmOopQRSWw]) shift 2 ;;  # ssh's options that take a value
    -*) shift ;;
    *) break ;;
  esac
done
host=$1
shift
if [ "${1-}" = -- ]; then shift; fi
echo "$host" >> "$SSH_HERE_LOG"
# sshd sets SHELL to the user's login shell, joins the words of the command
# with blanks and hands the line to that shell; parallel's remote side
# runs the job with $SHELL.
SHELL=$(getent passwd "$(id -u)" | cut -d: -f7)
export SHELL=${SHELL:-/bin/sh}
exec "$SHELL" -c "$*"
