#!/bin/sh
# Benchmark of fdpreserve: generates the inputs of every case, runs the
# release binary on each several times and prints one line per case, below
# the conditions of the run (commit, compiler, flags, processor).
#
#   bench/run.sh [FILTER]
#
# FILTER is a grep pattern over the case names (for instance 'star|chain');
# a case is named FAMILY-M-N-S after the generator's arguments.
# Environment: BUILD (build directory, default build-bench), RUNS (runs per
# figure, default 5), MODEL_TIMEOUT (seconds for the pass-by-pass model,
# default 60; 0 skips the model), TOOL_TIMEOUT (seconds for one run of the
# tool or the loader, default 600), TASKSET (CPU list to pin every run to,
# for instance 0,1; default none), STATIC_RUNTIME (ON, the default, links the
# tool with the C++ runtime built in, which starts faster; OFF links it as
# a plain build does), EXPLAIN (1 adds the columns explain_s and all_s: the
# tool with --explain and with --explain=all, standard output discarded),
# BIG (1 adds the chain shapes and the one large schema at a million names
# and the cases of ten million dependencies, whose inputs of tens to
# hundreds of MB are made only then, in the build directory).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${BUILD:-$root/build-bench}
runs=${RUNS:-5}
model_timeout=${MODEL_TIMEOUT:-60}
tool_timeout=${TOOL_TIMEOUT:-600}
filter=${1:-.}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DFDPRESERVE_BENCH=ON -DFDPRESERVE_TESTS=OFF \
  -DFDPRESERVE_STATIC_RUNTIME="${STATIC_RUNTIME:-ON}" >/dev/null
cmake --build "$build" >/dev/null
"$here/conditions.sh" "$build"
echo "# settings:  RUNS=$runs MODEL_TIMEOUT=$model_timeout TOOL_TIMEOUT=$tool_timeout" \
  "TASKSET=${TASKSET:-} STATIC_RUNTIME=${STATIC_RUNTIME:-ON} EXPLAIN=${EXPLAIN:-0} BIG=${BIG:-0}," \
  "cases matching '$filter'"

data=$build/bench/data
# Reports go to a directory of this run, so that runs sharing the inputs
# never write over each other's.
mkdir -p "$build/bench"
reports=$(mktemp -d "$build/bench/reports.XXXXXX")
trap 'rm -rf "$reports"' EXIT
mkdir -p "$data"
pin=""
if [ -n "${TASKSET:-}" ]; then pin="taskset -c $TASKSET"; fi
measure="$build/bench/fdpreserve_measure"

# family m n s; m is the number of dependencies asked for.
cases() {
  cat <<'LIST'
bound 100 200 100
chain 1000 1000 0
chain 10000 10000 0
chain 100000 100000 0
random 1000 100 10
random 1000 1000 50
random 10000 100 20
random 10000 1000 50
random 100000 100 20
random 100000 1000 100
star 1000 100 10
star 10000 100 10
star 100000 100 10
star 1000 1000 100
star 10000 1000 100
star 100000 1000 100
star 1000000 1000 100
synthesis 1000 100 0
synthesis 10000 100 0
synthesis 100000 100 0
synthesis 1000 1000 0
synthesis 10000 1000 0
synthesis 100000 1000 0
synthesis 200000 1000 0
synthesis 1000000 1000 0
lost 1000 100 10
lost 10000 100 10
lost 1000 1000 100
lost 10000 1000 100
lost 100000 1000 100
padded 3599 0 300
padded 4999 0 300
padded 3599 100 300
padded 4999 100 300
wide 9801 0 0
wide 19601 0 0
wide 9801 0 1
wide 19601 0 1
shuffled 100000 1000 1000
shuffled 200000 1000 1000
shuffled 1000000 1000 1000
random 100000 10000 1000
random 200000 10000 1000
random 1000000 10000 1000
skipchain 0 10000 0
skipchain 0 100000 0
starchain 0 10000 10000
starchain 0 100000 100000
forwardchain 0 100000 0
shuffledchain 0 100000 0
cycle 0 100000 0
onebig 100000 100000 0
manylarge 200000 100000 2000
longnames 0 100000 200
longlefts 2000 100000 50000
longrights 1000 100000 0
LIST
  if [ "${BIG:-0}" = 1 ]; then
    cat <<'LIST'
chain 1000000 1000000 0
skipchain 0 1000000 0
starchain 0 1000000 1000000
forwardchain 0 1000000 0
shuffledchain 0 1000000 0
cycle 0 1000000 0
onebig 1000000 1000000 0
star 10000000 1000 100
synthesis 10000000 1000 0
LIST
  fi
}

explain=${EXPLAIN:-0}
printf '%-26s %-10s %8s %7s %7s %9s %-13s %9s %8s %9s %9s' \
  case family deps attrs schms MB verdict seconds RSS_MiB load_s model_s
if [ "$explain" = 1 ]; then printf ' %9s %9s' explain_s all_s; fi
printf '\n'
cases | while read -r family m n s; do
  case_name="$family-$m-$n-$s"
  echo "$case_name" | grep -Eq -- "$filter" || continue
  file=$data/$case_name.txt
  [ -s "$file" ] || "$build/bench/fdpreserve_gen" "$family" "$m" "$n" "$s" 1 >"$file"
  report=$reports/$case_name.report
  rm -f "$report"
  first=0
  timeout "$tool_timeout" $pin "$build/fdpreserve" "$file" "$report" || first=$?
  verdict="?"
  if [ -s "$report" ]; then
    case $(tail -n 1 "$report" | iconv -f CP1250 -t UTF-8) in
      nem*) verdict="lost" ;;
      *) verdict="preserved" ;;
    esac
  fi
  deps=$(grep -c -- '->' "$file" || true)
  bytes=$(wc -c <"$file")
  # The tool and the floor take turns, so that both see the same machine;
  # a tool that ran out of time once is not run again, only the floor.
  if [ "$first" = 124 ]; then
    set -- timeout - $($measure "$runs" "$tool_timeout" $pin "$build/bench/fdpreserve_load" "$file")
  else
    set -- $($measure "$runs" "$tool_timeout" $pin "$build/fdpreserve" "$file" "$report" \
      :: $pin "$build/bench/fdpreserve_load" "$file")
  fi
  tool_s=$1
  tool_rss=$(awk -v k="$2" 'BEGIN { if (k == "-") print "-"; else printf "%.1f", k / 1024 }')
  [ "$tool_s" = timeout ] && tool_s=">$tool_timeout"
  [ "$tool_s" = failed ] && tool_rss="-"
  load_s=$3
  model_s="-"
  if [ "$model_timeout" != 0 ]; then
    rm -f "$data/model.verdict"
    set -- $($measure 1 "$model_timeout" $pin "$build/bench/fdpreserve_model" "$file" "$data/model.verdict")
    model_s=$1
    [ "$model_s" = timeout ] && model_s=">$model_timeout"
    # A verdict that differs from the model's is flagged.
    if [ -s "$data/model.verdict" ] && [ "$(cat "$data/model.verdict")" != "$verdict" ]; then
      model_s="$model_s(DIFFERS)"
    fi
  fi
  printf '%-26s %-10s %8s %7s %7s %9.2f %-13s %9s %8s %9s %9s' \
    "$case_name" "$family" "$deps" "$n" "$(grep -c -v -- '->' "$file" || true)" \
    "$(awk -v b="$bytes" 'BEGIN { print b / 1e6 }')" "$verdict" \
    "$tool_s" "$tool_rss" "$load_s" "$model_s"
  if [ "$explain" = 1 ]; then
    set -- $($measure "$runs" "$tool_timeout" $pin "$build/fdpreserve" --explain "$file" "$report")
    explain_s=$1
    set -- $($measure "$runs" "$tool_timeout" $pin "$build/fdpreserve" --explain=all "$file" "$report")
    printf ' %9s %9s' "$explain_s" "$1"
  fi
  printf '\n'
done
