#!/bin/sh
# The Debian package as CPack makes it from this build: its control fields and what it holds.
#   package_test.sh BUILD_DIR VERSION
set -eu
build=$1
version=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$tmp" >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log"; fail "cpack failed"; }
deb=$(ls "$tmp"/pebblewick_"$version"_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no pebblewick_${version}_*.deb made"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's#^\./#/#' >"$tmp/contents"
echo "package test: $(wc -l <"$tmp/contents") entries in $(basename "$deb")"

bin=$(grep -E '^/usr/(bin|games)/pebblewick$' "$tmp/contents" || true)
[ -n "$bin" ] || fail "no program in the package"
for f in /usr/share/pebblewick/resources/MS_Bg.png /usr/share/pebblewick/resources/GILUBLN.TTF \
  /usr/share/pebblewick/resources/OFL.txt /usr/share/metainfo/com.pebblewick.sorting.metainfo.xml \
  /usr/share/applications/pebblewick.desktop /usr/share/icons/hicolor/512x512/apps/pebblewick.png \
  /usr/share/icons/hicolor/16x16/apps/pebblewick.png /usr/share/man/man6/pebblewick.6.gz \
  /usr/share/doc/pebblewick/copyright /usr/share/doc/pebblewick/LICENSE /usr/share/doc/pebblewick/COPYING \
  /usr/share/doc/pebblewick/licenses/OFL-1.1.txt /usr/share/doc/pebblewick/changelog.gz; do
  grep -qx "$f" "$tmp/contents" || fail "the package lacks $f"
done
if grep -q 'libpebblewick_jni' "$tmp/contents"; then fail "the package carries the phone's library"; fi
if grep -q '^/usr/lib' "$tmp/contents"; then fail "the package puts files in /usr/lib"; fi

# Its library dependencies come from dpkg-shlibdeps: the ones the program really links.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libsqlite3-0 libcurl4 libc6; do
  echo "$depends" | grep -q "$lib" || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = pebblewick ] || fail "wrong package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "wrong version"
# What Debian's own checker says: warnings are shown, an error fails.
status=0
lintian --fail-on error "$deb" >"$tmp/lintian.log" 2>&1 || status=$?
grep -v 'root privileges' "$tmp/lintian.log" || true
[ "$status" -eq 0 ] || fail "lintian reports errors"
echo "package test: passed"
