#!/usr/bin/env bash
# The real program in a real window under Xvfb, with HOME and the XDG folders in a temp dir:
# it creates the project folders, opens 1320 × 860 titled "Larkpage", closes with status 0,
# and fails with 101 and its message when there is no display. Screenshot: build/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
exe=$root/build/larkpage
xclose=$root/build/cmake/xclose
artifacts=$root/build/artifacts
mkdir -p "$artifacts"

passed=0 failed=0
ok() { echo "ok - $1"; passed=$((passed + 1)); }
fail() { echo "FAIL - $1"; failed=$((failed + 1)); }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_STATE_HOME=$home/state \
  XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
app=$XDG_DATA_HOME/com.cobaltreedhq.writer

# No display at all: the start-up failure.
set +e
err=$(env -u WAYLAND_DISPLAY DISPLAY=:987 "$exe" 2>&1 >/dev/null)
status=$?
set -e
if [ "$status" = 101 ] && [[ "$err" == "error while running Larkpage: "* ]]; then
  ok "no display: status 101 and the message"
else
  fail "no display: status $status, stderr: $err"
fi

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

  sleep 1
  import -window "$win" "$artifacts/window.png" && ok "screenshot kept" || fail "screenshot"

  "$xclose" "$win"
  local status=0
  for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  if kill -0 $pid 2>/dev/null; then fail "closing ends the process"; kill $pid; return; fi
  wait $pid || status=$?
  [ "$status" = 0 ] && ok "closing exits with 0" || { fail "closing exited with $status"; cat "$log"; }
}
export -f window_session ok fail
export exe xclose artifacts app home

# Xvfb with its own server number; dbus-run-session so no bus outlives the test.
xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- bash -c '
  passed=0 failed=0
  window_session
  echo "$passed $failed" > "$home/counts"
' | tee "$home/out"
read -r p f < "$home/counts"
passed=$((passed + p)); failed=$((failed + f))
echo "window: $passed passed, $failed failed"
[ "$failed" = 0 ]
