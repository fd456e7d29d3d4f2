#!/usr/bin/env bash
# Two windows of the real program on one project under Xvfb, $1 times (default 10): prints
# "tries held kept", the tries in which the first window wrote nothing over what the second wrote,
# and those in which its Reload kept its own text as a snapshot. A try that could not be set up
# is made again, five times at most.
set -uo pipefail
cd "$(dirname "$0")/.."
source bench/program-home.sh
export count=${1:-10}
xvfb-run -a -s "-screen 0 2700x1000x24" dbus-run-session -- bash -c '
  source tests/window/typing.sh
  source tests/window/two-windows.sh
  tries=0 held_count=0 kept_count=0
  for _ in $(seq $((count + 5))); do
    [ "$tries" = "$count" ] && break
    two_windows_try || continue
    tries=$((tries + 1))
    [ -n "$held" ] && held_count=$((held_count + 1))
    [ -n "$kept" ] && kept_count=$((kept_count + 1))
  done
  echo "$tries $held_count $kept_count"
' 2>"$home/log"
grep "^# " "$home/log" >&2 || true
