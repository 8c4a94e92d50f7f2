#!/usr/bin/env bash
# Installs what the build needs (Debian 12 packages), configures and builds one preset.
#   scripts/setup.sh [preset]      preset: debug (default), game, release, asan, fuzz or tsan
# The game preset (scripts/play.sh) needs only the game's own packages: the compiler, the
# libraries it links, and what draws its pictures and speaks its voice. Every other preset also
# takes the test, fuzz, phone-library and packaging tools.
set -euo pipefail
cd "$(dirname "$0")/.."

preset="${1:-debug}"

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libfontconfig-dev
  libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
  libpng-dev libdeflate-dev libsqlite3-dev libcurl4-openssl-dev rapidjson-dev libpugixml-dev libfreetype-dev
  python3 python3-cairo python3-pil python3-numpy
  fonts-noto-color-emoji fonts-dejavu-core fonts-comfortaa
  festival festvox-us-slt-hts sox libsox-fmt-mp3 lame libmpg123-0
  xdg-utils xdg-user-dirs
)
# The asset generators' own packages, kept beside them.
generators=(pictures sounds skeletons fonts)
if [ "$preset" != game ]; then
  packages+=(
    git clang clang-format clang-tidy libclang-rt-14-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev openjdk-17-jdk-headless
    libcairo2-dev flite
    xvfb xauth xdotool x11-utils imagemagick desktop-file-utils appstream lintian dpkg-dev file man-db
  )
  generators=(tools/*/)
  generators=("${generators[@]#tools/}")
fi
for g in "${generators[@]}"; do
  f="tools/${g%/}/packages.txt"
  [ -f "$f" ] && while read -r p; do [ -n "$p" ] && [ "${p#\#}" = "$p" ] && packages+=("$p"); done < "$f"
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
