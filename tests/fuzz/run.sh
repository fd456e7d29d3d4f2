#!/usr/bin/env bash
# Builds the fuzz targets with clang (ASan, UBSan, libFuzzer) and runs each for SECONDS (all at
# once), seeded with the corpus kept in tests/fuzz/corpus/<target>; prints executions and crashes
# per target. Exits non-zero on a crash. Usage: run.sh SECONDS [BUILD]
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD
seconds=${1:-600}
build=$(realpath -m "${2:-build}")
fuzz=$build/fuzz
targets=(request assets paths)

if [ ! -f "$fuzz/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLARKPAGE_GTK=OFF -DLARKPAGE_FUZZ=ON -DGEN_DIR="$build/cmake/gen" \
    -DLARKPAGE_OUT="$fuzz/out" >/dev/null
fi
cmake --build "$fuzz" --target "${targets[@]/#/fuzz_}" >/dev/null

for t in "${targets[@]}"; do
  # New inputs go to the build folder; the kept corpus only seeds.
  rm -rf "$fuzz/crashes/$t"
  mkdir -p "$fuzz/corpus/$t" "$fuzz/crashes/$t"
  (cd "$fuzz" && "$fuzz/fuzz_$t" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$fuzz/crashes/$t/" -max_len=4096 -timeout=10 -rss_limit_mb=4096 \
    "$fuzz/corpus/$t" "$repo/tests/fuzz/corpus/$t" >"$fuzz/$t.log" 2>&1; echo $? >"$fuzz/$t.rc") &
done
wait

failed=0
for t in "${targets[@]}"; do
  runs=$(awk '/stat::number_of_executed_units/ {print $2}' "$fuzz/$t.log")
  crashes=$(find "$fuzz/crashes/$t" -type f | wc -l)
  rc=$(cat "$fuzz/$t.rc")
  [ "$rc" = 0 ] || [ "$crashes" -gt 0 ] || crashes=1
  printf 'fuzz %-8s %10s executions in %ss, %s crashes\n' "$t" "${runs:-?}" "$seconds" "$crashes"
  if [ "$crashes" -gt 0 ]; then
    failed=1
    grep -m 20 -E 'ERROR|SUMMARY|runtime error|deadly' "$fuzz/$t.log" || tail -20 "$fuzz/$t.log"
  fi
done
exit $failed
