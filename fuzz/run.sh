#!/usr/bin/env bash
# Builds the two fuzz targets with clang and runs both at once, each for
# SECONDS, on the seeds of fuzz/corpus, the fixtures and the examples, with
# the dictionary of the input's tokens. A worker stops at the first property
# violated or crash, and the run fails with the input that caused it kept.
#
#   fuzz/run.sh SECONDS
#
# Environment: JOBS (workers of the quick target, default 1), CROSS_JOBS
# (workers of the thorough one, default 1), MAX_LEN (largest input made by
# mutation, default 16384), BUILD (build directory, default build-fuzz),
# SEEDS (a folder of more seeds), MERGE=1 (afterwards fuzz/corpus becomes the smallest set of
# the seeds and the inputs found that keeps every feature either target
# reached, through -merge=1). Prints each target's runs and inputs a second
# per worker.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:?usage: fuzz/run.sh SECONDS}
jobs=${JOBS:-1}
cross_jobs=${CROSS_JOBS:-1}
max_len=${MAX_LEN:-16384}
build=${BUILD:-$root/build-fuzz}

CXX=clang++ cmake -S . -B "$build" -DFDPRESERVE_FUZZ=ON -DFDPRESERVE_TESTS=OFF \
  -DFDPRESERVE_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target fdpreserve_fuzz fdpreserve_fuzz_cross >/dev/null

work=$(mktemp -d)
seeds=$work/seeds
mkdir -p "$seeds" "$work/artifacts"
cp fuzz/corpus/* "$seeds/"
[ -z "${SEEDS:-}" ] || cp "$SEEDS"/* "$seeds/"
for f in tests/fixtures/*.txt examples/*.txt; do
  cp "$f" "$seeds/$(echo "${f%.txt}" | tr / -)"
done

# One target with its workers; a fault makes it return non-zero.
fuzz() {
  local target=$1 workers=$2 dir=$work/$1
  mkdir -p "$dir"
  # New inputs go to the first folder, shared by the workers; the seeds
  # stay as they are.
  local options=(-max_total_time="$seconds" -max_len="$max_len" -dict="$root/fuzz/fdpreserve.dict"
    -artifact_prefix="$work/artifacts/" -print_final_stats=1 "$dir/found" "$seeds")
  mkdir -p "$dir/found"
  if [ "$workers" -gt 1 ]; then
    local result=0
    (cd "$dir" && "$build/fuzz/$target" -jobs="$workers" -workers="$workers" "${options[@]}" \
      >/dev/null 2>&1) || result=1
    cat "$dir"/fuzz-*.log >"$dir/all.log"
    return $result
  fi
  (cd "$dir" && "$build/fuzz/$target" "${options[@]}" >all.log 2>&1)
}

# Both targets at once, each for SECONDS.
echo "== fdpreserve_fuzz ($jobs worker(s)) and fdpreserve_fuzz_cross ($cross_jobs) for $seconds s"
fuzz fdpreserve_fuzz "$jobs" &
quick=$!
fuzz fdpreserve_fuzz_cross "$cross_jobs" &
thorough=$!
status=0
wait $quick || status=1
wait $thorough || status=1
for target in fdpreserve_fuzz fdpreserve_fuzz_cross; do
  log=$work/$target/all.log
  grep -E "ERROR|property violated|SUMMARY|Test unit written" "$log" || true
  awk -v target="$target" '
    /stat::number_of_executed_units:/ { runs += $2; workers++ }
    /stat::average_exec_per_sec:/ { rate += $2 }
    END { if (workers > 0) printf "%s: %d inputs, %d a second per worker (%d workers)\n",
            target, runs, rate / workers, workers }' "$log"
done

if [ $status -ne 0 ]; then
  for target in fdpreserve_fuzz fdpreserve_fuzz_cross; do
    grep -h -A 40 -E "^==[0-9]+==ERROR|property violated|runtime error" "$work/$target/all.log" |
      head -n 80 || true
  done
  echo "fuzzing found a fault; the inputs are kept in $work/artifacts"
  exit 1
fi
if [ "${MERGE:-0}" = 1 ]; then
  merged=$work/merged
  mkdir -p "$merged"
  # The quick target picks from everything; the thorough one then adds
  # those of its own finds that reach what the quick one cannot. Inputs
  # longer than the run's limit are kept whole.
  len=$((max_len > 16384 ? max_len : 16384))
  "$build/fuzz/fdpreserve_fuzz" -merge=1 -max_len=$len "$merged" fuzz/corpus \
    ${SEEDS:+"$SEEDS"} "$work"/*/found >"$work/merge-quick.log" 2>&1
  "$build/fuzz/fdpreserve_fuzz_cross" -merge=1 -max_len=$len "$merged" \
    "$work/fdpreserve_fuzz_cross/found" >"$work/merge-cross.log" 2>&1
  rm -f fuzz/corpus/*
  cp "$merged"/* fuzz/corpus/
  echo "fuzz/corpus: $(ls fuzz/corpus | wc -l) inputs, $(du -sk fuzz/corpus | cut -f1) KiB"
fi
rm -rf "$work"
