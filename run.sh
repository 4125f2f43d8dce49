#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine if needed, builds, and opens the demo station.
set -euo pipefail
cd "$(dirname "$0")"

scripts/ensure-deps.sh
build=${HOLVASTRIN_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)"

scenario=${1:-$build/scenarios/demo.hvx}
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$build/src/ui/holvastrin" "$scenario"
fi

# No screen to open the window on: play the scenario headless instead.
echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): running $scenario headless for one minute of game time."
script=$(mktemp)
trap 'rm -f "$script"' EXIT
printf 'run\nwait 60\npause\n' >"$script"
out="$build/demo-after-one-minute.xml"
"$build/tools/hvx/hvx" run "$scenario" --script "$script" --out "$out"
echo "Done: the station's state after one minute is in $out"
