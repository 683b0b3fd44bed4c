#!/bin/sh
# Prints the conditions of a benchmark run as lines that start with "# ":
# the commit (and whether the tree has changes), the compiler and the flags
# the tool was built with, the build options that change its speed, the
# processor, and warnings when the build is not optimised, keeps its
# assertions or runs under sanitizers, or when the processor's clock is
# left to scale.
#
#   bench/conditions.sh BUILD_DIRECTORY
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=$1
cache=$build/CMakeCache.txt
value() { sed -n "s/^$1:[A-Z]*=//p" "$cache"; }

commit=$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)
if [ -n "$(git -C "$root" status --porcelain --untracked-files=no 2>/dev/null)" ]; then
  commit="$commit (with changes not committed)"
fi
compiler=$(value CMAKE_CXX_COMPILER)
version=$("$compiler" --version 2>/dev/null | head -n 1)
# The flags of one of the tool's own sources, as the build runs them.
flags=$(ninja -C "$build" -t commands fdpreserve 2>/dev/null | grep -m 1 'main\.cpp' |
  tr ' ' '\n' | grep -E '^-(O|g|D|f|m|W|s)' | grep -v -E '^-(W|D_|DFDPRESERVE_VERSION|fdiagnostics)' | tr '\n' ' ')
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo 2>/dev/null | head -n 1)
[ -n "$cpu" ] || cpu=$(uname -m)
cpus=$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo "?")

echo "# fdpreserve benchmark, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "# commit:    $commit"
echo "# compiler:  $version ($compiler)"
echo "# flags:     ${flags:-unknown} (build type $(value CMAKE_BUILD_TYPE))"
echo "# options:   static runtime $(value FDPRESERVE_STATIC_RUNTIME), sanitizers $(value FDPRESERVE_SANITIZE)"
echo "# cpu:       $cpu, $cpus online; $(uname -sr)"

case " $flags " in
  *" -O2 "* | *" -O3 "* | *" -Ofast "*) ;;
  *) echo "# WARNING: optimisation is off: the figures say little about the tool" ;;
esac
case " $flags " in
  *" -DNDEBUG "*) ;;
  *) echo "# WARNING: assertions are on" ;;
esac
if [ "$(value FDPRESERVE_SANITIZE)" = ON ] || echo "$flags" | grep -q 'fsanitize'; then
  echo "# WARNING: built with sanitizers"
fi
governor=/sys/devices/system/cpu/cpu0/cpufreq/scaling_governor
if [ -r "$governor" ] && [ "$(cat "$governor")" != performance ]; then
  echo "# WARNING: the processor's clock scales ($(cat "$governor")): figures vary more"
fi
