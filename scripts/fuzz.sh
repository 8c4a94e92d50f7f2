#!/usr/bin/env bash
# Builds the fuzz targets (clang) and runs each for a while from its seeds, printing its
# executions and coverage at the end. New inputs land in build/fuzz/fuzz/corpus/<target>.
#   scripts/fuzz.sh [seconds-per-target] [target ...]   default: 300 s, every target
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-300}"
shift || true
scripts/setup.sh fuzz
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(particles atlas skeleton png content store adreply input window picture store_log)
export SDL_AUDIODRIVER=dummy EGL_PLATFORM=surfaceless
for t in "${targets[@]}"; do
  echo "== $t =="
  seeds=(fuzz/seeds/"$t")
  # The level content target starts from the shipped levels themselves, and what was found.
  [ "$t" = content ] && seeds=(resources/content fuzz/seeds/content)
  build/fuzz/fuzz/fuzz_"$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    build/fuzz/fuzz/corpus/"$t" "${seeds[@]}" 2>&1 | grep -E "^(#[0-9]+.*DONE|stat::number_of_executed_units|stat::peak_rss_mb)|ERROR|SUMMARY" || true
done
