#!/usr/bin/env bash
# Sets up what the game needs and starts it in a window. Extra arguments go to the game,
# e.g. scripts/play.sh --size 2340x1080
# Only the game is built (its pictures, sounds and program, optimised); scripts/test.sh sets up
# and builds everything else.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh game
exec build/game/pebblewick "$@"
