#!/usr/bin/env bash
# Regenerates the clean mode's tables from the committed data of data/ into
# a temporary folder, and fails when the result is not the committed
# src/clean/ascii_tables.cpp.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh python3
committed=src/clean/ascii_tables.cpp
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
python3 scripts/gen_clean_tables.py --output "$scratch/ascii_tables.cpp"
if ! cmp -s "$committed" "$scratch/ascii_tables.cpp"; then
  echo "check-generated.sh: $committed is not what scripts/gen_clean_tables.py makes of data/" >&2
  echo "(run python3 scripts/gen_clean_tables.py and commit the result); the first differences:" >&2
  diff -u "$committed" "$scratch/ascii_tables.cpp" | head -n 40 >&2 || true
  exit 1
fi
echo "check-generated.sh: $committed is what data/ gives"
