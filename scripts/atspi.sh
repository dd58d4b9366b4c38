#!/usr/bin/env bash
# A screen reader's view of the built tool: starts it under its own Xvfb with a
# private session bus and accessibility bus, and runs tests/atspi/atspi_walk.py,
# which reads every window in both demo languages through AT-SPI and presses
# keys with xdotool. Takes about ten seconds.
#
# Usage: scripts/atspi.sh [build folder]   (default: build; it must be built)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
inside=""
if [ "${1:-}" = "--inside" ]; then inside=$2; shift 2; fi
build=$(readlink -f "${1:-$root/build}")
bin=$build/bin
launcher=/usr/libexec/at-spi-bus-launcher
for tool in Xvfb xdotool dbus-run-session "$launcher"; do
  command -v "$tool" >/dev/null || { echo "atspi: $tool is missing (scripts/deps.sh installs it)" >&2; exit 1; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "atspi: python3-pyatspi is missing (scripts/deps.sh installs it)" >&2; exit 1; }
[ -x "$bin/velmora" ] && [ -x "$bin/velmora-recorder" ] || { echo "atspi: build $build first" >&2; exit 1; }

# Inside the private session bus: the accessibility bus, the tool, the walk.
if [ -n "$inside" ]; then
  tmp=$inside
  "$launcher" --launch-immediately >"$tmp/bus.log" 2>&1 &
  bus_pid=$!
  (cd "$tmp/work" && exec "$bin/velmora") >"$tmp/tool.log" 2>&1 &
  tool_pid=$!
  status=0
  /usr/bin/python3 "$root/tests/atspi/atspi_walk.py" || status=$?
  # The walk ends the tool with its Exit button; give it a moment, then make sure.
  for _ in $(seq 1 50); do kill -0 "$tool_pid" 2>/dev/null || break; sleep 0.1; done
  kill "$tool_pid" "$bus_pid" 2>/dev/null || true
  wait "$tool_pid" 2>/dev/null || true
  [ "$status" -eq 0 ] || { echo "--- tool output" >&2; cat "$tmp/tool.log" >&2; }
  exit "$status"
fi

tmp=$(mktemp -d)
mkdir -p "$tmp/run" "$tmp/recorder"
chmod 700 "$tmp/run"
xvfb_pid=""
cleanup() {
  [ -z "$xvfb_pid" ] || { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; }
  rm -rf "$tmp"
}
trap cleanup EXIT

. "$root/scripts/xvfb.sh"
start_xvfb atspi "$tmp"
export VELMORA_RECORDER_DIR=$tmp/recorder XDG_RUNTIME_DIR=$tmp/run QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset QT_SCALE_FACTOR DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
"$bin/velmora-recorder" reset >/dev/null
"$bin/velmora-recorder" attach >/dev/null
cp -r "$root/demo" "$tmp/work"
echo "atspi: Xvfb on $DISPLAY"
# The session bus daemon may not raise its descriptor limit as an unprivileged
# user; it says so and goes on.
dbus-run-session -- "$0" --inside "$tmp" "$build" 2> >(grep -v 'Failed to set fd limit' >&2)
