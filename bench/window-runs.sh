#!/usr/bin/env bash
# Run by bench/run.sh inside Xvfb and a D-Bus session: starts the real program five times and
# leaves in $home the start-up times, the bridge figures and the memory of the last run.
# Needs $cmake (the CMake build folder), $home and the XDG folders below it.
set -uo pipefail
result=$XDG_DATA_HOME/com.cobaltreedhq.writer/bench/result.json
descendants() { for c in $(pgrep -P "$1"); do echo "$c"; descendants "$c"; done; }
for run in 1 2 3 4 5; do
  rm -f "$result"
  "$cmake/window_bench" bench/window-bench.js > "$home/out" 2>/dev/null &
  pid=$!
  for _ in $(seq 300); do [ -s "$result" ] && break; sleep 0.1; done
  start=$(awk '/process_start_epoch_ms/ {print $2}' "$home/out")
  node -e 'const r = require(process.argv[1]); console.log((r.dcl_epoch_ms - process.argv[2]).toFixed(0))' "$result" "$start" >> "$home/startup"
  if [ $run = 5 ]; then
    cp "$result" "$home/bridge.json"
    sleep 1
    : > "$home/memory"
    for p in $pid $(descendants $pid); do
      name=$(cat /proc/$p/comm)
      case $name in window_bench) name=host ;; WebKitWebProces) name="web process" ;; WebKitNetworkPr) name="network process" ;; *) continue ;; esac
      awk -v n="$name" '/^Rss:/ {r=$2} /^Pss:/ {s=$2} END {printf "%s,%.0f,%.0f\n", n, r/1024, s/1024}' /proc/$p/smaps_rollup >> "$home/memory"
    done
  fi
  win=$(xdotool search --onlyvisible --name "^Larkpage$" | head -1)
  "$cmake/xclose" "$win"
  wait $pid || true
done
