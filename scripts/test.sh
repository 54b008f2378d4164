#!/usr/bin/env bash
# Installs what is missing, builds from nothing, and runs every test: the GCC build, then a clang
# build with AddressSanitizer, UndefinedBehaviorSanitizer and the fuzz targets that runs the
# whole suite again and fuzzes every reader of outside data for a short time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
started=$SECONDS
phase() { echo "== $1 (at $((SECONDS - started)) s)"; }

# Debug information is left out of this build: it costs a third of the compile time and a
# failure here is found again, with file and line, in the sanitizer build below.
phase "GCC build"
rm -rf build-test
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DKIBBO_WERROR=ON >/dev/null
cmake --build build-test
phase "GCC tests"
(cd build-test && ctest --output-on-failure -j "$jobs")

# The sanitizer build: every test again, with any report fatal. The benchmarks are left out, and
# -O1 with line tables only builds in far less time while reports still name file and line.
phase "sanitizer build"
rm -rf build-sanitize
CC=clang CXX=clang++ cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
  -DKIBBO_SANITIZE=ON -DKIBBO_FUZZ=ON -DKIBBO_BENCH=OFF >/dev/null
cmake --build build-sanitize
# Left out here, since they read nothing from outside and the GCC run has them: the solver over
# every default stage (and the whole-program replays of its solutions), the solver against the
# whole-board search, the difficulty table, the 200 kills of the crash test, and the exhaustive
# effect and packer sweeps. Everything that reads outside data or plays whole games runs.
phase "sanitizer tests"
(cd build-sanitize && ctest --output-on-failure -j "$jobs" \
  -E '^(DefaultStages\.|DefaultStagesReplay\.|StageSolver\.MatchesTheWholeBoard|StageTable\.|SaveCrash\.|ShardCover\.|PackRuns\.IsShortest|BuiltContent\.PackingAgain)')

# A short run of every fuzz target on top of its corpus; any finding fails the test command.
phase "fuzzing"
scripts/fuzz_targets.sh build-sanitize "${KIBBO_FUZZ_SECONDS:-20}" "$jobs" build-sanitize/fuzz-work
phase "done"
