# Sourced inside a display and a D-Bus session (session.sh, bench/bridge-load-runs.sh): the real
# program with tests/window/bridge-load.js in its page, under 10,000 requests at once and a 50 MiB
# write. Needs $xclose, $app (the application-data folder) and $home, and ok/fail defined.
# Leaves the page's result in $home/load-result.json and the peak memory in $home/load-memory.

load_descendants() { for c in $(pgrep -P "$1"); do echo "$c"; load_descendants "$c"; done; }

bridge_load() {
  local here bench result log
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  bench=$(dirname "$xclose")/window_bench
  result=$app/load/result.json log=$home/load.log
  rm -f "$result" "$home/load-result.json" "$home/load-memory"
  "$bench" "$here/bridge-load.js" --ticks >"$home/load-ticks" 2>"$log" &
  local pid=$! win=""
  for _ in $(seq 100); do
    win=$(xdotool search --onlyvisible --name '^Larkpage$' 2>/dev/null | head -1) && [ -n "$win" ] && break
    sleep 0.1
  done
  if [ -z "$win" ]; then fail "load: the window appears"; kill $pid; return; fi
  # The pointer goes to and fro over the window until the page is done, so that the page can tell
  # how long it went without input; the host's own loop is timed by window_bench --ticks.
  local x y i=0 until=$((SECONDS + 90))
  read -r x y < <(xdotool getwindowgeometry --shell "$win" | awk -F= '/^X=/ {x=$2} /^Y=/ {y=$2} END {print x + 400, y + 300}')
  while [ $SECONDS -lt $until ]; do
    [ -s "$result" ] && break
    kill -0 $pid 2>/dev/null || break
    xdotool mousemove $((x + (i % 2) * 40)) $((y + (i % 3) * 20)) 2>/dev/null
    i=$((i + 1))
    sleep 0.02
  done
  if [ ! -s "$result" ]; then
    fail "load: the page finished (log: $(tail -3 "$log"))"
    kill $pid 2>/dev/null
    return
  fi
  cp "$result" "$home/load-result.json"
  # Peak resident memory (VmHWM) of the host and its web process, read before they exit.
  : >"$home/load-memory"
  for p in $pid $(load_descendants $pid); do
    case $(cat /proc/$p/comm 2>/dev/null) in
      window_bench) echo "host $(awk '/^VmHWM:/ {print int($2 / 1024)}' /proc/$p/status)" >>"$home/load-memory" ;;
      WebKitWebProces) echo "web $(awk '/^VmHWM:/ {print int($2 / 1024)}' /proc/$p/status)" >>"$home/load-memory" ;;
    esac
  done
  "$xclose" "$win"
  for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  if kill -0 $pid 2>/dev/null; then fail "load: closing ends the process"; kill $pid; fi
  local status=0
  wait $pid || status=$?
  [ "$status" = 0 ] || fail "load: the program exited with $status (log: $(tail -3 "$log"))"

  local verdicts
  verdicts=$(node - "$home/load-result.json" "$home/load-ticks" <<'EOF'
const fs = require('node:fs');
const r = require(process.argv[2]);
const ticks = fs.readFileSync(process.argv[3], 'utf8').split('\n').filter((l) => l.startsWith('tick ')).map((l) => +l.slice(5));
// How often the host's main loop turned inside a phase of the page, and its longest time away.
const host = ({ from_epoch_ms: from, to_epoch_ms: to }) => {
  const inside = ticks.filter((t) => t >= from && t <= to);
  let gap = 0;
  for (let i = 0, last = from; i <= inside.length; i++) gap = Math.max(gap, (inside[i] ?? to) - last), (last = inside[i]);
  return { turns: inside.length, longest_ms: Math.round(gap) };
};
const say = (good, what) => console.log(`${good ? 'ok' : 'FAIL'}\t${what}`);
if (r.failed) {
  say(false, `load: the page failed: ${r.failed}`);
  process.exit();
}
const { burst: b, big: g } = r;
say(b.answered === 10000 && b.wrong === 0,
  `load: 10,000 requests at once, every one answered with its own answer (${b.answered} answered, ${b.wrong} wrong${b.samples.length ? ': ' + JSON.stringify(b.samples) : ''})`);
say(b.probe.value === true, `load: a small request sent behind the 10,000 is answered (${b.probe.value})`);
const hb = host(b.window), hg = host(g.window);
say(hb.turns > 0, `load: the host's main loop keeps turning while the 10,000 are in flight (${hb.turns} times, longest away ${hb.longest_ms} ms)`);
say(g.equal, `load: 50 MiB written and read back equal (${g.read_length} of ${g.bytes} bytes)`);
say(g.probe.value === true, `load: a small request sent behind the 50 MiB write is answered (${g.probe.value})`);
say(hg.turns > 0, `load: the host's main loop keeps turning during the 50 MiB write and read (${hg.turns} times, longest away ${hg.longest_ms} ms)`);
const fallbacks = r.warnings.filter((w) => w.includes('request transport failed'));
say(fallbacks.length === 0, `load: every request went over HTTP, none fell back to the message channel${fallbacks.length ? ': ' + fallbacks[0] : ''}`);
console.log(`figures\t${JSON.stringify({ burst_host: hb, big_host: hg })}`);
EOF
  )
  grep $'^figures\t' <<<"$verdicts" | cut -f2 >"$home/load-host.json"
  while IFS=$'\t' read -r verdict what; do
    case $verdict in ok) ok "$what" ;; FAIL) fail "$what" ;; esac
  done <<<"$verdicts"
}
