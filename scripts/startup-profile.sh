#!/usr/bin/env bash
# Where the start-up time and memory go: the tool's start to its login window
# (velmora_bench_login) against the minimal Qt dialog, offscreen, each measured
# by the dynamic loader (LD_DEBUG=statistics), strace -c, perf (when the kernel
# lets this user count) and the memory map just before exit. Uses the benchmark
# build (scripts/bench.sh makes it; VELMORA_BENCH_BUILD names another folder).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VELMORA_BENCH_BUILD:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_BUILD_BENCH=ON -DVELMORA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target velmora_bench velmora-recorder >/dev/null
bin=$(cd "$build/bin" && pwd)
demo=$(pwd)/demo

work=$(mktemp -d /tmp/velmora-profile-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$demo/." "$work/"
mkdir -m 700 "$work/recorder" "$work/runtime"
export VELMORA_RECORDER_DIR=$work/recorder XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen
"$bin/velmora-recorder" attach >/dev/null
cd "$work"

objects() { LD_DEBUG=files "$bin/$1" 2>&1 >/dev/null | sed -n 's/.*calling init: //p' | sort -u; }

# Resident memory by mapping, read while the program waits in exit_group.
memory_by_mapping() {
    strace -qq -o /dev/null -e trace=exit_group -e inject=exit_group:delay_enter=1500000 "$bin/$1" >/dev/null 2>&1 &
    sleep 1
    local pid
    pid=$(pgrep -n -f "^$bin/$1") || return 0
    grep -E '^(Rss|Anonymous):' "/proc/$pid/smaps_rollup"
    awk '/^[0-9a-f]+-[0-9a-f]+ /{n=$6; if (n=="") n="[anon]"} /^Rss:/{r[n]+=$2}
         END{for (k in r) printf "%8d kB %s\n", r[k], k}' "/proc/$pid/smaps" | sort -rn | head -12
    wait
}

for program in velmora_minimal_dialog velmora_bench_login; do
    echo "=== $program"
    /usr/bin/time -f 'wall %e s, peak %M kB' "$bin/$program" 2>&1 >/dev/null | tail -1
    LD_DEBUG=statistics "$bin/$program" 2>&1 >/dev/null | grep -E 'total startup time|time needed for relocation|number of relocations:' | sed 's/^ *[0-9]*: *//'
    echo "objects loaded: $(objects "$program" | wc -l)"
    if command -v strace >/dev/null; then
        strace -f -c -o "$work/strace.txt" "$bin/$program" >/dev/null 2>&1
        sed -n '1,2p;3,10p' "$work/strace.txt"; grep total "$work/strace.txt"
        memory_by_mapping "$program"
    fi
    if command -v perf >/dev/null && perf stat -e task-clock true >/dev/null 2>&1; then
        perf stat -r 10 -e task-clock,page-faults "$bin/$program" 2>&1 >/dev/null | grep -E 'task-clock|page-faults'
        perf record -q -F 10000 -o "$work/perf.data" "$bin/$program" >/dev/null 2>&1
        perf report -i "$work/perf.data" --sort dso --stdio 2>/dev/null | grep -v '^#' | grep -v '^$' | head -12
    fi
done
echo "=== objects only the tool loads"
comm -13 <(objects velmora_minimal_dialog) <(objects velmora_bench_login)
