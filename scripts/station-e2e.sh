#!/usr/bin/env bash
# The station window under a real X server (Xvfb) with a private session bus and
# accessibility bus: tests/atspi/station_walk.py fills in the set-up panel with
# real key presses, checks through AT-SPI that every control is named and that
# each verdict reaches the screen reader, runs one unit that ends OK and one
# that ends FAILED on the virtual recorder, and saves pictures of both panels
# and of the FAILED verdict to <build folder>/e2e-screenshots/station-*.png.
#
# Usage: scripts/station-e2e.sh [build folder]   (default: build; it must be built)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
inside=""
if [ "${1:-}" = "--inside" ]; then inside=$2; shift 2; fi
build=$(readlink -f "${1:-$root/build}")
bin=$build/bin
launcher=/usr/libexec/at-spi-bus-launcher
for tool in Xvfb xdotool import dbus-run-session "$launcher"; do
  command -v "$tool" >/dev/null || { echo "station-e2e: $tool is missing (scripts/deps.sh installs it)" >&2; exit 1; }
done
[ -x "$bin/velmora-station" ] && [ -x "$bin/velmora-recorder" ] || { echo "station-e2e: build $build first" >&2; exit 1; }

# Inside the private session bus: the accessibility bus, the station, the walk.
if [ -n "$inside" ]; then
  tmp=$inside
  "$launcher" --launch-immediately >"$tmp/bus.log" 2>&1 &
  bus_pid=$!
  (cd "$tmp/work" && exec "$bin/velmora-station") >"$tmp/station.log" 2>&1 &
  station_pid=$!
  status=0
  /usr/bin/python3 "$root/tests/atspi/station_walk.py" "$tmp/work/fleet.toml" "$tmp/work/roster.csv" \
    "$tmp/work/audit/audit.jsonl" "$bin/velmora-recorder" "$build/e2e-screenshots" || status=$?
  kill "$station_pid" "$bus_pid" 2>/dev/null || true
  wait "$station_pid" 2>/dev/null || true
  [ "$status" -eq 0 ] || { echo "--- station output" >&2; cat "$tmp/station.log" >&2; }
  exit "$status"
fi

tmp=$(mktemp -d)
mkdir -p "$tmp/run" "$tmp/recorder" "$tmp/work" "$tmp/state" "$build/e2e-screenshots"
chmod 700 "$tmp/run" "$tmp/recorder" "$tmp/work" "$tmp/state"
xvfb_pid=""
cleanup() {
  [ -z "$xvfb_pid" ] || { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; }
  rm -rf "$tmp"
}
trap cleanup EXIT

. "$root/scripts/xvfb.sh"
start_xvfb station-e2e "$tmp"
# The station's store is a fresh one of its own, not the user's.
export VELMORA_RECORDER_DIR=$tmp/recorder XDG_RUNTIME_DIR=$tmp/run XDG_STATE_HOME=$tmp/state QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset QT_SCALE_FACTOR DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
cp -r "$root/demo/config" "$tmp/work/"
printf '[parameters]\nresolution = 2\nloop_record = "On"\n' >"$tmp/work/fleet.toml"
printf 'device_number,officer_number\nVR101,000101\nVR102,000102\nVR103,000103\n' >"$tmp/work/roster.csv"
"$bin/velmora-recorder" reset >/dev/null
"$bin/velmora-recorder" detach >/dev/null
echo "station-e2e: Xvfb on $DISPLAY"
dbus-run-session -- "$0" --inside "$tmp" "$build" 2> >(grep -v 'Failed to set fd limit' >&2)
