#!/usr/bin/env bash
# CI: lints the manual page, checks `cmake --install` into an empty prefix,
# builds the Debian package (preset package: Debian's hardening flags,
# stripped) and checks its files and control fields, then lintian --pedantic:
# no error and no warning.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/ci-lib.sh

fail() {
  echo "ci-package: $*" >&2
  exit 1
}

bash scripts/install-deps.sh cmake ninja-build g++ dpkg-dev file
bash scripts/install-deps.sh mandoc lintian || echo "ci-package: mandoc and lintian could not be installed"

build=build/package
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

echo "== manual pages"
if command -v mandoc >/dev/null; then
  # -T lint reports every message, style suggestions included.
  for page in doc/untag.1 doc/untag-tree.1; do
    lint=$(mandoc -T lint "$page") || fail "mandoc -T lint $page failed: $lint"
    [ -z "$lint" ] || fail "mandoc -T lint $page: $lint"
  done
  echo "mandoc -T lint: clean"
else
  missing "mandoc is not installed: the manual page is not linted"
fi

echo "== build (preset package, with every core)"
# --fresh: a clean build, also over a build folder of another generator.
cmake --preset package --fresh >/dev/null
cmake --build --preset package --parallel "$jobs"

echo "== cmake --install into an empty prefix"
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
# The documents: the README, the pages of doc/ and every file of examples/.
documents=$(printf ' ./share/doc/untag/%s' README.md doc/*.md $(cd examples && find . -type f | sed 's|^\./|examples/|' | LC_ALL=C sort))
installed=$(cd "$prefix" && find . -type f | LC_ALL=C sort | tr '\n' ' ')
expected="./bin/untag ./bin/untag-tree$documents ./share/man/man1/untag-tree.1 ./share/man/man1/untag.1 "
[ "$installed" = "$expected" ] || fail "installed files: $installed, expected: $expected"
cmp doc/untag.1 "$prefix/share/man/man1/untag.1" || fail "installed manual page differs"
cmp doc/untag-tree.1 "$prefix/share/man/man1/untag-tree.1" || fail "installed manual page of untag-tree differs"
cmp scripts/untag-tree.sh "$prefix/bin/untag-tree" || fail "installed untag-tree differs"
[ -x "$prefix/bin/untag-tree" ] || fail "untag-tree is not executable"
cmp README.md "$prefix/share/doc/untag/README.md" || fail "installed README differs"
diff -r --exclude='*.1' doc "$prefix/share/doc/untag/doc" || fail "installed doc/ differs"
# The installed untag-tree runs the untag beside it.
mkdir -p "$scratch/pages/a"
printf '<p>tree</p>' >"$scratch/pages/a/p.html"
touch -d '2001-01-01 00:00:00' "$scratch/pages/a/p.html"
env PATH=/usr/bin:/bin "$prefix/bin/untag-tree" "$scratch/pages" --lf >/dev/null || fail "the installed untag-tree failed"
[ "$(cat "$scratch/pages/a/p.txt")" = tree ] || fail "the installed untag-tree wrote: $(cat "$scratch/pages/a/p.txt")"
# The commands of the installed examples/README.md work from the installed
# files alone: run with the installed untag, the prefix's examples in place
# of /usr/share/doc/untag/examples, each text compared where they compare.
examples_readme=$prefix/share/doc/untag/examples/README.md
! grep -q 'build/' "$examples_readme" || fail "examples/README.md names a build path"
sed -n '/^```sh$/,/^```$/p' "$examples_readme" | sed '/^```/d' |
  sed "s|/usr/share/doc/untag|$prefix/share/doc/untag|" >"$scratch/examples.sh"
mkdir "$scratch/home"
env HOME="$scratch/home" PATH="$prefix/bin:/usr/bin:/bin" bash -euo pipefail "$scratch/examples.sh" >/dev/null ||
  fail "the commands of the installed examples/README.md failed"
echo "installed: $installed"

echo "== Debian package"
rm -f "$build"/*.deb
cpack --preset package >/dev/null
debs=("$build"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb in $build"
deb=${debs[0]}
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "untag_1.3a_${arch}.deb" ] || fail "package file name: $(basename "$deb")"
echo "package: $deb"

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | LC_ALL=C sort | tr '\n' ' ')
packaged_documents=$(printf '%s\n' $documents ./share/doc/untag/changelog.gz ./share/doc/untag/copyright | LC_ALL=C sort | sed 's|^\./|./usr/|' | tr '\n' ' ')
expected="./usr/bin/untag ./usr/bin/untag-tree $packaged_documents./usr/share/lintian/overrides/untag ./usr/share/man/man1/untag-tree.1.gz ./usr/share/man/man1/untag.1.gz "
[ "$files" = "$expected" ] || fail "package files: $files"
echo "files: $files"

field() {
  dpkg-deb -f "$deb" "$1"
}
[ "$(field Package)" = untag ] || fail "Package: $(field Package)"
[ "$(field Version)" = 1.3a ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = text ] || fail "Section: $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
grep -q 'libc6' <<<"$(field Depends)" || fail "Depends: $(field Depends)"
grep -q 'HTML' <<<"$(field Description | sed -n 1p)" || fail "Description: $(field Description)"
description=$(field Description)
for named in 'clean mode' 'untag -' 'record stream (--records)' untag-tree; do
  grep -qF -- "$named" <<<"$description" || fail "the description does not name: $named"
done
echo "control: $(field Package) $(field Version) $(field Architecture), Depends: $(field Depends)"

root=$scratch/root
dpkg-deb -x "$deb" "$root"
doc=$root/usr/share/doc/untag

# The copyright file: the machine-readable format, the licence of LICENSE.
head -n 1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright: not in the machine-readable format"
grep -qx 'License: Expat' "$doc/copyright" || fail "copyright: no License: Expat"
sed -n '/^License: Expat/,/^$/p' "$doc/copyright" | sed '1d; $d; s/^ //; s/^\.$//' | cmp - <(sed -n '/^Permission/,$p' LICENSE) ||
  fail "copyright: the licence text differs from LICENSE"
for licence in Unicode-DFS-2016 CC-BY-4.0 'BSD-3-Clause and Expat'; do
  grep -qx "License: $licence" "$doc/copyright" || fail "copyright: no License: $licence for the clean mode's tables"
done
# The changelog: Debian's format, its latest entry the package's version.
gzip -dc "$doc/changelog.gz" >"$scratch/changelog"
[ "$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)" = "$(field Version)" ] ||
  fail "changelog: latest version $(dpkg-parsechangelog -l "$scratch/changelog" -S Version), package $(field Version)"
for named in 'clean mode' 'untag -' 'record stream (--records)' untag-tree; do
  grep -qF -- "$named" "$scratch/changelog" || fail "the changelog does not name: $named"
done
echo "copyright and changelog: good"

# The program: stripped, built with every hardening feature.
program=$root/usr/bin/untag
# Each listing is read whole first: grep -q ends at its first match, and a
# listing still being written would then end with SIGPIPE.
sections=$(readelf -SW "$program")
dynamic=$(readelf -dW "$program")
segments=$(readelf -lW "$program")
header=$(readelf -hW "$program")
symbols=$(nm -D "$program")
! grep -qE ' \.(symtab|comment|debug_info|note) ' <<<"$sections" || fail "untag is not stripped"
grep -q 'BIND_NOW' <<<"$dynamic" || fail "untag is not linked with -z now"
grep -q 'GNU_RELRO' <<<"$segments" || fail "untag is not linked with -z relro"
grep -q 'DYN' <<<"$header" || fail "untag is not a position-independent executable"
grep -q '__stack_chk_fail' <<<"$symbols" || fail "untag has no stack protector"
grep -q '_chk@' <<<"$symbols" || fail "untag calls no fortified function"
echo "untag: stripped, PIE, relro, bindnow, stack protector, fortified functions"

# The packaged program runs and is the version the package says.
status=0
usage=$("$program" '/?') || status=$?
[ "$status" -eq 1 ] || fail "untag /? from the package ended with status $status"
grep -q '^untag 1\.3a  ' <<<"$(printf '%s\n' "$usage" | sed -n 2p)" || fail "usage line 2: $(printf '%s\n' "$usage" | sed -n 2p)"
gzip -dc "$root/usr/share/man/man1/untag.1.gz" | cmp - doc/untag.1 || fail "packaged manual page differs"
gzip -dc "$root/usr/share/man/man1/untag-tree.1.gz" | cmp - doc/untag-tree.1 || fail "packaged manual page of untag-tree differs"
cmp "$root/usr/bin/untag-tree" scripts/untag-tree.sh || fail "packaged untag-tree differs"
diff -r examples "$doc/examples" || fail "packaged examples differ"
diff -r --exclude='*.1' doc "$doc/doc" || fail "packaged doc/ differs"
echo "packaged untag /? and manual pages, untag-tree, README, doc/ and examples: good"

echo "== lintian --pedantic"
if command -v lintian >/dev/null; then
  # Every tag is shown, the informational and pedantic ones included; an
  # error or a warning fails.  lintian says that it runs as root: the line
  # is no tag.
  status=0
  tags=$(lintian --pedantic --display-info --fail-on error,warning "$deb" 2>&1) || status=$?
  tags=$(printf '%s\n' "$tags" | grep -v '^running with root privileges is not recommended!$' || true)
  printf '%s\n' "${tags:-(no tags)}"
  [ "$status" -eq 0 ] || fail "lintian found errors or warnings"
  echo "lintian --pedantic: no error, no warning"
else
  missing "lintian is not installed: the package is not checked with it"
fi
