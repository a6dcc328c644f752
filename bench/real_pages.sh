# The real-page corpus of the benchmarks, sourced by bench/run.sh and
# bench/clean.sh: every *.html and *.htm under /usr/share/doc,
# /usr/share/gtk-doc and /usr/local/share/doc, sorted, one after another,
# repeated in whole files up to the size wanted.
#
# Sets real_pages (the files) and real_unique (their bytes); real_repeated
# BYTES writes the corpus to standard output.

real_pages=()
for folder in /usr/share/doc /usr/share/gtk-doc /usr/local/share/doc; do
    [ -d "$folder" ] || continue
    while IFS= read -r -d '' page; do
        real_pages+=("$page")
    done < <(find "$folder" -type f \( -iname '*.html' -o -iname '*.htm' \) -size +0 -print0 | sort -z)
done
real_unique=0
if [ ${#real_pages[@]} -gt 0 ]; then
    real_unique=$(cat "${real_pages[@]}" | wc -c)
fi
real_repeated() {  # whole files, over and over, until `want` bytes
    local want=$1 written=0 page
    while :; do
        for page in "${real_pages[@]}"; do
            cat "$page"
            written=$((written + $(stat -c %s "$page")))
            [ "$written" -lt "$want" ] || return 0
        done
    done
}
