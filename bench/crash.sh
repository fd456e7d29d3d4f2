#!/usr/bin/env bash
# The real program under Xvfb, killed with SIGKILL at random moments of a typing session, $1 times
# (default 200): prints "kills damaged lost broken" (damaged record files, words on disk before a
# kill that were gone after it, kills after which the folder held no project or no window came).
set -uo pipefail
cd "$(dirname "$0")/.."
source bench/program-home.sh
export cycles=${1:-200}
xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- bash -c '
  source tests/window/typing.sh
  source tests/window/crash.sh
  crash_cycles "$cycles"
  echo "$kills $damaged $lost $broken"
' 2>"$home/log"
grep "^# " "$home/log" >&2 || true
