#!/usr/bin/env bash
# Runs every fuzz harness of a fuzz build for a while, seeded with its saved inputs, content/
# and the test fixtures; prints how many inputs each ran and whether it found a crash.
#   fuzz.sh BUILD_DIR SECONDS
set -uo pipefail
build="$1"
seconds="$2"
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
status=0
for bin in "$build"/tests/fuzz/*_fuzz; do
  name="$(basename "$bin" _fuzz)"
  corpus="$build/corpus/$name"
  crashes="$build/crashes/$name"
  mkdir -p "$corpus" "$crashes"
  log="$build/fuzz_$name.log"
  seeds=("$repo/tests/fuzz/corpus/$name" "$repo/content" "$repo/tests/app/broken_content")
  # A harness's dictionary (keys, type names, enum values) lets mutations reach what they name.
  dict=()
  [[ -f "$repo/tests/fuzz/$name.dict" ]] && dict=(-dict="$repo/tests/fuzz/$name.dict")
  ASAN_OPTIONS=detect_leaks=1 "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$crashes/" "${dict[@]}" "$corpus" "${seeds[@]}" >"$log" 2>&1
  code=$?
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)"
  if [[ $code -eq 0 ]]; then
    echo "$name: ${runs:-?} executions, no crash"
  else
    echo "$name: crash after ${runs:-?} executions (exit $code); inputs in $crashes, log in $log"
    status=1
  fi
done
exit $status
