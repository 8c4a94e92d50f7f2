#!/usr/bin/env bash
# Sets everything up and runs the whole test suite: the debug build, the sanitiser build, a
# few seconds of each fuzz target, then the thread tests under the thread sanitiser.
#   scripts/test.sh [preset ...]   default: debug asan fuzz tsan
set -euo pipefail
cd "$(dirname "$0")/.."
presets=("$@")
# fuzz: each reader of outside bytes under libFuzzer for a few seconds (clang, installed by setup.sh)
# tsan: only the tests of the threads that reach the game thread (host natives, HTTP reply, JNI)
[ ${#presets[@]} -eq 0 ] && presets=(debug asan fuzz tsan)
jobs=$(nproc)
for p in "${presets[@]}"; do
  echo "== $p =="
  scripts/setup.sh "$p"
  ctest --preset "$p" -j "$jobs" --timeout 600
done
