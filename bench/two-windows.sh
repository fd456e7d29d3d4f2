#!/usr/bin/env bash
# Two windows of the real program on one project under Xvfb, $1 times (default 10): prints
# "tries held kept", the tries in which the first window wrote nothing over what the second wrote,
# and those in which its Reload kept its own text as a snapshot. A try that could not be set up
# is made again, five times at most.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
home=$(mktemp -d /tmp/lp.XXXX)
cleanup() { for _ in 1 2 3 4 5 6 7 8 9 10; do rm -rf "$home" 2>/dev/null && return 0; sleep 0.3; done; return 0; }
trap cleanup EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_STATE_HOME=$home/state XDG_CACHE_HOME=$home/cache \
  XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export exe=$root/build/larkpage xclose=$root/build/cmake/xclose app=$XDG_DATA_HOME/com.cobaltreedhq.writer home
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
