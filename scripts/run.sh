#!/usr/bin/env bash
# A newcomer's first run: builds the tool and the virtual recorder, and starts
# the tool on a copy of the demo working folder with the recorder plugged in.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build

# Before anything is installed or built: without a display the tool cannot start.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "velmora needs a display. Without one, run it under a virtual X server:" >&2
  echo "    xvfb-run -a scripts/run.sh" >&2
  exit 1
fi

scripts/deps.sh
# A build folder configured before (by scripts/test.sh or by hand) keeps its settings.
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# Only what runs here: the tool (with the protocol library) and the recorder's control tool.
cmake --build "$build" --target velmora velmora-recorder

# The demo folder stays as committed: the tool runs in a copy that keeps the
# operator's language choice from run to run. The recorder's memory stays in
# the build folder too, where the README's recorder commands find it.
workdir=$build/demo
[ -d "$workdir" ] || cp -r "$root/demo" "$workdir"
export VELMORA_RECORDER_DIR=$build/demo-recorder
"$build/bin/velmora-recorder" attach
cd "$workdir"
exec "$build/bin/velmora"
