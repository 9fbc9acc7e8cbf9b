#!/usr/bin/env bash
# Cost of a clean build: configures a fresh folder with ccache off, builds
# everything `make build` builds, and prints the CPU-seconds (user + system,
# all compiler and linker processes) and the wall time, then the five most
# expensive steps from ninja's log.
# Usage: scripts/build-cost.sh [JOBS]   (env BUILD_COST_DIR, CMAKE_FLAGS)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${1:-$(nproc)}"
dir="${BUILD_COST_DIR:-build-cost}"
rm -rf "$dir"

# ccache off twice over: no launcher in the build files, and a disabled cache
# should a launcher come from elsewhere (a shared cache would fake the figure).
export CCACHE_DISABLE=1
unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
log=$(mktemp)
timing=$(mktemp)
trap 'rm -f "$log" "$timing"' EXIT
TIMEFORMAT='%R %U %S'
ok=1
# shellcheck disable=SC2086
{ time {
  cmake -S . -B "$dir" -G Ninja -DPICTORA_CCACHE=OFF ${CMAKE_FLAGS:-} >"$log" 2>&1 &&
    cmake --build "$dir" -j "$jobs" >>"$log" 2>&1 || ok=0
} ; } 2>"$timing"
if [ "$ok" = 0 ]; then
  tail -50 "$log" >&2
  echo "build-cost: the build failed" >&2
  exit 1
fi
read -r wall user sys <"$timing"
if grep -q ccache "$dir/build.ninja"; then
  echo "build-cost: note: ccache is in the build files; CCACHE_DISABLE=1 kept it from caching"
fi
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
awk -v w="$wall" -v u="$user" -v s="$sys" -v j="$jobs" 'BEGIN {
  printf "clean build, -j%s: %.0f CPU-seconds (user %.0f + system %.0f), wall %.0f s\n",
         j, u + s, u, s, w }'
# Other work on the machine stretches the wall time (and a little the CPU time).
echo "load average before: $load_before; after: $load_after"
echo "most expensive steps (wall seconds, from .ninja_log):"
awk -F'\t' 'NR > 1 { printf "%8.1f  %s\n", ($2 - $1) / 1000, $4 }' "$dir/.ninja_log" |
  sort -rn | head -5
