#!/usr/bin/env bash
# Detection of the encoding of undeclared pages, measured: Debian's
# translated documentation (the Debian Reference in Japanese and both
# Chinese scripts and four Western languages, the Debian FAQ and the
# Developer's Reference in Russian, the installation guide in 19 languages)
# is written by bench/encodings.py in every legacy encoding each page's
# text fits, its declarations removed, and each program named is scored
# by the share of pages whose clean text is that of the declared page.
# The name uchardet scores Debian's uchardet, the page read in its label.
#
#   bash bench/encodings.sh [UNTAG [UNTAG-or-uchardet ...]]
#
# Defaults: build/release/untag and uchardet.  Packages are fetched with
# apt-get download (no root needed) into the cache folder.  The figures of
# a run are in bench/README.md.
set -euo pipefail
cd "$(dirname "$0")/.."

cache=${UNTAG_BENCH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/untag-encodings-bench}
packages=(debian-reference-ja debian-reference-zh-cn debian-reference-zh-tw debian-reference-de
          debian-reference-fr debian-reference-es debian-reference-it debian-reference-pt debian-faq-ru
          developers-reference-ru installation-guide-amd64)
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=("$PWD/build/release/untag" uchardet)
for program in "${programs[@]}"; do
    command -v "$program" >/dev/null || { echo "not found: $program (apt-get install uchardet for the library's figures)" >&2; exit 1; }
done

mkdir -p "$cache/debs" "$cache/tree"
if [ ! -e "$cache/tree/.done" ]; then
    (cd "$cache/debs" && apt-get download "${packages[@]}")
    for deb in "$cache"/debs/*.deb; do
        dpkg-deb -x "$deb" "$cache/tree"
    done
    touch "$cache/tree/.done"
fi
rm -rf "$cache/pages"
python3 bench/encodings.py make "$cache/tree" "$cache/pages"
python3 bench/encodings.py score "$cache/pages" "${programs[@]}"
