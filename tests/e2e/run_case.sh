#!/usr/bin/env bash
# Runs one end-to-end case (a Python script beside this one) under its own Xvfb with real X input.
# Usage: run_case.sh CASE.py SCREEN_GRAB HOLVASTRIN SCENARIO.hvx
# Exits 77 (skipped) when xvfb-run, xdotool or python3 is missing.
set -euo pipefail

case_script=${1:?usage: $0 CASE.py SCREEN_GRAB HOLVASTRIN SCENARIO.hvx}
grab=${2:?} program=${3:?} scenario=${4:?}
here=$(cd "$(dirname "$0")" && pwd)
for tool in xvfb-run xdotool python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export E2E_SCREEN_GRAB=$grab
export HOLVASTRIN_SOURCE_DIR=${HOLVASTRIN_SOURCE_DIR:-$(cd "$here/../.." && pwd)}
export PYTHONPATH=$here${PYTHONPATH:+:$PYTHONPATH}
export PYTHONDONTWRITEBYTECODE=1
unset QT_QPA_PLATFORM
status=0
xvfb-run -a -s "-screen 0 1600x900x24" python3 "$here/$case_script" "$program" "$scenario" "$work" || status=$?
if [[ $status -ne 0 && -f "$work/program.log" ]]; then
  echo "--- the program's output:"; cat "$work/program.log"
fi
exit $status
