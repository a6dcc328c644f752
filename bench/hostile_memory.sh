#!/usr/bin/env bash
# Peak memory of untag on a large input against a small one: the input is
# streamed, so the two should be the same within a few pages.
#
#   bash bench/hostile_memory.sh [megabytes, default 1024] [untag binary]
#
# Needs `/usr/bin/time` (Debian package time) and room for the input and
# its output in $TMPDIR (or /tmp).
set -euo pipefail
cd "$(dirname "$0")/.."

megabytes=${1:-1024}
untag=$(realpath "${2:-build/release/untag}")
[ -x "$untag" ] || { echo "no untag binary at $untag (build it first)"; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/untag-memory-XXXXXX")
trap 'rm -rf "$work"' EXIT

# About a kilobyte of markup, entities, tables and line ends.
for i in 1 2 3 4 5 6; do
  printf '<p>Paragraph %d with <b>bold</b> &amp; <a href="http://example/x%d.htm">a link</a>.<br>\r\n' "$i" "$i"
  printf '<table><tr><td>cell</td><td>&lt;tag&gt;</td></tr></table>\r\n'
done >"$work/unit"
cat "$work/unit" "$work/unit" | head -c 1024 >"$work/small.htm"
# The large input: the unit doubled until it is big enough, then cut.
cp "$work/unit" "$work/big.htm"
while [ "$(stat -c %s "$work/big.htm")" -lt $((megabytes * 1024 * 1024)) ]; do
  cat "$work/big.htm" "$work/big.htm" >"$work/next" && mv "$work/next" "$work/big.htm"
done
truncate -s $((megabytes * 1024 * 1024)) "$work/big.htm"

measure() {
  local name=$1
  shift
  (cd "$work" && /usr/bin/time -v "$untag" "$name" "$@" >/dev/null 2>"$work/time.txt") || true
  local rss seconds
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
  seconds=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")
  printf '%-10s %11s bytes  %-14s max RSS %6s kB  wall %s\n' \
    "$name" "$(stat -c %s "$work/$name")" "${*:-no options}" "$rss" "$seconds"
}

measure small.htm
measure big.htm
measure small.htm /len=72 /url
measure big.htm /len=72 /url
