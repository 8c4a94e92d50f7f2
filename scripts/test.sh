#!/usr/bin/env bash
# Sets everything up and runs the whole test suite: the debug build, the sanitiser build, a
# few seconds of each fuzz target, the thread tests under the thread sanitiser, then the web build
# in headless Chromium.
#   scripts/test.sh [preset ...]   default: debug asan fuzz tsan web
set -euo pipefail
cd "$(dirname "$0")/.."
presets=("$@")
# fuzz: each reader of outside bytes under libFuzzer for a few seconds (clang, installed by setup.sh)
# tsan: only the tests of the threads that reach the game thread (host natives, HTTP reply, JNI)
# web: the site built by scripts/web.sh (emscripten), played in Debian's chromium
[ ${#presets[@]} -eq 0 ] && presets=(debug asan fuzz tsan web)
jobs=$(nproc)
for p in "${presets[@]}"; do
  echo "== $p =="
  if [ "$p" = web ]; then scripts/web.sh; else scripts/setup.sh "$p"; fi
  ctest --preset "$p" -j "$jobs" --timeout 600
done
