#!/usr/bin/env bash
# The game in a web browser: installs the tools, builds the libraries the web build needs from
# Debian's source packages (kept in a cache folder keyed by their versions), builds the site into
# build/web/site/ and, with --serve PORT, serves it on 127.0.0.1.
#   scripts/web.sh [--serve PORT] [--no-build]
#   scripts/web.sh --setup-only     tools, libraries and the browser driver; no game build
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

serve=""
build=1
setup_only=0
while [ $# -gt 0 ]; do
  case "$1" in
    --serve) serve="${2:?--serve needs a port}"; shift 2 ;;
    --no-build) build=0; shift ;;
    --setup-only) setup_only=1; shift ;;
    -h|--help) sed -n 2,7p "$0"; exit 0 ;;
    *) echo "web.sh: unknown option $1" >&2; exit 2 ;;
  esac
done

cache="${PW_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pebblewick-web}"
playwright_version=1.66.1
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

# Toolchain and browser. The optimiser of Debian's emscripten runs under node and needs acorn.
packages=(emscripten node-acorn chromium nodejs npm dpkg-dev tcl xz-utils brotli)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# nodejs may come from another source than Debian's; npm with it.
if command -v node >/dev/null && command -v npm >/dev/null; then
  missing=("${missing[@]/nodejs/}"); missing=("${missing[@]/npm/}")
fi
want=(); for p in "${missing[@]}"; do [ -n "$p" ] && want+=("$p"); done
if [ ${#want[@]} -gt 0 ]; then
  echo "Installing: ${want[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${want[@]}"
fi

# Source packages: a deb-src twin of the system's own Debian entries, for the web build only.
srcfile=/etc/apt/sources.list.d/pebblewick-web-src.sources
if [ ! -f "$srcfile" ]; then
  awk 'BEGIN { RS = ""; FS = "\n" }
       { out = ""; for (i = 1; i <= NF; i++) { if ($i ~ /^#/) continue; if ($i ~ /^Types:/) $i = "Types: deb-src"; out = out $i "\n" }
         printf "%s\n", out }' /etc/apt/sources.list.d/debian.sources | "${sudo_cmd[@]}" tee "$srcfile" >/dev/null
  "${sudo_cmd[@]}" apt-get update -qq
fi

export NODE_PATH=/usr/share/nodejs
# Debian's emscripten ships its system libraries prebuilt, in a cache it keeps frozen.

# One source package: its version as apt would fetch it now.
src_version() { apt-get source --print-uris "$1" 2>/dev/null | sed -n "s/^'[^']*' $1_\([^ ]*\)\.dsc .*/\1/p" | head -1; }

build_libs() {
  local sq dd px key
  sq=$(src_version sqlite3); dd=$(src_version libdeflate); px=$(src_version pugixml)
  [ -n "$sq" ] && [ -n "$dd" ] && [ -n "$px" ] || { echo "web.sh: cannot see the source packages (deb-src)" >&2; exit 1; }
  # The recipe below is part of the key: change "r1" with it.
  key="r1+sqlite3-$sq+libdeflate-$dd+pugixml-$px+emscripten-$(dpkg-query -W -f='${Version}' emscripten)"
  libs="$cache/libs/$key"
  [ -f "$libs/done" ] && return 0
  echo "Building the web libraries ($key)"
  local work; work=$(mktemp -d)
  rm -rf "$libs"; mkdir -p "$libs/include" "$libs/lib"
  (cd "$work" && apt-get source -qq --download-only sqlite3 libdeflate pugixml >/dev/null 2>&1 \
     && for d in *.dsc; do dpkg-source -x --no-check "$d" >/dev/null; done)
  local flags=(-O2)
  # SQLite: the amalgamation, made with the native tools, compiled for the web.
  (cd "$work"/sqlite3-*/ && ./configure -q >/dev/null && make -s sqlite3.c >/dev/null)
  emcc "${flags[@]}" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_WAL -DSQLITE_DEFAULT_MEMSTATUS=0 \
    -c "$work"/sqlite3-*/sqlite3.c -o "$work/sqlite3.o"
  cp "$work"/sqlite3-*/sqlite3.h "$libs/include/"
  emar rcs "$libs/lib/libsqlite3.a" "$work/sqlite3.o"
  # libdeflate: its portable C files (the CPU-specific ones compile to nothing here).
  local objs=()
  for f in "$work"/libdeflate-*/lib/*.c "$work"/libdeflate-*/lib/*/*.c; do
    emcc "${flags[@]}" -I"$(echo "$work"/libdeflate-*/)" -c "$f" -o "$f.o"; objs+=("$f.o")
  done
  emar rcs "$libs/lib/libdeflate.a" "${objs[@]}"
  cp "$work"/libdeflate-*/libdeflate.h "$libs/include/"
  # pugixml: one file.
  em++ "${flags[@]}" -std=c++17 -c "$work"/pugixml-*/src/pugixml.cpp -o "$work/pugixml.o"
  emar rcs "$libs/lib/libpugixml.a" "$work/pugixml.o"
  cp "$work"/pugixml-*/src/pugixml.hpp "$work"/pugixml-*/src/pugiconfig.hpp "$libs/include/"
  # RapidJSON is headers only: Debian's own, as the native build uses them.
  cp -r /usr/include/rapidjson "$libs/include/"
  rm -rf "$work"
  touch "$libs/done"
}

# The browser driver for the tests: playwright-core from npm, pointed at Debian's chromium.
install_driver() {
  driver="$cache/node-playwright-core-$playwright_version"
  [ -f "$driver/node_modules/playwright-core/package.json" ] && return 0
  mkdir -p "$driver"
  npm install --silent --no-audit --no-fund --prefix "$driver" "playwright-core@$playwright_version" >/dev/null
}

build_libs
install_driver
echo "$libs" > "$cache/current-libs"
echo "$driver" > "$cache/current-driver"
[ "$setup_only" = 1 ] && exit 0

if [ "$build" = 1 ]; then
  PW_WEB_LIBS="$libs" cmake --preset web >/dev/null
  cmake --build --preset web
fi

if [ -n "$serve" ]; then
  echo "Serving build/web/site on http://127.0.0.1:$serve/"
  exec node "$root/host/web/serve.mjs" --root "$root/build/web/site" --port "$serve"
fi
