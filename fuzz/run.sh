#!/usr/bin/env bash
# Builds the two fuzz targets with clang and runs each for SECONDS on the
# seeds of fuzz/corpus, the fixtures and the examples, with the dictionary
# of the input's tokens; stops at the first property violated or crash and
# leaves the input that caused it.
#
#   fuzz/run.sh SECONDS
#
# Environment: JOBS (parallel workers for each target, default 1),
# MAX_LEN (largest input, default 16384), BUILD (build directory, default
# build-fuzz), MERGE=1 (afterwards fuzz/corpus becomes the smallest set of
# the seeds and the inputs found that keeps every feature either target
# reached, through -merge=1). Prints each target's runs and inputs a second
# per worker.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:?usage: fuzz/run.sh SECONDS}
jobs=${JOBS:-1}
max_len=${MAX_LEN:-16384}
build=${BUILD:-$root/build-fuzz}

CXX=clang++ cmake -S . -B "$build" -DFDPRESERVE_FUZZ=ON -DFDPRESERVE_TESTS=OFF \
  -DFDPRESERVE_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target fdpreserve_fuzz fdpreserve_fuzz_cross >/dev/null

work=$(mktemp -d)
seeds=$work/seeds
mkdir -p "$seeds" "$work/found" "$work/artifacts"
cp fuzz/corpus/* "$seeds/"
for f in tests/fixtures/*.txt examples/*.txt; do
  cp "$f" "$seeds/$(echo "${f%.txt}" | tr / -)"
done

status=0
for target in fdpreserve_fuzz fdpreserve_fuzz_cross; do
  echo "== $target for $seconds s, $jobs worker(s)"
  mkdir -p "$work/$target"
  # New inputs go to the first folder; the seeds stay as they are.
  options=(-max_total_time="$seconds" -max_len="$max_len" -dict="$root/fuzz/fdpreserve.dict"
    -artifact_prefix="$work/artifacts/" -print_final_stats=1 "$work/found" "$seeds")
  if [ "$jobs" -gt 1 ]; then
    (cd "$work/$target" && "$build/fuzz/$target" -jobs="$jobs" -workers="$jobs" "${options[@]}" \
      >/dev/null 2>&1) || status=1
    cat "$work/$target"/fuzz-*.log >"$work/$target/all.log"
  else
    (cd "$work/$target" && "$build/fuzz/$target" "${options[@]}" >all.log 2>&1) || status=1
  fi
  log=$work/$target/all.log
  grep -E "ERROR|property violated|SUMMARY|Test unit written" "$log" || true
  awk -v target="$target" '
    /stat::number_of_executed_units:/ { runs += $2; workers++ }
    /stat::average_exec_per_sec:/ { rate += $2 }
    END { if (workers > 0) printf "%s: %d inputs, %d a second per worker (%d workers)\n",
            target, runs, rate / workers, workers }' "$log"
  [ $status -eq 0 ] || break
done

if [ $status -ne 0 ]; then
  echo "fuzzing found a fault; the inputs are kept in $work/artifacts"
  exit 1
fi
if [ "${MERGE:-0}" = 1 ]; then
  merged=$work/merged
  mkdir -p "$merged"
  for target in fdpreserve_fuzz fdpreserve_fuzz_cross; do
    "$build/fuzz/$target" -merge=1 -max_len="$max_len" "$merged" fuzz/corpus "$work/found" \
      >"$work/merge-$target.log" 2>&1
  done
  rm -f fuzz/corpus/*
  cp "$merged"/* fuzz/corpus/
  echo "fuzz/corpus: $(ls fuzz/corpus | wc -l) inputs, $(du -sk fuzz/corpus | cut -f1) KiB"
fi
rm -rf "$work"
