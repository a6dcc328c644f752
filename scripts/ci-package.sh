#!/usr/bin/env bash
# CI: lints the manual page, checks `cmake --install` into an empty prefix,
# and builds the Debian package and checks its files and control fields.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "ci-package: $*" >&2
  exit 1
}

bash scripts/install-deps.sh cmake g++
bash scripts/install-deps.sh mandoc || echo "ci-package: mandoc could not be installed"

build=build/package
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

echo "== manual page"
if command -v mandoc >/dev/null; then
  # -T lint reports every message, style suggestions included.
  lint=$(mandoc -T lint doc/untag.1) || fail "mandoc -T lint doc/untag.1 failed: $lint"
  [ -z "$lint" ] || fail "mandoc -T lint doc/untag.1: $lint"
  echo "mandoc -T lint: clean"
else
  echo "mandoc not installed: lint skipped"
fi

echo "== build ($build)"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DUNTAG_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j4

echo "== cmake --install into an empty prefix"
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
installed=$(cd "$prefix" && find . -type f | sort | tr '\n' ' ')
[ "$installed" = "./bin/untag ./share/man/man1/untag.1 " ] || fail "installed files: $installed"
cmp doc/untag.1 "$prefix/share/man/man1/untag.1" || fail "installed manual page differs"
echo "installed: $installed"

echo "== Debian package"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb in $build"
deb=${debs[0]}
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "untag_1.3a_${arch}.deb" ] || fail "package file name: $(basename "$deb")"
echo "package: $deb"

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort | tr '\n' ' ')
case "$files" in
  "./usr/bin/untag ./usr/share/man/man1/untag.1.gz " | "./usr/bin/untag ./usr/share/man/man1/untag.1 ") ;;
  *) fail "package files: $files" ;;
esac
echo "files: $files"

field() {
  dpkg-deb -f "$deb" "$1"
}
[ "$(field Package)" = untag ] || fail "Package: $(field Package)"
[ "$(field Version)" = 1.3a ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = text ] || fail "Section: $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
field Depends | grep -q 'libc6' || fail "Depends: $(field Depends)"
field Description | head -1 | grep -q 'HTML' || fail "Description: $(field Description)"
echo "control: $(field Package) $(field Version) $(field Architecture), Depends: $(field Depends)"

# The packaged program runs and is the version the package says.
dpkg-deb -x "$deb" "$scratch/root"
status=0
usage=$("$scratch/root/usr/bin/untag" '/?') || status=$?
[ "$status" -eq 1 ] || fail "untag /? from the package ended with status $status"
printf '%s\n' "$usage" | sed -n 2p | grep -q '^untag 1\.3a  ' || fail "usage line 2: $(printf '%s\n' "$usage" | sed -n 2p)"
if [ -f "$scratch/root/usr/share/man/man1/untag.1.gz" ]; then
  gzip -dc "$scratch/root/usr/share/man/man1/untag.1.gz" | cmp - doc/untag.1 || fail "packaged manual page differs"
fi
echo "packaged untag /? and manual page: good"
