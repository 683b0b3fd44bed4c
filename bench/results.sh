#!/bin/sh
# Rewrites the current table of bench/RESULTS.md (between its "results:
# begin" and "results: end" marks) from one run of bench/run.sh: the
# conditions the run printed, the command, and a row per case. The rest of
# the file, its history included, is left as it is.
#
#   bench/results.sh [FILTER]          # runs bench/run.sh FILTER first
#   RUN_OUTPUT=saved.txt bench/results.sh   # from the saved output of a run
#
# The environment of bench/run.sh applies (RUNS, MODEL_TIMEOUT, TASKSET,
# BIG, ...). The output of the run is also kept in BUILD/results-run.txt.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${BUILD:-$root/build-bench}
results=$here/RESULTS.md

if [ -n "${RUN_OUTPUT:-}" ]; then
  run=$RUN_OUTPUT
else
  mkdir -p "$build"
  run=$build/results-run.txt
  "$here/run.sh" "$@" | tee "$run"
fi
grep -q '^case ' "$run" || { echo "results.sh: no table in $run" >&2; exit 1; }

table=$(mktemp)
trap 'rm -f "$table"' EXIT
{
  echo "<!-- results: begin (written by bench/results.sh; edits here are lost) -->"
  echo
  echo "From one run of \`bench/run.sh\`, under the settings it printed:"
  echo
  echo '```'
  sed -n 's/^# //p' "$run"
  echo '```'
  echo
  awk -f "$here/results_table.awk" "$run"
  echo
  echo "<!-- results: end -->"
} >"$table"

awk -v table="$table" '
  /^<!-- results: begin/ { while ((getline line < table) > 0) print line; skip = 1; found = 1; next }
  /^<!-- results: end/ { skip = 0; next }
  !skip { print }
  END { if (!found) exit 1 }
' "$results" >"$results.new" || { rm -f "$results.new"; echo "results.sh: no marks in $results" >&2; exit 1; }
mv "$results.new" "$results"
echo "results.sh: rewrote the table of $results" >&2
