#!/usr/bin/env bash
# Sets everything up and runs the whole test suite: the debug build, then the sanitiser build.
#   scripts/test.sh [preset ...]   default: debug asan
set -euo pipefail
cd "$(dirname "$0")/.."
presets=("$@")
[ ${#presets[@]} -eq 0 ] && presets=(debug asan)
jobs=$(nproc)
for p in "${presets[@]}"; do
  echo "== $p =="
  scripts/setup.sh "$p"
  ctest --preset "$p" -j "$jobs" --timeout 600
done
