#!/usr/bin/env bash
# clang-tidy (Debian's clang-tidy 14, the checks in .clang-tidy) over the runtime, the game and the
# hosts, each file as the given build compiles it; fails on any finding.
#   scripts/tidy.sh [build folder]      default: build/debug (configured, so it has compile_commands.json)
# PW_TIDY_JOBS sets the parallel runs (default 2).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/debug}"
# GCC's warning options are unknown to clang; RapidJSON's iterator comparisons read as ambiguous
# in C++20 (the library's header, not ours).
exec run-clang-tidy-14 -p "$build" -j "${PW_TIDY_JOBS:-2}" -quiet \
  -extra-arg=-Wno-unknown-warning-option -extra-arg=-Wno-ambiguous-reversed-operator \
  "$PWD/(engine|app|effects|screens|levels|ads|host)/.*\.cpp\$"
