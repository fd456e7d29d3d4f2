# Helpers for the real program with a project of three scenes, sourced inside the Xvfb session:
# start it, type into the open scene with real key events, read what reached the disk.
# Needs $exe, $xclose, $app and $home; sets $pid and $win.
fixture=$(dirname "${BASH_SOURCE[0]}")/fixture
main_dir=$app/projects/main

# A fresh project folder holding the fixture (the first scene is selected).
fresh_project() {
  rm -rf "$main_dir"
  mkdir -p "$main_dir/docs" "$main_dir/snaps"
  cp "$fixture/project.json" "$main_dir/project.json"
}

# Starts the program and waits until its window (not one of $other_windows) shows the
# interface; fails after 15 s.
start_program() {
  "$exe" >>"$home/program.log" 2>&1 &
  pid=$!
  win=""
  local colours=0
  for _ in $(seq 150); do
    [ -z "$win" ] && win=$(xdotool search --onlyvisible --name '^Larkpage$' 2>/dev/null |
      grep -vxF -e "${other_windows:-none}" | head -1)
    if [ -n "$win" ]; then
      colours=$(import -window "$win" png:- 2>/dev/null | convert - -format %k info: 2>/dev/null || echo 0)
      [ "${colours:-0}" -gt 100 ] && return 0
    fi
    sleep 0.1
  done
  return 1
}

# Waits up to $2 seconds (default 10) for the process to end; its status in $status.
wait_exit() {
  local tenths=$(( ${2:-10} * 10 ))
  status=""
  for _ in $(seq "$tenths"); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$1" 2>/dev/null && return 1
  status=0
  wait "$1" || status=$?
  return 0
}

# The stored text of a scene.
doc_text() { cat "$main_dir/docs/$1.json" 2>/dev/null; }

# Waits up to 3 s for a word to be in a scene's file.
on_disk_soon() {
  for _ in $(seq 30); do doc_text "$2" | grep -q -- "$1" && return 0; sleep 0.1; done
  return 1
}

# Clicks into the text of the open scene (its first line, below the title) and puts the caret at
# the end; the first word typed waits for the normal save, which proves the keys arrive.
focus_text() {
  xdotool mousemove --window "$win" 450 221 click 1
  sleep 0.2
  xdotool key ctrl+End
  xdotool type --delay 20 " $1"
  on_disk_soon "$1" s1
}

# One try: type a last word, fast, and end the program 100 ms after its last key, by $1 (close or
# term). Status 0 when the whole word is in the scene's file after the exit, 1 when it is not,
# 2 when the try could not be set up (no window, or the first keys never reached the scene).
ends_with_word() {
  local how=$1 word=$2
  start_program || { echo "# the program did not come up"; kill "$pid" 2>/dev/null; return 2; }
  focus_text "first-$word" || { echo "# typing did not reach the scene"; "$xclose" "$win"; wait_exit "$pid"; return 2; }
  # Typed faster than the page takes keys in, some are still on their way when the close comes.
  word=${word}abcdefghijklmnopqrstuvwxyz
  xdotool type --delay 10 " $word"
  sleep 0.1
  if [ "$how" = close ]; then "$xclose" "$win"; else kill -TERM "$pid"; fi
  wait_exit "$pid" || { echo "# still running after 10 s"; kill -9 "$pid"; return 1; }
  [ "$status" = 0 ] || { echo "# exit status $status"; return 1; }
  doc_text s1 | grep -q -- " $word<"
}
