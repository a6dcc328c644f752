#!/usr/bin/env bash
# Collects a fixed set of real HTML pages of this machine into a folder, for
# bench/readability.sh: the books and API pages of the Rust toolchain,
# Python's and npm's documentation, the Node.js manual and the other pages
# under /usr/share/doc.
#
#   bash bench/pages.sh [--no-install] FOLDER
#
#   --no-install   do not install Python's documentation (Debian package
#                  python3-doc) when it is missing; the set is then smaller
#
# Each source gives a fixed number of pages: its pages of at least 1 KiB,
# sorted by path (bytewise), taken at an even stride, so the same machine
# gives the same set every time.  The pages are copied to FOLDER as
# p001.htm, p002.htm, ...; FOLDER/manifest.tsv tells where each came from.
# FOLDER must be empty or not exist.
set -euo pipefail

install=1
folder=""
while [ $# -gt 0 ]; do
    case "$1" in
    --no-install) install=0; shift ;;
    -h | --help) sed -n '2,16p' "$0"; exit 0 ;;
    -*) echo "unknown option: $1" >&2; exit 2 ;;
    *) [ -z "$folder" ] || { echo "one folder only" >&2; exit 2; }; folder=$1; shift ;;
    esac
done
[ -n "$folder" ] || { echo "usage: bash bench/pages.sh [--no-install] FOLDER" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)

if [ -e "$folder" ] && [ -n "$(ls -A "$folder")" ]; then
    echo "$folder is not empty" >&2
    exit 1
fi
mkdir -p "$folder"

[ "$install" -eq 0 ] || bash "$root/scripts/install-deps.sh" python3-doc >&2

rust_html=""
if command -v rustc >/dev/null 2>&1; then
    rust_html=$(rustc --print sysroot)/share/doc/rust/html
fi
# The first folder of each kind that exists.
first_folder() {
    local dir
    for dir in "$@"; do
        [ -d "$dir" ] && { echo "$dir"; return; }
    done
    true
}
python_html=$(first_folder /usr/share/doc/python3-doc/html /usr/share/doc/python3.*/html/library)
python_html=${python_html%/library}
npm_docs=$(first_folder /usr/lib/node_modules/npm/docs /usr/local/lib/node_modules/npm/docs /usr/share/nodejs/npm/docs)

# Sources: name, number of pages, folder, then find's own tests that keep
# some of its pages out.  A folder that is missing gives no pages.  The
# books' print.html and Node.js's all.html hold a whole book in one page,
# the same text as the book's other pages: they are left out.
sources=(
    "rust-book|16|$rust_html/book"
    "rust-reference|12|$rust_html/reference"
    "rust-by-example|10|$rust_html/rust-by-example|-not -path */rust-by-example/[a-z][a-z]/*"
    "rust-by-example-translated|2|$rust_html/rust-by-example|-path */rust-by-example/[a-z][a-z]/*"
    "rust-nomicon|6|$rust_html/nomicon"
    "rust-edition-guide|6|$rust_html/edition-guide"
    "rust-cargo|8|$rust_html/cargo"
    "rust-rustc|6|$rust_html/rustc"
    "rust-unstable-book|6|$rust_html/unstable-book"
    "rust-rustdoc|4|$rust_html/rustdoc"
    "rust-embedded-book|4|$rust_html/embedded-book"
    "rust-clippy|2|$rust_html/clippy"
    "rust-style-guide|2|$rust_html/style-guide"
    "rust-error-codes|6|$rust_html/error_codes"
    "rust-std|22|$rust_html/std"
    "rust-core|10|$rust_html/core|-not -path */core/arch/* -not -path */core/core_arch/*"
    "rust-alloc|3|$rust_html/alloc"
    "rust-top|5|$rust_html|-maxdepth 1"
    "python-library|30|$python_html/library"
    "python-reference|6|$python_html/reference"
    "python-tutorial|6|$python_html/tutorial"
    "python-howto|8|$python_html/howto"
    "python-c-api|6|$python_html/c-api"
    "python-whatsnew|4|$python_html/whatsnew"
    "python-faq|3|$python_html/faq"
    "python-using|3|$python_html/using"
    "python-top|4|$python_html|-maxdepth 1"
    "npm|40|$npm_docs"
    "nodejs|25|/usr/share/doc/nodejs|-not -name all.html"
    "usr-share-doc|35|/usr/share/doc|-not -path /usr/share/doc/python3* -not -path /usr/share/doc/nodejs/*"
)

manifest=$folder/manifest.tsv
{
    echo "# pages of $(hostname) on $(date -u +%Y-%m-%d); $(rustc --version 2>/dev/null || echo 'no rustc');" \
        "Python documentation: ${python_html:-none}; npm documentation: ${npm_docs:-none}"
    printf 'page\tsource\tbytes\tpath\n'
} >"$manifest"

declare -A taken
number=0
short=()
for source in "${sources[@]}"; do
    IFS='|' read -r name quota dir tests <<<"$source"
    if [ -z "$dir" ] || [ "${dir:0:1}" != / ] || [ ! -d "$dir" ]; then
        short+=("$name: no folder")
        continue
    fi
    # Depth options first, as find wants them.
    read -r -a extra <<<"${tests:-}"
    candidates=()
    while IFS= read -r -d '' page; do
        candidates+=("$page")
    done < <(find -H "$dir" "${extra[@]}" -type f \( -name '*.html' -o -name '*.htm' \) -not -name print.html \
        -size +1023c -print0 | LC_ALL=C sort -z)
    count=${#candidates[@]}
    [ "$count" -ge "$quota" ] || short+=("$name: $count of $quota")
    want=$((count < quota ? count : quota))
    for ((i = 0; i < want; i++)); do
        # The middle of each of `want` equal stretches of the sorted list.
        page=${candidates[$(((2 * i + 1) * count / (2 * want)))]}
        real=$(realpath "$page")
        [ -z "${taken[$real]:-}" ] || continue
        taken[$real]=1
        number=$((number + 1))
        name_out=$(printf 'p%03d.htm' "$number")
        cp "$page" "$folder/$name_out"
        printf '%s\t%s\t%s\t%s\n' "$name_out" "$name" "$(stat -c %s "$page")" "$page" >>"$manifest"
    done
done
touch -d '2001-01-01 00:00:00' "$folder"/p*.htm

echo "$number pages in $folder ($(cat "$folder"/p*.htm | wc -c) bytes); where each came from: $manifest"
[ ${#short[@]} -eq 0 ] || printf 'fewer pages than planned: %s\n' "${short[@]}"
[ "$number" -ge 200 ] || echo "warning: fewer than 200 pages" >&2
