# Two windows on one project, sourced inside the Xvfb session after typing.sh (the display must
# be wide enough for two windows side by side). `two_windows_try` types in the second window,
# then in the first, and presses the first's Reload: it sets $held (the first wrote nothing over
# the second's files) and $kept (Reload kept the first's text as a snapshot), and returns 2 when
# the windows could not be set up (one did not come up, or typing in the second never reached the disk).
two_windows_try() {
  held="" kept=""
  fresh_project
  start_program || return 2
  local first=$pid first_win=$win
  other_windows=$first_win start_program || { kill "$first"; wait "$first" 2>/dev/null; return 2; }
  local second=$pid second_win=$win
  # Side by side, so that each gets the pointer's clicks and keys.
  xdotool windowmove "$second_win" 1360 0
  sleep 0.3
  # With no window manager the keys go to the window that last took the input focus.
  xdotool windowfocus "$second_win"
  local ready=""
  if focus_text "theirs"; then
    ready=yes
    local theirs
    theirs=$(cat "$main_dir/project.json" "$main_dir/docs/s1.json")
    win=$first_win
    xdotool windowfocus "$win"
    xdotool mousemove --window "$win" 450 221 click 1
    sleep 0.2
    xdotool key ctrl+End
    xdotool type --delay 20 " mine"
    sleep 2.5
    [ -n "${artifacts:-}" ] && import -window "$first_win" "$artifacts/window-changed-elsewhere.png" 2>/dev/null
    [ "$(cat "$main_dir/project.json" "$main_dir/docs/s1.json")" = "$theirs" ] && held=yes
    # The banner's Reload, at its right end.
    xdotool mousemove --window "$win" 1262 77 click 1
    for _ in $(seq 30); do
      grep -q 'Before reloading.*mine' "$main_dir/snaps/s1.json" 2>/dev/null && { kept=yes; break; }
      sleep 0.1
    done
  fi
  "$xclose" "$first_win"; "$xclose" "$second_win"
  wait_exit "$first"; wait_exit "$second"
  [ -n "$ready" ] || return 2
}
