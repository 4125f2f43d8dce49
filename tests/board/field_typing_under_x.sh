#!/usr/bin/env bash
# Types into an LCD-style text field with real X key events (xdotool over Xvfb), so that every key
# carries the text a real keyboard gives it (Delete is U+007F there), and checks the field's text
# when it closes. Usage: field_typing_under_x.sh FIELD_TYPING_PROGRAM
# Exits 77 (skipped) when xvfb-run or xdotool is missing.
set -euo pipefail

program=${1:?usage: $0 FIELD_TYPING_PROGRAM}
for tool in xvfb-run xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

if [[ "${2:-}" != "--inside" ]]; then
  exec xvfb-run -a -s "-screen 0 800x600x24" "$0" "$program" --inside
fi

unset QT_QPA_PLATFORM   # the real X server, not the offscreen one the other tests use
work=$(mktemp -d)
pid=
cleanup() {
  [[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$program" "$work/out.txt" 12 2 >"$work/stdout" 2>"$work/stderr" &
pid=$!

wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Holvastrin field typing$' | head -n 1)
if [[ -z "$wid" ]]; then
  echo "the field's window did not appear"; cat "$work/stderr"; exit 1
fi
xdotool windowfocus --sync "$wid" || true
for _ in $(seq 1 200); do
  grep -q ready "$work/stdout" && break
  sleep 0.05
done
if ! grep -q ready "$work/stdout"; then
  echo "the field never took the focus"; cat "$work/stderr"; exit 1
fi

keys() { xdotool key --clearmodifiers --delay 40 "$@"; sleep 0.2; }
keys a b c d e f
keys Home Right Delete       # "acdef", the cursor stays at column 1
keys BackSpace               # "cdef", the cursor at column 0
keys Tab Escape              # neither types anything
keys End Return              # the cursor after "cdef", then down to a new row
# Cyrillic from a Russian layout set for good: keys that xdotool maps in for a moment race with
# the program reading the keyboard map.
setxkbmap ru
sleep 0.3
keys Cyrillic_PE Cyrillic_u
keys Insert Left Delete      # overwrite mode, then delete the "у": the row holds "П"
keys alt+F4                  # the field asks its window to close

for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
if kill -0 "$pid" 2>/dev/null; then
  echo "the window did not close on Alt+F4"; exit 1
fi
wait "$pid" || { echo "the program failed"; cat "$work/stderr"; exit 1; }
pid=

expected=$(printf '%-12s' "cdef")$(printf '%s' "П")$(printf '%11s' "")
actual=$(cat "$work/out.txt")
if [[ "$actual" != "$expected" ]]; then
  echo "expected: [$expected]"
  echo "actual:   [$actual]"
  od -c "$work/out.txt" | head -n 5
  exit 1
fi
echo "typed with real X key events: [$actual]"
