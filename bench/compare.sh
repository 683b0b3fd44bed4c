#!/bin/sh
# Times another build of the tool against this one on every input that
# bench/run.sh has made, the two and the floor taking turns, and checks
# that both write the same report; with TEXTS=1, also the same text of
# --explain and of --explain=all (standard output and standard error).
#
#   bench/compare.sh OTHER_FDPRESERVE [FILTER]
#
# Environment: BUILD (the build directory of bench/run.sh, default
# build-bench), RUNS (runs of each, default 5), TASKSET (CPU list to pin
# every run to), TEXTS (1 compares the explanations too, each run bounded
# by TEXT_TIMEOUT seconds, default 120: a case whose run is stopped is
# marked, not compared; the texts are compared by checksum as they stream,
# so that no text is kept on disk).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${BUILD:-$root/build-bench}
other=$1
filter=${2:-.}
data=$build/bench/data
measure=$build/bench/fdpreserve_measure
pin=""
if [ -n "${TASKSET:-}" ]; then pin="taskset -c $TASKSET"; fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

printf '%-28s %9s %9s %9s %9s %9s\n' case other_s other_MiB this_s this_MiB load_s
for file in $(ls "$data"/*.txt | sort -V); do
  name=$(basename "$file" .txt)
  echo "$name" | grep -Eq -- "$filter" || continue
  set -- $($measure "${RUNS:-5}" 600 $pin "$other" "$file" "$out/other" \
    :: $pin "$build/fdpreserve" "$file" "$out/this" :: $pin "$build/bench/fdpreserve_load" "$file")
  cmp -s "$out/other" "$out/this" || name="$name(REPORTS DIFFER)"
  if [ "${TEXTS:-0}" = 1 ]; then
    for mode in --explain --explain=all; do
      # Texts of --explain=all reach tens of GB on some inputs: compare
      # their checksums as they stream instead of keeping them.
      { s=0; timeout "${TEXT_TIMEOUT:-120}" "$other" "$mode" "$file" "$out/other" 2>&1 || s=$?
        echo $s >"$out/other.status"; } | cksum >"$out/other.sum"
      { s=0; timeout "${TEXT_TIMEOUT:-120}" "$build/fdpreserve" "$mode" "$file" "$out/this" 2>&1 || s=$?
        echo $s >"$out/this.status"; } | cksum >"$out/this.sum"
      a=$(cat "$out/other.status") b=$(cat "$out/this.status")
      if [ "$a" = 124 ] || [ "$b" = 124 ]; then
        name="$name($mode stopped)"
      elif [ "$a" != "$b" ] || ! cmp -s "$out/other.sum" "$out/this.sum"; then
        name="$name($mode DIFFERS)"
      fi
    done
  fi
  printf '%-28s %9s %9s %9s %9s %9s\n' "$name" "$1" \
    "$(awk -v k="$2" 'BEGIN { printf "%.1f", k / 1024 }')" "$3" \
    "$(awk -v k="$4" 'BEGIN { printf "%.1f", k / 1024 }')" "$5"
done
