#!/usr/bin/env bash
# Run by bench/run.sh inside Xvfb and a D-Bus session: the window suite's load run
# (tests/window/load.sh) three times; leaves one line of figures per run in $home/load-runs.
# Needs $cmake, $home and the XDG folders below it.
set -uo pipefail
ok() { :; }
fail() { echo "bridge load: $1" >&2; }
xclose=$cmake/xclose app=$XDG_DATA_HOME/com.cobaltreedhq.writer
source tests/window/load.sh
: >"$home/load-runs"
for _ in 1 2 3; do
  bridge_load
  [ -s "$home/load-result.json" ] || continue
  node -e '
    const [r, h] = [require(process.argv[1]), require(process.argv[2])];
    const mem = Object.fromEntries(require("node:fs").readFileSync(process.argv[3], "utf8").trim().split("\n").map((l) => l.split(" ")));
    const all = r.burst.answered === 10000 && r.burst.wrong === 0 && r.big.equal;
    console.log([all ? r.burst.burst_ms : "-", r.burst.probe.ms, h.burst_host.longest_ms, r.burst.window.longest_gap_ms,
      all ? r.big.write_ms : "-", all ? r.big.read_ms : "-", h.big_host.longest_ms, mem.host, mem.web].map((v) => typeof v === "number" ? Math.round(v) : v).join(" "));
  ' "$home/load-result.json" "$home/load-host.json" "$home/load-memory" >>"$home/load-runs"
done
exit 0  # a run that failed shows as NOT MEASURED in run.sh
