#!/usr/bin/env bash
# Installs what is missing, builds what playing needs (the game and the default content, not
# the tests and benchmarks) into build/, and starts the game. The build shows one progress
# line; its whole log is build/play-build.log, printed when the build fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
log=build/play-build.log
NINJA_STATUS="[%f/%t] " cmake --build build --target kibbo kibbo-content >"$log" 2>&1 &
build=$!
while kill -0 "$build" 2>/dev/null; do
  step=$(grep -o '^\[[0-9]*/[0-9]*\]' "$log" | tail -n 1 || true)
  printf '\rBuilding the game %s ' "${step:-...}"
  sleep 1
done
status=0
wait "$build" || status=$?
if [ "$status" -ne 0 ]; then
  printf '\rThe build failed; the end of %s:\n' "$log"
  tail -n 40 "$log"
  exit "$status"
fi
printf '\rBuilding the game: done.            \n'
exec build/kibbo "$@"
