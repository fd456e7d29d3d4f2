#!/usr/bin/env bash
# One session of the real program inside the display that run.sh made. Prints ok/FAIL lines and
# writes "passed failed" to $home/counts.
set -uo pipefail
passed=0 failed=0
ok() { echo "ok - $1"; passed=$((passed + 1)); }
fail() { echo "FAIL - $1"; failed=$((failed + 1)); }

# GLib, GTK and WebKit report misuse on standard error and carry on: such a line is a fault.
# The one exception is the accessibility bus, which the test session's bus sometimes starts too
# late for GTK or closes under it ("Failed to get atspi registered event listeners"): that says
# nothing about the program.
quiet() {
  local log=$1 what=$2 lines
  lines=$(grep -E 'CRITICAL|WARNING' "$log" | grep -vE 'a11y bus|accessibility bus|atspi registered event listeners')
  [ -z "$lines" ] && ok "$what writes no CRITICAL or WARNING line" || fail "$what writes: $lines"
}

window_session() {
  local log=$home/program.log
  "$exe" >"$log" 2>&1 &
  local pid=$!
  local win=""
  for _ in $(seq 100); do
    win=$(xdotool search --sync --onlyvisible --name '^Larkpage$' 2>/dev/null | head -1) && [ -n "$win" ] && break
    sleep 0.1
  done
  if [ -z "$win" ]; then fail "window appears"; kill $pid; return; fi
  ok "window appears"

  local geometry
  geometry=$(xwininfo -id "$win" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
  [ "$geometry" = 1320x860 ] && ok "window is 1320 × 860" || fail "window is $geometry"
  local title
  title=$(xdotool getwindowname "$win")
  [ "$title" = Larkpage ] && ok "title is Larkpage" || fail "title is $title"

  local made=""
  for _ in $(seq 100); do
    [ -d "$app/projects/main/docs" ] && [ -d "$app/projects/main/snaps" ] && { made=yes; break; }
    sleep 0.1
  done
  [ -n "$made" ] && ok "project folders created through the bridge" || fail "project folders missing under $app"

  # The web view's first paint comes a while after the folders: wait until the window shows more
  # than a plain background (the start dialog over the sample has hundreds of colours).
  local colours=0
  for _ in $(seq 60); do
    import -window "$win" "$artifacts/window.png" 2>/dev/null &&
      colours=$(convert "$artifacts/window.png" -format %k info: 2>/dev/null || echo 0)
    [ "${colours:-0}" -gt 100 ] && break
    sleep 0.25
  done
  [ "${colours:-0}" -gt 100 ] && ok "the interface is drawn in the window ($colours colours; screenshot kept)" \
    || fail "the window shows $colours colours only"
  # The typefaces swap in a moment later; keep the picture a writer sees once they have.
  sleep 2
  import -window "$win" "$artifacts/window.png" 2>/dev/null

  # A second start gives a second, independent window.
  "$exe" >"$home/second.log" 2>&1 &
  local second=$!
  local count=0
  for _ in $(seq 100); do
    count=$(xdotool search --onlyvisible --name '^Larkpage$' 2>/dev/null | wc -l)
    [ "$count" -ge 2 ] && break
    sleep 0.1
  done
  [ "$count" = 2 ] && kill -0 $second 2>/dev/null && ok "a second start opens a second window" \
    || fail "a second start: $count windows"
  local other
  other=$(xdotool search --onlyvisible --name '^Larkpage$' | grep -vx "$win" | head -1)
  [ -n "$other" ] && "$xclose" "$other"
  wait $second 2>/dev/null
  kill -0 $pid 2>/dev/null && ok "closing the second leaves the first running" || fail "the first window died with the second"

  "$xclose" "$win"
  local status=0
  for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  if kill -0 $pid 2>/dev/null; then fail "closing ends the process"; kill $pid; return; fi
  wait $pid || status=$?
  [ "$status" = 0 ] && ok "closing exits with 0" || { fail "closing exited with $status"; cat "$log"; }
  cp "$log" "$artifacts/window-program.log"
  quiet "$log" "the program"
  quiet "$home/second.log" "the second start"
}
# Closing while a save waits: the page writes what it holds before the window goes.
closing_session() {
  source "$(dirname "${BASH_SOURCE[0]}")/typing.sh"
  fresh_project
  local tries=3 kept=0 result
  for i in $(seq $tries); do
    # A try whose first keys never reached the scene (a slow start on a busy machine) is made again.
    ends_with_word close "closeword$i"; result=$?
    [ "$result" = 2 ] && { ends_with_word close "closeword${i}again"; result=$?; }
    [ "$result" = 0 ] && kept=$((kept + 1))
  done
  [ "$kept" = "$tries" ] && ok "closing 100 ms after the last key: the last word is on disk ($kept of $tries)" \
    || fail "closing 100 ms after the last key: the last word on disk in $kept of $tries"
  ends_with_word term termword && ok "SIGTERM 100 ms after the last key: the last word is on disk" \
    || fail "SIGTERM 100 ms after the last key: the last word is lost"

  # A page that cannot answer (its web process stopped) does not keep the window open.
  if start_program; then
    local web="" p
    for p in $(descendants "$pid"); do [ "$(cat /proc/$p/comm 2>/dev/null)" = WebKitWebProces ] && web=$p; done
    [ -n "$web" ] && kill -STOP "$web"
    "$xclose" "$win"
    if wait_exit "$pid" 6; then
      [ -n "$web" ] && [ "$status" = 0 ] && ok "a page that does not answer: the window still closes, status 0" \
        || fail "a page that does not answer: web process ${web:-not found}, status $status"
    else
      fail "a page that does not answer keeps the window open"; kill -9 "$pid"
    fi
    [ -n "$web" ] && kill -CONT "$web" 2>/dev/null
  else
    fail "the program comes up for the unanswered close"
  fi
}
# Two windows on one project: the one whose file the other changed does not write over it, and
# its Reload keeps what was typed in it as a snapshot.
two_windows_session() {
  source "$(dirname "${BASH_SOURCE[0]}")/two-windows.sh"
  two_windows_try || { fail "two windows: both come up and typing in the second reaches the disk"; return; }
  [ -n "$held" ] && ok "two windows: the first does not write over what the second wrote" \
    || fail "two windows: the first wrote over the second's files"
  [ -n "$kept" ] && ok "two windows: Reload keeps the first window's text as a snapshot" \
    || fail "two windows: no snapshot of the first window's text after Reload"
}

# Killed at random moments while typing: the files stay whole and nothing written is lost.
crash_session() {
  source "$(dirname "${BASH_SOURCE[0]}")/crash.sh"
  crash_cycles 5
  [ "$kills" = 5 ] && [ "$damaged$lost$broken" = 000 ] \
    && ok "5 kills while typing: every file whole, the project loads, no word on disk before a kill lost" \
    || fail "$kills kills while typing: $damaged damaged files, $lost words lost, $broken times no project"
}
descendants() { local c; for c in $(pgrep -P "$1"); do echo "$c"; descendants "$c"; done; }

window_session
source "$(dirname "$0")/load.sh"
source "$(dirname "$0")/spelling.sh"
bridge_load
quiet "$home/load.log" "the program under load"
spelling_session
closing_session
two_windows_session
crash_session
echo "$passed $failed" > "$home/counts"
