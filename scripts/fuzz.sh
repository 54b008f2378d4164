#!/usr/bin/env bash
# A long fuzzing campaign, not part of the test command: builds the fuzz targets with clang into
# build-fuzz/ (when not yet built), runs every target in parallel for HOURS (fractions allowed)
# and writes a summary table of executions, coverage and findings to build-fuzz/fuzz-summary.txt.
# The grown corpora stay in build-fuzz/fuzz-work/ for the next campaign; a finding is minimised
# with `build-fuzz/kibbo-fuzz-NAME -minimize_crash=1 -runs=100000 FILE` and committed to
# fuzz/corpus/NAME/finding-WHAT with the fix and its test.
# Usage: scripts/fuzz.sh HOURS
set -euo pipefail
cd "$(dirname "$0")/.."
hours=${1:?usage: scripts/fuzz.sh HOURS}
seconds=$(python3 -c "import sys; print(max(1, int(float(sys.argv[1]) * 3600)))" "$hours")
scripts/install-deps.sh
if [ ! -f build-fuzz/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIBBO_FUZZ=ON \
    -DKIBBO_BENCH=OFF >/dev/null
fi
cmake --build build-fuzz
targets=$(wc -l < build-fuzz/fuzz-targets.txt)
status=0
scripts/fuzz_targets.sh build-fuzz "$seconds" "$targets" build-fuzz/fuzz-work | tee build-fuzz/fuzz-summary.txt || status=1
echo "summary: build-fuzz/fuzz-summary.txt; findings: build-fuzz/fuzz-work/findings/"
exit $status
