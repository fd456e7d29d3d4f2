# Spell checking in the real window: sourced by session.sh, which gives ok, fail and the paths.

# Red-dominant pixels (the spell checker's underline) in the page's first lines of a screenshot.
red_pixels() {
  convert "$1" -crop 640x200+324+120 +repage -fx "(r-g>0.25 && r-b>0.25 && abs(g-b)<0.1) ? 1 : 0" \
    -format "%[fx:round(mean*w*h)]" info: 2>/dev/null || echo 0
}

spelling_session() {
  local home log pid win
  home=$(mktemp -d /tmp/lp.XXXX)
  log=$home/program.log
  local data=$home/data/com.cobaltreedhq.writer/projects/main
  mkdir -p "$data/docs" "$data/snaps" "$home/run" && chmod 700 "$home/run"
  # One empty scene, selected.
  cat > "$data/project.json" <<'JSON'
{"version":1,"title":"Spelling","author":"","created":0,"nodes":{"d":{"type":"draft","title":"Manuscript","children":["s"]},"r":{"type":"research","title":"Research","children":[]},"t":{"type":"trash","title":"Trash","children":[]},"s":{"type":"text","title":"Scene","children":[]}},"top":["d","r","t"],"draftId":"d","researchId":"r","trashId":"t","ui":{"selected":"s"}}
JSON
  HOME=$home XDG_DATA_HOME=$home/data XDG_STATE_HOME=$home/state XDG_CACHE_HOME=$home/cache \
    XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run "$exe" >"$log" 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    win=$(xdotool search --onlyvisible --name '^Larkpage$' 2>/dev/null | head -1) && [ -n "$win" ] && break
    sleep 0.1
  done
  if [ -z "$win" ]; then fail "spelling: window appears"; kill $pid; return; fi
  local colours=0
  for _ in $(seq 60); do
    import -window "$win" "$home/shot.png" 2>/dev/null &&
      colours=$(convert "$home/shot.png" -format %k info: 2>/dev/null || echo 0)
    [ "${colours:-0}" -gt 100 ] && break
    sleep 0.25
  done
  sleep 1

  # At 1320 × 860 the scene's first line ("Start writing…") is at (440, 221); "wrold" lands there.
  xdotool mousemove --window "$win" 440 221 click 1
  sleep 0.3
  xdotool type --delay 40 'The wrold turns '
  sleep 1.5
  import -window "$win" "$artifacts/spelling-misspelt.png" 2>/dev/null
  local misspelt
  misspelt=$(red_pixels "$artifacts/spelling-misspelt.png")

  # The context menu on the word: its first entry is the best suggestion, taken with Return.
  xdotool mousemove --window "$win" 440 221 click 3
  sleep 1
  import -window root "$artifacts/spelling-menu.png" 2>/dev/null
  xdotool key Return
  local saved=""
  for _ in $(seq 50); do
    grep -q 'The world turns' "$data/docs/s.json" 2>/dev/null && { saved=yes; break; }
    sleep 0.1
  done
  [ -n "$saved" ] && ok "spelling: the context menu's first suggestion corrects the word, saved" \
    || fail "spelling: the suggestion did not reach the document: $(cat "$data/docs/s.json" 2>/dev/null)"

  sleep 0.5
  import -window "$win" "$artifacts/spelling-right.png" 2>/dev/null
  local right
  right=$(red_pixels "$artifacts/spelling-right.png")
  [ "$misspelt" -ge 20 ] && [ "$right" -le 2 ] \
    && ok "spelling: a misspelt word is underlined ($misspelt red pixels; $right once spelt right)" \
    || fail "spelling: $misspelt red pixels misspelt, $right spelt right"

  "$xclose" "$win"
  for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill $pid 2>/dev/null
  wait $pid 2>/dev/null
  quiet "$log" "the program in the spelling session"
  rm -rf "$home" 2>/dev/null || true
}
