#!/bin/sh
# Sends the window program a termination request once it handles one: the
# program catches SIGTERM only after its windows are open, just before its
# event loop runs, so a request sent earlier would kill it instead of
# closing its frame. Usage: term_when_ready.sh PID
set -eu
pid=$1
i=0
while [ $i -lt 1200 ]; do
  mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$pid/status" 2>/dev/null || true)
  [ -n "$mask" ] || exit 1                      # the program has ended already
  if [ $(( 0x$mask & 0x4000 )) -ne 0 ]; then   # bit 14: SIGTERM (15) caught
    kill -TERM "$pid"
    exit 0
  fi
  sleep 0.05
  i=$((i + 1))
done
echo "term_when_ready: $pid never caught SIGTERM" >&2
kill -KILL "$pid"
exit 1
