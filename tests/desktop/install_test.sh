#!/bin/sh
# A fresh install into a scratch prefix, as a packager or a player would do it: the program, its
# resources, a valid menu entry and the icon sizes, and the installed program writing a screenshot
# from a folder of its own, its data in the XDG data folder.
#   install_test.sh BUILD_DIR VERSION
set -eu
build=$1
version=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
p="$tmp/prefix"

fail() { echo "install test: $*" >&2; exit 1; }

# Width and height of a PNG from its header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d\n", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }

cmake --install "$build" --prefix "$p" >"$tmp/install.log" || { cat "$tmp/install.log"; fail "cmake --install failed"; }
[ -x "$p/bin/pebblewick" ] || fail "no $p/bin/pebblewick"
[ -f "$p/share/pebblewick/resources/MS_Bg.png" ] || fail "no resources in share/pebblewick"
desktop-file-validate "$p/share/applications/pebblewick.desktop" || fail "the menu entry does not validate"
grep -qx 'Icon=pebblewick' "$p/share/applications/pebblewick.desktop" || fail "the menu entry names another icon"
for n in 16 24 32 48 64 128 256 512; do
  icon="$p/share/icons/hicolor/${n}x${n}/apps/pebblewick.png"
  [ -f "$icon" ] || fail "no icon $icon"
  [ "$(png_size "$icon")" = "${n}x${n}" ] || fail "$icon is $(png_size "$icon")"
done

# What a packager and a software centre look for.
for f in share/man/man6/pebblewick.6.gz share/metainfo/com.pebblewick.sorting.metainfo.xml \
  share/doc/pebblewick/LICENSE share/doc/pebblewick/COPYING share/doc/pebblewick/copyright \
  share/doc/pebblewick/licenses/OFL-1.1.txt share/pebblewick/resources/OFL.txt; do
  [ -s "$p/$f" ] || fail "no $f"
done
appstreamcli validate --pedantic --no-net "$p/share/metainfo/com.pebblewick.sorting.metainfo.xml" ||
  fail "the metainfo does not validate"
grep -q 'money-advertising' "$p/share/metainfo/com.pebblewick.sorting.metainfo.xml" || fail "no rating of the adverts"
grep -qx 'StartupWMClass=pebblewick' "$p/share/applications/pebblewick.desktop" || fail "no StartupWMClass"
grep -q '^Keywords=' "$p/share/applications/pebblewick.desktop" || fail "no Keywords"
gzip -dc "$p/share/man/man6/pebblewick.6.gz" | grep -qF '\-\-fullscreen' || fail "the manual page misses options"
# The font's licence sits beside it, word for word the one in the documentation.
cmp -s "$p/share/pebblewick/resources/OFL.txt" "$p/share/doc/pebblewick/licenses/OFL-1.1.txt" || fail "OFL.txt differs"
if find "$p" -name 'libpebblewick_jni*' | grep -q .; then fail "the phone's library was installed"; fi

[ "$("$p/bin/pebblewick" --version)" = "pebblewick $version" ] || fail "--version says $("$p/bin/pebblewick" --version)"

mkdir "$tmp/elsewhere"
cd "$tmp/elsewhere"
XDG_DATA_HOME="$tmp/xdg" SDL_AUDIODRIVER=dummy EGL_PLATFORM=surfaceless \
  "$p/bin/pebblewick" --headless --frames 30 --screenshot shot.png >"$tmp/run.log" 2>&1 ||
  { cat "$tmp/run.log"; fail "the installed program failed"; }
[ "$(png_size shot.png)" = "1136x640" ] || fail "screenshot is $(png_size shot.png)"
[ -f "$tmp/xdg/pebblewick/settings.sqlite" ] || fail "no store in the XDG data folder"
# Every picture it asked for was found in the installed resources.
if grep -i "not found\|cannot" "$tmp/run.log"; then fail "the installed program missed files"; fi

# The uninstall takes every file and every folder the install made.
cd "$tmp"
cmake --build "$build" --target uninstall >"$tmp/uninstall.log" || { cat "$tmp/uninstall.log"; fail "uninstall failed"; }
left=$(find "$p" -mindepth 1 | head -5)
[ -z "$left" ] || fail "the uninstall left: $left"
echo "install test: passed"
