#!/usr/bin/env bash
# Sets everything up and starts the game in a window. Extra arguments go to the game,
# e.g. scripts/play.sh --size 2340x1080
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release
exec build/release/pebblewick "$@"
