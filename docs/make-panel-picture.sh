#!/usr/bin/env bash
# Remakes docs/panel.png, the demo station's window after a route is set, from a build.
# Usage: docs/make-panel-picture.sh [BUILD_DIR]   (needs xvfb-run and xdotool)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
PANEL_PICTURE="$root/docs/panel.png" "$root/tests/e2e/run_case.sh" panel_picture.py \
  "$build/tests/e2e/e2e_screen_grab" "$build/src/ui/holvastrin" "$build/scenarios/demo.hvx"
