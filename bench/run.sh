#!/usr/bin/env bash
# make bench: every figure with its budget and whether it holds. Exits non-zero on a miss.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
cmake=$root/build/cmake
misses=0

# figure NAME VALUE BUDGET UNIT [le|info]
figure() {
  local name=$1 value=$2 budget=$3 unit=$4 mode=${5:-le} verdict
  if [ -z "$value" ] || [ "$value" = - ]; then verdict="NOT MEASURED"; misses=$((misses + 1))
  elif [ "$mode" = info ]; then verdict="(measured)"
  elif awk -v v="$value" -v b="$budget" 'BEGIN { exit !(v <= b) }'; then verdict=holds
  else verdict=MISSES; misses=$((misses + 1)); fi
  printf '%-44s %12s %-4s budget %8s  %s\n' "$name" "$value" "$unit" "$budget" "$verdict"
}

cmake --build "$cmake" --target serve_bench window_bench xclose >/dev/null

size=$(stat -c %s build/larkpage)
figure "executable with its assets" "$(awk -v s="$size" 'BEGIN { printf "%.2f", s / 1048576 }')" 4 MB

read -r _ serve_ms main_bytes < <("$cmake/serve_bench")
figure "serve the main script (decompress, answer)" "$serve_ms" 5 ms
# The editing engine is loaded after the first frame: a main script near its old 600 KB means it came back.
figure "the main script" "$(awk -v s="$main_bytes" 'BEGIN { printf "%.0f", s / 1024 }')" 256 KB

# A small save through the core on the build's disk, durable, and the same bytes unsynced.
cmake --build "$cmake" --target write_bench >/dev/null
read -r save50 save99 plain50 plain99 < <("$cmake/write_bench" "$root/build")
figure "durable small save (write, rename), p50" "$save50" 5 ms
figure "durable small save (write, rename), p99" "$save99" 20 ms
figure "the same save unsynced, p50 / p99" "$plain50 / $plain99" - ms info

# The real program under Xvfb: start-up five times, the bridge and memory from the last run.
home=$(mktemp -d)
# A web process that is still exiting may yet write to its cache: try again, and never fail on it.
cleanup() { for _ in 1 2 3 4 5 6 7 8 9 10; do rm -rf "$home" 2>/dev/null && return 0; sleep 0.3; done; return 0; }
trap cleanup EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_STATE_HOME=$home/state XDG_CACHE_HOME=$home/cache \
  XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export cmake home
xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- bash bench/window-runs.sh
startup=$(sort -n "$home/startup" | sed -n 3p)
figure "process start to first script (median of 5)" "$startup" 1200 ms
read -r p50 p99 conc ex < <(node -e "const r = require(process.argv[1]); console.log(r.seq_p50_ms.toFixed(2), r.seq_p99_ms.toFixed(2), r.concurrent_ms.toFixed(0), r.exists_p50_ms.toFixed(2))" "$home/bridge.json")
figure "sequential small write, round trip p50" "$p50" 1 ms
figure "sequential small write, round trip p99" "$p99" 5 ms
figure "1,000 concurrent writes, all answered" "$conc" 300 ms
figure "bridge round trip without disk (exists), p50" "$ex" - ms info
while IFS=, read -r name rss pss; do
  figure "memory idle, $name: RSS" "$rss" - MB info
  figure "memory idle, $name: PSS" "$pss" - MB info
done < "$home/memory"

# The window suite's load run, three times: medians, and the highest peak of memory. The budgets
# are about 1.5 times what a busy machine measured, so a regression shows and a busy day does not.
xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- bash bench/bridge-load-runs.sh
# load COLUMN [median|max]: "-" unless all three runs measured it.
load() {
  local values; values=$(awk -v c="$1" '{print $c}' "$home/load-runs" 2>/dev/null || true)
  if [ "$(grep -cE '^[0-9]+$' <<<"$values")" != 3 ]; then echo -; return; fi
  if [ "${2:-median}" = max ]; then sort -n <<<"$values" | tail -1; else sort -n <<<"$values" | sed -n 2p; fi
}
figure "10,000 requests at once, all answered" "$(load 1)" 3000 ms
figure "small request sent behind the 10,000" "$(load 2)" - ms info
figure "host main loop longest away, 10,000" "$(load 3)" 300 ms
figure "page without pointer events, 10,000" "$(load 4)" - ms info
figure "50 MiB write, round trip" "$(load 5)" 1000 ms
figure "50 MiB read, round trip" "$(load 6)" 1500 ms
figure "host main loop longest away, 50 MiB" "$(load 7)" 700 ms
figure "under load, host: peak RSS" "$(load 8 max)" 750 MB
figure "under load, web process: peak RSS" "$(load 9 max)" 1500 MB

# Closing the window 100 ms after the last key, 20 times: the last word must be on disk each time.
read -r tries lost < <(bash bench/close-typing.sh 20)
figure "close 100 ms after typing: tries losing words" "$lost" 0 "/${tries:-20}"

# SIGKILL at random moments of a typing session, 200 times: no record file damaged, nothing lost.
read -r kills damaged lost broken < <(bash bench/crash.sh 200)
figure "SIGKILL while typing: kills survived" "$kills" - kills info
figure "SIGKILL while typing: damaged files" "$damaged" 0 files
figure "SIGKILL while typing: words lost that were on disk" "$lost" 0 words
figure "SIGKILL while typing: no project after a kill" "$broken" 0 times

# Two windows on one project, 10 times: the one whose file the other changed never writes over it.
read -r tries held kept < <(bash bench/two-windows.sh 10)
figure "two windows: conflicts detected" "$held" - "/${tries:-10}" info
figure "two windows: one wrote over the other" "$([ -n "$tries" ] && echo $((tries - held)))" 0 "/${tries:-10}"
figure "two windows: Reload lost this window's text" "$([ -n "$tries" ] && echo $((tries - kept)))" 0 "/${tries:-10}"

# The interface: the model in Node, then pages in Chromium through the test host; lines "figure<TAB>name<TAB>value<TAB>budget<TAB>unit<TAB>…".
while IFS=$'\t' read -r _ name value budget unit _; do
  if [ "$budget" = - ]; then figure "$name" "$value" - "$unit" info
  else figure "$name" "$value" "$budget" "$unit"; fi
done < <(export LARKPAGE_BUILD=$root/build
          export NO_COLOR=1
          for b in project shell writing; do npx vitest bench --run "bench/$b.bench.ts" 2>/dev/null | grep -o $'figure\t.*'; done
          npx vitest run --config bench/vitest.config.ts 2>/dev/null | grep -o $'figure\t.*')

echo
[ "$misses" = 0 ] && echo "bench: every budget holds" || { echo "bench: $misses budget(s) missed"; exit 1; }
