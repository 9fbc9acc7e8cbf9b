#!/usr/bin/env bash
# Runs the fuzz targets built in BUILD (make fuzz), each for FUZZ_SECONDS,
# FUZZ_PARALLEL of them at a time, from its seed corpus. New inputs go to
# BUILD/corpus/<target>; an input that fails goes to BUILD/findings/<target>/.
# Usage: scripts/fuzz.sh BUILD [target...]
set -uo pipefail

BUILD=${1:?build folder}
shift
SECONDS_EACH=${FUZZ_SECONDS:-60}
PARALLEL=${FUZZ_PARALLEL:-1}
SEEDS=$(cd "$(dirname "$0")/.." && pwd)/tests/fuzz/corpus
DICT=$(cd "$(dirname "$0")/.." && pwd)/fuzz/xml.dict

# A smaller quarantine than ASan's 256 MB keeps its recycling pauses short on
# a busy machine, where they otherwise ran into the 10 s limit per input.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=64}
# The system libraries' own leaks under Qt, as for the tests' ASan build.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(cd "$(dirname "$0")/.." && pwd)/tests/asan/lsan.supp:print_suppressions=0}
mkdir -p "$BUILD/logs"
if [ $# -gt 0 ]; then
  TARGETS=("$@")
else
  mapfile -t TARGETS < "$BUILD/fuzz-targets.txt"
fi

run_one() {
  local t=$1
  local work="$BUILD/corpus/$t" found="$BUILD/findings/$t" log="$BUILD/logs/$t.log"
  mkdir -p "$work" "$found"
  local extra=()
  case $t in
    xml_config|wnd_layout_xml|dictionary|swap_pool|ome_xml|imginfo_fill) extra=(-dict="$DICT") ;;
  esac
  "$BUILD/fuzz/fuzz_$t" "$work" "$SEEDS/$t" "${extra[@]}" \
    -max_total_time="$SECONDS_EACH" -rss_limit_mb=2048 -timeout=10 \
    -artifact_prefix="$found/" -print_final_stats=1 > "$log" 2>&1
  local rc=$?
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  if [ $rc -eq 0 ]; then
    echo "fuzz: $t: ${runs:-?} runs in ${SECONDS_EACH} s, no failure"
  else
    local file
    file=$(grep -o 'Test unit written to .*' "$log" | tail -1 | sed 's/Test unit written to //')
    echo "fuzz: FAILED target $t: ${file:-no input saved} (log: $log)"
    return 1
  fi
}

rm -f "$BUILD"/logs/*.failed
for t in "${TARGETS[@]}"; do
  ( run_one "$t" || touch "$BUILD/logs/$t.failed" ) &
  while [ "$(jobs -rp | wc -l)" -ge "$PARALLEL" ]; do
    wait -n
  done
done
wait
if compgen -G "$BUILD/logs/*.failed" > /dev/null; then
  echo "fuzz: FAILED: $(cd "$BUILD/logs" && ls *.failed | sed 's/\.failed$//' | tr '\n' ' ')"
  exit 1
fi
echo "fuzz: every target ran ${SECONDS_EACH} s without a failure"
