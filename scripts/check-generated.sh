#!/usr/bin/env bash
# Regenerates every generated table from the committed data of data/ into
# a temporary folder, and fails when a result is not the committed file.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh python3
# Each generator and the file it writes (its --output).
generated=(
  "scripts/gen_clean_tables.py src/text/generated/ascii_tables.cpp"
  "scripts/gen_encoding_tables.py src/encoding/generated/encoding_tables.cpp"
)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
for pair in "${generated[@]}"; do
  read -r generator committed <<<"$pair"
  made="$scratch/$(basename "$committed")"
  python3 "$generator" --output "$made" >/dev/null
  if ! cmp -s "$committed" "$made"; then
    echo "check-generated.sh: $committed is not what $generator makes of data/" >&2
    echo "(run python3 $generator and commit the result); the first differences:" >&2
    diff -u "$committed" "$made" | head -n 40 >&2 || true
    failed=1
  else
    echo "check-generated.sh: $committed is what data/ gives"
  fi
done
exit "$failed"
