#!/usr/bin/env bash
# Runs the README's first-run commands as written, in the source folder. With a
# display they must start the tool on the demo folder, with the recorder plugged
# in, in the recorder folder that the README's recorder commands name; without
# one they must stop, say what to do, and build nothing. The controls the steps
# name must be texts of the demo language file.
# Usage: first-run-test.sh <source folder>
set -euo pipefail
src=$(readlink -f "${1:?usage: first-run-test.sh <source folder>}")
tmp=$(mktemp -d)
job=""
tool=""
cleanup() {
  for p in $tool $job; do kill "$p" 2>/dev/null || true; done
  if [ -n "$job" ]; then wait "$job" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The commands of the first fenced block under a README heading, comments dropped.
section_commands() {
  awk -v heading="## $1" '
    $0 == heading { in_section = 1; next }
    in_section && /^## / { exit }
    in_section && /^```/ { if (in_block) exit; in_block = 1; next }
    in_block { sub(/[ \t]+#.*$/, ""); if ($0 != "") print }' "$src/README.md"
}
first_run=$(section_commands "First run")
[ -n "$first_run" ] || fail "the README has no commands under 'First run'"

# The steps after the commands name the controls by the texts the windows show.
labels=$(awk '$0 == "## First run" { on = 1; next } on && /^## / { exit } on' "$src/README.md" \
  | grep -o '\*\*[^*]*\*\*' | tr -d '*' | grep -v '^[0-9]*$')
[ -n "$labels" ] || fail "the README's first run names no control"
while read -r label; do
  grep -q "^[0-9]*=$label\$" "$src/demo/config/lang.ini" \
    || fail "the README's first run names '$label', a text the demo language file lacks"
done <<<"$labels"
recorder_line=$(section_commands "The recorder" | grep '^export VELMORA_RECORDER_DIR=') \
  || fail "the README's recorder commands name no recorder folder"
readme_recorder_dir=$(cd "$src" && eval "$recorder_line" && readlink -m "$VELMORA_RECORDER_DIR")
cd "$src"

# No display: a cmake first on the path notes any call, so a build shows.
mkdir "$tmp/bin"
printf '#!/bin/sh\ntouch "%s/cmake-ran"\nexit 1\n' "$tmp" >"$tmp/bin/cmake"
chmod +x "$tmp/bin/cmake"
if env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PATH="$tmp/bin:$PATH" \
     bash -c "$first_run" >"$tmp/no-display.log" 2>&1; then
  fail "the first-run commands succeeded without a display"
fi
[ ! -e "$tmp/cmake-ran" ] || fail "without a display, the first-run commands ran cmake"
grep -q "xvfb-run" "$tmp/no-display.log" \
  || { cat "$tmp/no-display.log" >&2; fail "without a display, the first run does not say what to do"; }

# With a display (offscreen), in a home and runtime folder of their own.
mkdir -p "$tmp/home" "$tmp/run"
chmod 700 "$tmp/run"
env HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run" QT_QPA_PLATFORM=offscreen \
  bash -c "$first_run" >"$tmp/run.log" 2>&1 &
job=$!
# The tool is the process running the built velmora with this runtime folder.
find_tool() {
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/exe" 2>/dev/null)" = "$src/build/bin/velmora" ] || continue
    { tr '\0' '\n' <"$p/environ"; } 2>/dev/null | grep -qx "XDG_RUNTIME_DIR=$tmp/run" || continue
    echo "${p#/proc/}"
    return
  done
}
for _ in $(seq 1 2400); do
  kill -0 "$job" 2>/dev/null || { cat "$tmp/run.log" >&2; fail "the first-run commands ended without the tool"; }
  tool=$(find_tool)
  [ -z "$tool" ] || break
  sleep 0.1
done
[ -n "$tool" ] || { cat "$tmp/run.log" >&2; fail "the tool did not start"; }
tool_env() { tr '\0' '\n' <"/proc/$tool/environ" | sed -n "s/^$1=//p"; }

[ "$(readlink "/proc/$tool/cwd")" = "$src/build/demo" ] || fail "the tool does not run in build/demo"
[ "$(readlink -m "$(tool_env VELMORA_RECORDER_DIR)")" = "$readme_recorder_dir" ] \
  || fail "the tool's recorder folder $(tool_env VELMORA_RECORDER_DIR) is not the README's $readme_recorder_dir"
VELMORA_RECORDER_DIR=$readme_recorder_dir "$src/build/bin/velmora-recorder" status | grep -qx "attached=1" \
  || fail "the recorder in the README's folder is not plugged in"
sleep 1
kill -0 "$tool" 2>/dev/null || { cat "$tmp/run.log" >&2; fail "the tool ended within a second"; }
echo "first run test passed"
