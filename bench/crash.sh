#!/usr/bin/env bash
# The real program under Xvfb, killed with SIGKILL at random moments of a typing session, $1 times
# (default 200): prints "kills damaged lost broken" (damaged record files, words on disk before a
# kill that were gone after it, kills after which the folder held no project or no window came).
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
export cycles=${1:-200}
xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- bash -c '
  source tests/window/typing.sh
  source tests/window/crash.sh
  crash_cycles "$cycles"
  echo "$kills $damaged $lost $broken"
' 2>"$home/log"
grep "^# " "$home/log" >&2 || true
