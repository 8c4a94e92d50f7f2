#!/usr/bin/env bash
# clang-tidy (Debian's clang-tidy 14, the checks in .clang-tidy) over the runtime, the game and the
# hosts, each file as the given build compiles it; fails on any finding.
#   scripts/tidy.sh [build folder]      default: build/debug (configured, so it has compile_commands.json)
#   scripts/tidy.sh build/web           the web build's files, the *_web.cpp and host/web among them
# PW_TIDY_JOBS sets the parallel runs (default 2).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/debug}"
# GCC's warning options are unknown to clang; RapidJSON's iterator comparisons read as ambiguous
# in C++20 (the library's header, not ours).
files="$PWD/(engine|app|effects|screens|levels|ads|host)/.*\.cpp\$"
web=()
if grep -q '/em++ ' "$build/compile_commands.json"; then
  # em++ adds its target and system headers itself; clang-tidy is told them (optimiser options
  # dropped). Only the files no native build has: the native run checks the rest, and on the
  # 32-bit target some checks read size_t and statics in headers otherwise.
  for f in $(em++ --cflags | sed 's/-mllvm [^ ]*//g'); do web+=("-extra-arg-before=$f"); done
  web+=("-checks=-bugprone-dynamic-static-initializers")
  files="$PWD/(host/web/.*|.*_web)\.cpp\$"
fi
exec run-clang-tidy-14 -p "$build" -j "${PW_TIDY_JOBS:-2}" -quiet "${web[@]}" \
  -extra-arg=-Wno-unknown-warning-option -extra-arg=-Wno-ambiguous-reversed-operator \
  "$files"
