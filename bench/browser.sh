#!/usr/bin/env bash
# Measures the clean mode and its peers against the text a browser shows:
# each page of the corpus is rendered in Debian's Chromium (headless,
# JavaScript off, every request but a local file refused) and its
# document.body.innerText taken; untag /clean, lynx, w3m, Debian's
# html2text, Python's html2text, html_text and pandoc convert the same
# page, every text is folded to ASCII alike, and bench/browser_score.py
# scores each against the browser's.
#
#   bash bench/browser.sh --install      (as root: the browser, the peers,
#                                         the documentation packages and
#                                         playwright-core)
#   bash bench/browser.sh [--untag BINARY] [--work DIR] [--keep]
#   bash bench/browser.sh --make-manifest  (writes bench/browser_pages.tsv
#                                         from the installed packages)
#
# The corpus is bench/browser_pages.tsv: per generator family, pages of a
# Debian documentation package, each with its sha256; a page whose file is
# missing or differs is left out and reported.  Not part of CI: it needs a
# browser.  The figures of a run are in bench/README.md.
set -euo pipefail
cd "$(dirname "$0")/.."

manifest=bench/browser_pages.tsv
scratch=${UNTAG_BENCH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/untag-browser-bench}
playwright_version=1.65.1
chromium=/usr/bin/chromium
untag=build/release/untag
work=""
keep=0
pages_per_family=12

# family, package, the folder its pages are taken from
families=(
  "sphinx|python3.11-doc|/usr/share/doc/python3.11/html"
  "sphinx-numba|numba-doc|/usr/share/doc/numba-doc/html"
  "sqlite|sqlite3-doc|/usr/share/doc/sqlite3"
  "asciidoc|git-doc|/usr/share/doc/git-doc"
  "texinfo|bash-doc|/usr/share/doc/bash"
  "texi2html|gettext-doc|/usr/share/doc/gettext"
  "gtk-doc|libglib2.0-doc|/usr/share/gtk-doc/html"
  "gtk-doc-xslt|libxslt1-dev|/usr/share/doc/libxslt1-dev"
  "go|golang-1.19-doc|/usr/share/doc/golang-1.19-doc"
  "docbook-debian|debian-reference-en|/usr/share/debian-reference"
  "docbook-postgresql|postgresql-doc-15|/usr/share/doc/postgresql-doc-15/html"
  "docbook-valgrind|valgrind|/usr/share/doc/valgrind/html"
  "sphinx-cmake|cmake-doc|/usr/share/doc/cmake-data/html"
  "apache-xslt|apache2-doc|/usr/share/doc/apache2-doc/manual/en"
  "libxml2|libxml2-doc|/usr/share/doc/libxml2/html"
  "pod2html|parallel|/usr/share/doc/parallel"
  "markdown-npm|nodejs|/usr/lib/node_modules/npm/docs/output"
  "handwritten-w3m|w3m|/usr/share/doc/w3m"
  "lintian|lintian|/usr/share/doc/lintian"
)
peer_packages=(chromium lynx w3m html2text python3-html2text python3-html-text pandoc)

die() { echo "browser.sh: $*" >&2; exit 1; }

install_all() {
  [ "$(id -u)" -eq 0 ] || die "--install installs Debian packages: run it as root"
  local docs=()
  for row in "${families[@]}"; do docs+=("$(cut -d'|' -f2 <<<"$row")"); done
  # npm comes with some builds of Node.js (whose package then conflicts with
  # Debian's npm): Debian's npm only where no npm is installed.
  local node_packages=(nodejs)
  command -v npm >/dev/null || node_packages+=(npm)
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    "${peer_packages[@]}" "${docs[@]}" "${node_packages[@]}" python3
  mkdir -p "$scratch"
  npm install --prefix "$scratch" --no-audit --no-fund "playwright-core@$playwright_version"
  echo "browser.sh: installed; playwright-core in $scratch"
}

make_manifest() {
  : > "$manifest.new"
  for row in "${families[@]}"; do
    IFS='|' read -r family package folder <<<"$row"
    mapfile -t files < <(find "$folder" -type f -name '*.html' -size +2k 2>/dev/null | LC_ALL=C sort)
    local count=${#files[@]} taken=$pages_per_family
    [ "$count" -gt 0 ] || { echo "browser.sh: no pages of $package in $folder" >&2; continue; }
    [ "$count" -lt "$taken" ] && taken=$count
    for ((i = 0; i < taken; i++)); do
      local file=${files[$((i * count / taken))]}
      printf '%s\t%s\t%s\t%s\n' "$family" "$package" "$file" "$(sha256sum "$file" | cut -d' ' -f1)" >> "$manifest.new"
    done
  done
  mv "$manifest.new" "$manifest"
  echo "browser.sh: $(wc -l < "$manifest") pages in $manifest"
}

version_of() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || echo missing; }

print_versions() {
  echo "| tool | version |"
  echo "|---|---|"
  echo "| untag | $("$untag" --version 2>&1 | head -n 1) ($(git rev-parse --short HEAD 2>/dev/null || echo unknown)) |"
  for package in "${peer_packages[@]}"; do echo "| $package | $(version_of "$package") |"; done
  echo "| playwright-core | $playwright_version |"
}

# Each tool's text of page $1 (a copy in the work folder) into $2.  untag
# reads the page where it stands, $3, as the browser does, so that it finds
# the style sheets beside it; its text goes into a folder of its own.
run_untag() {
  local out="$work/untag-out"
  rm -rf "$out"; mkdir -p "$out"
  "$untag_abs" "$3" /clean "/out=$out" > /dev/null 2>&1 || true
  local text; text=$(find "$out" -name '*.txt' | head -n 1)
  if [ -n "$text" ]; then mv "$text" "$2"; else : > "$2"; fi
}
run_lynx() { lynx -dump -nolist -force_html -display_charset=utf-8 "$1" > "$2" 2>/dev/null || true; }
run_w3m() { w3m -dump -T text/html -O UTF-8 "$1" > "$2" 2>/dev/null || true; }
run_html2text() { html2text -utf8 -nobs "$1" > "$2" 2>/dev/null || true; }
run_py_html2text() {
  /usr/bin/python3 - "$1" > "$2" 2>/dev/null <<'EOF' || true
import sys, html2text
h = html2text.HTML2Text()
h.ignore_links = True
h.ignore_images = True
h.body_width = 0
print(h.handle(open(sys.argv[1], encoding="utf-8", errors="replace").read()))
EOF
}
run_html_text() {
  /usr/bin/python3 - "$1" > "$2" 2>/dev/null <<'EOF' || true
import sys, html_text
print(html_text.extract_text(open(sys.argv[1], encoding="utf-8", errors="replace").read()))
EOF
}
run_pandoc() { pandoc -f html -t plain --wrap=none "$1" > "$2" 2>/dev/null || true; }

# Debian's Python, whose packages the peers are, whatever python3 is first
# on the PATH.
tools=(untag lynx w3m html2text py_html2text html_text pandoc)

measure() {
  [ -f "$manifest" ] || die "no manifest $manifest (bash bench/browser.sh --make-manifest)"
  [ -x "$untag" ] || die "no $untag: build it first (cmake --preset release && cmake --build --preset release)"
  [ -x "$chromium" ] || die "no $chromium: run bash bench/browser.sh --install as root"
  [ -d "$scratch/node_modules/playwright-core" ] || die "no playwright-core in $scratch: run --install"
  untag_abs=$(readlink -f "$untag")
  if [ -z "$work" ]; then work=$(mktemp -d); [ "$keep" -eq 1 ] || trap 'rm -rf "$work"' EXIT; fi
  mkdir -p "$work/pages" "$work/browser"
  for tool in "${tools[@]}"; do mkdir -p "$work/$tool"; done
  : > "$work/pages.tsv"; : > "$work/list.tsv"
  local n=0 left_out=0
  while IFS=$'\t' read -r family package path sha; do
    if [ ! -f "$path" ] || [ "$(sha256sum "$path" | cut -d' ' -f1)" != "$sha" ]; then
      echo "browser.sh: left out (missing or changed): $path" >&2
      left_out=$((left_out + 1))
      continue
    fi
    n=$((n + 1))
    local number; number=$(printf '%03d' "$n")
    # The browser and untag read the page where it stands, with its style
    # sheets; the peers, which read none, convert a copy.
    cp "$path" "$work/pages/$number.htm"
    printf '%s\t%s\t%s\n' "$number" "$family" "$path" >> "$work/pages.tsv"
    printf '%s\t%s\n' "$number" "$path" >> "$work/list.tsv"
  done < "$manifest"
  node bench/browser_text.mjs "$scratch" "$chromium" "$work/list.tsv" "$work/browser"
  while IFS=$'\t' read -r number family path; do
    for tool in "${tools[@]}"; do "run_$tool" "$work/pages/$number.htm" "$work/$tool/$number.txt" "$path"; done
  done < "$work/pages.tsv"
  # Every text, the browser's too, is folded to ASCII the same way: by the
  # clean mode's own transliteration, as the text of a UTF-8 page, its
  # '&', '<' and '>' escaped, so that a character one tool writes as ASCII
  # and another leaves as it is (the copyright sign and "(C)") counts
  # alike, and Chinese and Japanese text is parted into syllables as the
  # clean mode parts it in a page (preformatted text is not).
  for tool in browser "${tools[@]}"; do
    mkdir -p "$work/folded/$tool"
    for text in "$work/$tool"/*.txt; do
      { printf '<meta charset=utf-8>'; sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' "$text"; } > "$work/fold.htm"
      (cd "$work" && "$untag_abs" fold.htm /clean > /dev/null 2>&1) || : > "$work/fold.txt"
      mv "$work/fold.txt" "$work/folded/$tool/$(basename "$text")"
    done
  done
  cp "$work/pages.tsv" "$work/folded/pages.tsv"
  echo "Corpus: $n pages of $(cut -f2 "$work/pages.tsv" | sort -u | wc -l) families ($left_out left out)"
  echo
  print_versions
  echo
  python3 bench/browser_score.py "$work/folded" "${tools[@]}"
}

mode=measure
while [ $# -gt 0 ]; do
  case "$1" in
    --install) mode=install ;;
    --make-manifest) mode=manifest ;;
    --untag) untag=$2; shift ;;
    --work) work=$2; shift ;;
    --keep) keep=1 ;;
    *) die "unknown argument $1" ;;
  esac
  shift
done
case "$mode" in
  install) install_all ;;
  manifest) make_manifest ;;
  measure) measure ;;
esac
