#!/usr/bin/env bash
# Fails on any mutable object at namespace scope or function-local static in
# the built objects of src/: every symbol in a writable data section (.data,
# .bss and their thread-local forms; .data.rel.ro holds constants) must be
# one of the names below.  The run's state lives in its run object
# (RunState) and the page's in the page's objects, passed by reference.
#
# Usage: scripts/check-no-globals.sh [build folder]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}

# Each allowed name, with why it may stand in writable memory.
allowed=(
  # What the signal handler reads: the name of the new file to remove
  # (async-signal-safe, set before the file is made).
  "(anonymous namespace)::name_to_remove"
  # Constants computed once, when first asked or at start-up: the
  # processor's features; the process's own user, group, umask and the
  # prefix of its new files' names; whether /proc is there; tables built
  # when the program starts; --main's sheet, built when first asked.
  "processor_has_avx2()::has"
  "process_user()::user"
  "process_group()::group"
  "(anonymous namespace)::process_umask()::mask"
  "(anonymous namespace)::kTypeKeys"
  "kEncodingLabels"
  "main_content_sheet()::sheet"
  "(anonymous namespace)::kKnownPseudos"
  "(anonymous namespace)::choose_pending_name(PendingOutput&, unsigned long)::process"
  "(anonymous namespace)::unnamed_files_usable()::usable"
  # The system error of the last failed host call, one per thread: the
  # write-behind thread calls the host while the run goes on.
  "(anonymous namespace)::last_failure"
)

libraries=("$build/libuntag_core.a" "$build/libuntag_clean_tables.a")
for library in "${libraries[@]}"; do
  if [ ! -f "$library" ]; then
    echo "check-no-globals: $library is missing; build first (cmake --build --preset release)" >&2
    exit 1
  fi
done

# objdump -t: "ADDRESS FLAGS SECTION SIZE NAME"; the flags take a fixed
# 7 columns (the kind, O for an object, the last), so the section is the
# first word after them.
found=$(objdump -t -C "${libraries[@]}" | awk '
  /^[0-9a-f]+ / {
    section = substr($0, 26); split(section, words, /[ \t]+/); section = words[1]
    if (section !~ /^\.(data|bss|tdata|tbss)/ || section ~ /^\.data\.rel\.ro/) next
    name = substr($0, index($0, "\t") + 1); sub(/^[0-9a-f]+ /, "", name)
    if (name == "" || name ~ /^(\.|DW\.ref\.)/) next
    # A section symbol, or an object without a name of its own.
    if (substr($0, 24, 1) != "O" && section !~ /^\.t(bss|data)/) next
    sub(/^guard variable for /, "", name)
    print name
  }' | sort -u)

status=0
while IFS= read -r name; do
  [ -n "$name" ] || continue
  ok=0
  for each in "${allowed[@]}"; do
    if [ "$name" = "$each" ]; then ok=1; break; fi
  done
  if [ $ok = 0 ]; then
    echo "check-no-globals: mutable state outside the run and page objects: $name" >&2
    status=1
  fi
done <<< "$found"
if [ $status = 0 ]; then
  echo "check-no-globals: no mutable state at namespace scope or in a function-local static"
fi
exit $status
