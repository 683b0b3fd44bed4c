#!/usr/bin/env bash
# Runs the tool under valgrind's memcheck on every example and fixture input
# (NAME.txt), the large ones included, and compares the report with
# NAME.report where one exists.
# Fails on any memory error, any leak, or any differing report.
# Usage: tests/valgrind.sh PATH-TO-FDPRESERVE
set -euo pipefail
tool=$1
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
count=0
for in in "$root"/examples/*.txt "$root"/tests/fixtures/*.txt "$root"/tests/large-fixtures/*.txt; do
  [ -f "$in" ] || continue
  count=$((count + 1))
  if ! valgrind -q --error-exitcode=99 --leak-check=full --suppressions="$root/tests/valgrind.supp" \
      --errors-for-leak-kinds=all --show-leak-kinds=all \
      "$tool" "$in" "$work/report" 2>"$work/log"; then
    echo "valgrind: $in"; cat "$work/log"; status=1; continue
  fi
  expected=${in%.txt}.report
  if [ -f "$expected" ] && ! cmp -s "$expected" "$work/report"; then
    echo "report differs: $in"; status=1
  fi
done
echo "valgrind: $count inputs checked"
[ "$count" -gt 0 ] || { echo "valgrind: no inputs found"; exit 1; }
exit $status
