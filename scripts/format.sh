#!/usr/bin/env bash
# Formats the C++ sources with clang-format (the style is .clang-format).
#   scripts/format.sh           format every tracked .cpp and .h in place
#   scripts/format.sh --check   change nothing; list what is not formatted and fail if anything is
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "format: clang-format is missing (scripts/setup.sh installs it)" >&2; exit 1; }
mapfile -t files < <(git ls-files -co --exclude-standard '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  bad=0
  for f in "${files[@]}"; do
    [ -f "$f" ] || continue
    if ! clang-format --style=file --dry-run --Werror "$f" >/dev/null 2>&1; then
      echo "not formatted: $f (scripts/format.sh fixes it)"
      bad=1
    fi
  done
  [ $bad -eq 0 ] && echo "format: every C++ file is formatted"
  exit $bad
fi
printf '%s\0' "${files[@]}" | xargs -0 -r clang-format --style=file -i
