#!/usr/bin/env bash
# Runs two builds of tarvek2 on copies of one base folder and compares every
# file of the two Export trees byte for byte. Only the extraction date and
# time in the XML header may differ (they are the clock's).
#
#   bench/compare_exports.sh OLD_TARVEK2 NEW_TARVEK2 BASE_FOLDER
#
# Exit status 0 when the trees are the same, 1 when they differ.
set -euo pipefail
[ "$#" -eq 3 ] || { echo "usage: $0 OLD_TARVEK2 NEW_TARVEK2 BASE_FOLDER" >&2; exit 2; }
old="$(realpath "$1")" new="$(realpath "$2")" base="$(realpath "$3")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for side in old new; do
  mkdir -p "$work/$side"
  cp -r "$base/data" "$work/$side/data"
  program="$old"; [ "$side" = new ] && program="$new"
  (cd "$work/$side" && "$program") || { echo "$side build failed on $base" >&2; exit 1; }
  find "$work/$side/Export" -name '*.xml' -exec sed -i -E \
    's#<(ExtractionDate|ExtractionTime)>[^<]*</#<\1>-</#' {} +
done
files=$(cd "$work/old" && find Export -type f | wc -l)
if diff -r "$work/old/Export" "$work/new/Export" >"$work/diff" 2>&1; then
  echo "same: $files files of $base"
else
  head -20 "$work/diff"
  echo "DIFFERENT: $base" >&2
  exit 1
fi
