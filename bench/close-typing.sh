#!/usr/bin/env bash
# The real program under Xvfb, closed (WM_DELETE_WINDOW) 100 ms after the last key, $1 times
# (default 20): prints "tries lost", the tries whose last word was not on disk after the exit.
set -uo pipefail
cd "$(dirname "$0")/.."
source bench/program-home.sh
export count=${1:-20}
xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- bash -c '
  source tests/window/typing.sh
  fresh_project
  # A try that could not be set up (the first start of a fresh profile is slow) is not counted.
  lost=0 tries=0
  for i in $(seq $((count + 5))); do
    [ "$tries" = "$count" ] && break
    ends_with_word close "lastword$i" >&2
    case $? in
      0) tries=$((tries + 1)) ;;
      1) tries=$((tries + 1)); lost=$((lost + 1)); echo "# try $i lost: $(doc_text s1 | tail -c 120)" >&2 ;;
    esac
  done
  echo "$tries $lost"
' 2>"$home/log"; grep '^# ' "$home/log" >&2 || true
