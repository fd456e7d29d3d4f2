# Crash consistency, sourced inside the Xvfb session after typing.sh: the program is killed with
# SIGKILL at a random moment of a typing session across the three scenes, again and again. After
# each kill every record file must be whole JSON, the meta a project, and every word that was on
# disk before the kill still there. Sets $kills, $damaged (damaged files seen), $lost (words gone)
# and $broken (kills after which the folder held no project or the program did not come up).
checker=$(dirname "${BASH_SOURCE[0]}")/check-files.mjs
rows=(187 219 251)  # the three scenes' rows in the Binder, in window coordinates

# Words of the form k<kill>w<n>x stand in the scenes' files (never in a .tmp).
words_on_disk() { grep -oh 'k[0-9]*w[0-9]*x' "$main_dir"/docs/*.json 2>/dev/null | sort -u; }

# Types words into the scenes in turn, until killed.
typing_session() {
  local k=$1 n=0 scene
  while :; do
    scene=${rows[$((RANDOM % 3))]}
    xdotool mousemove --window "$win" 140 "$scene" click 1
    sleep 0.15
    xdotool mousemove --window "$win" 450 221 click 1 key ctrl+End
    for _ in 1 2 3; do n=$((n + 1)); xdotool type --delay 15 " k${k}w${n}x"; done
    sleep 0.$((RANDOM % 5))
  done
}

crash_cycles() {
  local count=$1 k before report
  kills=0 damaged=0 lost=0 broken=0
  fresh_project
  for k in $(seq "$count"); do
    if ! start_program; then broken=$((broken + 1)); kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; continue; fi
    typing_session "$k" &
    local typist=$!
    # A random moment from 0.3 to 3.2 s into the session.
    sleep "$((RANDOM % 3)).$((3 + RANDOM % 7))"
    before=$(words_on_disk)
    kill -9 "$pid"
    pkill -P "$typist" 2>/dev/null; kill "$typist" 2>/dev/null
    wait "$pid" "$typist" 2>/dev/null
    kills=$((kills + 1))
    # shellcheck disable=SC2086
    report=$(node "$checker" "$main_dir" $before)
    read -r d l p < <(node -e 'const r = JSON.parse(process.argv[1]); console.log(r.damaged.length, r.missing.length, r.project ? 1 : 0)' "$report")
    damaged=$((damaged + d)); lost=$((lost + l))
    [ "$p" = 1 ] || broken=$((broken + 1))
    [ "$d$l$p" = 001 ] || echo "# kill $k: $report"
  done
}
