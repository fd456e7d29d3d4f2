#!/usr/bin/env bash
# The real program in a real window under Xvfb, with HOME and the XDG folders in a temp dir:
# it creates the project folders, opens 1320 × 860 titled "Larkpage", draws the interface,
# closes with status 0, and fails with 101 and its message when there is no display.
# Screenshot: build/artifacts/window.png.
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
# A web process that is still exiting may yet write to its cache: try again, and never fail on it.
cleanup() { for _ in 1 2 3 4 5 6 7 8 9 10; do rm -rf "$home" 2>/dev/null && return 0; sleep 0.3; done; return 0; }
trap cleanup EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_STATE_HOME=$home/state \
  XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
app=$XDG_DATA_HOME/com.cobaltreedhq.writer

# No display at all: the start-up failure.
set +e
err=$(env -u WAYLAND_DISPLAY DISPLAY=:987 "$exe" 2>&1 >/dev/null)
status=$?
set -e
if [ "$status" = 101 ] && [[ "$err" == "error while running Larkpage: "* ]] &&
  ! grep -qE 'CRITICAL|WARNING' <<<"$err"; then
  ok "no display: status 101 and the message"
else
  fail "no display: status $status, stderr: $err"
fi

export exe xclose artifacts app home

# Xvfb with its own server number, wide enough for two windows side by side; dbus-run-session so
# no bus outlives the test. The session's own standard error (the display server's, the bus's,
# the tools') is kept beside the screenshot.
xvfb-run -a -s "-screen 0 2700x1000x24" dbus-run-session -- bash "$root/tests/window/session.sh" \
  2>"$artifacts/window-session.log"
if [ -r "$home/counts" ]; then
  read -r p f < "$home/counts"
  passed=$((passed + p)); failed=$((failed + f))
else
  fail "the window session did not finish"
fi
echo "window: $passed passed, $failed failed"
[ "$failed" = 0 ]
