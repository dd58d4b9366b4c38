#!/usr/bin/env bash
# Builds the Debian packages from a build folder and checks them with lintian,
# desktop-file-validate and appstreamcli; unpacks the package into a temporary
# root, checks its programs, and starts the installed tool through its launcher
# in a fresh home folder.
# Usage: install-test.sh <build folder>
set -euo pipefail
build=$(readlink -f "${1:?usage: install-test.sh <build folder>}")
tmp=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The packages.
cpack --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1 \
  || { cat "$tmp/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$tmp"/pkg/velmora_*.deb 2>/dev/null | head -n1)
ddeb=$(ls "$tmp"/pkg/velmora-dbgsym_*.ddeb 2>/dev/null | head -n1)
[ -n "$deb" ] || fail "no .deb was built"
[ -n "$ddeb" ] || fail "no -dbgsym package was built"

# One lintian run over both (it is the slow part); overrides carry their reasons
# in packaging/lintian-overrides.
lintian --fail-on error,warning --display-info "$deb" "$ddeb" >"$tmp/lintian.log" 2>&1 \
  || { cat "$tmp/lintian.log" >&2; fail "lintian reports errors or warnings"; }
cat "$tmp/lintian.log"

root=$tmp/root
dpkg-deb --extract "$deb" "$root"
usr=$root/usr
for f in bin/velmora bin/velmora-launch bin/velmora-recorder bin/velmora-station lib/velmora/libDravin_protocol.so \
         share/velmora/config/lang.ini share/velmora/logo/logo.jpg \
         share/icons/hicolor/256x256/apps/velmora.png share/doc/velmora/copyright \
         share/doc/velmora/changelog.Debian.gz; do
  [ -f "$usr/$f" ] || fail "the package lacks /usr/$f"
done
for desktop in velmora velmora-station; do
  desktop-file-validate "$usr/share/applications/$desktop.desktop" || fail "desktop-file-validate $desktop"
done
for metainfo in "$usr"/share/metainfo/*.metainfo.xml; do
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate $metainfo"
done
depends=$(dpkg-deb -f "$deb" Depends)
for d in libc6 libqt6widgets6 qt6-qpa-plugins fonts-liberation; do
  grep -q "\\b$d\\b" <<<"$depends" || fail "the package does not depend on $d: $depends"
done
for page in "$(dirname "$0")"/man/*.1; do
  [ -f "$usr/share/man/man1/$(basename "$page").gz" ] || fail "the package lacks the manual page $page"
done

# Every program: stripped, its debug symbols in the -dbgsym package, and a
# runpath that finds the private protocol library and nothing in the working
# folder (an empty entry would make the loader search it).
runpath() { readelf -d "$1" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p'; }
has_empty_entry() { case "$1" in *::*|:*|*:) return 0 ;; *) return 1 ;; esac; }
debug_files=$(dpkg-deb -c "$ddeb")
for elf in $(find "$usr" -type f); do
  file -b "$elf" | grep -q '^ELF' || continue
  name=${elf#"$root"}
  file "$elf" | grep -q ", stripped" || fail "$name is not stripped"
  id=$(readelf -n "$elf" | sed -n 's/.*Build ID: *\([0-9a-f]*\).*/\1/p')
  grep -q "/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug\$" <<<"$debug_files" \
    || fail "the -dbgsym package lacks the debug symbols of $name"
  ! has_empty_entry "$(runpath "$elf")" || fail "$name has a runpath with an empty entry: [$(runpath "$elf")]"
  if readelf -d "$elf" | grep -q "NEEDED.*\[libDravin_protocol.so\]"; then
    found=$(ldd "$elf" | sed -n 's/.*libDravin_protocol.so => \(.*\) (0x.*/\1/p')
    [ "$(readlink -f "$found")" = "$usr/lib/velmora/libDravin_protocol.so" ] \
      || fail "$name does not find the protocol library in /usr/lib/velmora: $(runpath "$elf")"
  fi
done
! has_empty_entry "$(runpath "$build/bin/velmora")" || fail "the built tool has a runpath with an empty entry"

# A first start in a fresh home: the launcher makes the working folder and says
# how to plug the virtual recorder in.
home=$tmp/home
mkdir -p "$home" "$tmp/run" "$tmp/recorder"
chmod 700 "$tmp/run" "$tmp/recorder"
start() {
  env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$tmp/run" \
    VELMORA_RECORDER_DIR="$tmp/recorder" QT_QPA_PLATFORM=offscreen \
    "$usr/bin/velmora-launch" >"$tmp/tool.log" 2>&1 &
  pid=$!
}
# Waits until the tool runs with the installed library loaded, then for one more second.
expect_running() {
  local lib="$usr/lib/velmora/libDravin_protocol.so"
  for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || { cat "$tmp/tool.log" >&2; fail "the tool ended early"; }
    grep -q "$lib" "/proc/$pid/maps" 2>/dev/null && break
    sleep 0.1
  done
  grep -q "$lib" "/proc/$pid/maps" || fail "the installed library was not loaded"
  sleep 1
  kill -0 "$pid" 2>/dev/null || { cat "$tmp/tool.log" >&2; fail "the tool ended within a second"; }
  kill "$pid"; wait "$pid" 2>/dev/null || true; pid=""
}
start
expect_running
work=$home/.local/share/velmora
cmp -s "$work/config/lang.ini" "$usr/share/velmora/config/lang.ini" || fail "config/lang.ini was not copied"
cmp -s "$work/logo/logo.jpg" "$usr/share/velmora/logo/logo.jpg" || fail "logo/logo.jpg was not copied"
grep -q "velmora-recorder attach" "$tmp/tool.log" \
  || { cat "$tmp/tool.log" >&2; fail "the first start does not say how to plug the recorder in"; }

# A second start keeps what the user changed, and says nothing more about the recorder.
echo "; changed by the user" >>"$work/config/lang.ini"
start
expect_running
grep -q "changed by the user" "$work/config/lang.ini" || fail "the launcher overwrote the user's language file"
if grep -q "velmora-recorder attach" "$tmp/tool.log"; then fail "a later start repeats the first-start hint"; fi
# The station window, started as its desktop entry says, in a fresh home.
rm -rf "$home" && mkdir -p "$home"
station_exec=$(sed -n 's/^Exec=//p' "$usr/share/applications/velmora-station.desktop")
[ "$station_exec" = velmora-station ] || fail "the station's desktop entry starts '$station_exec'"
start() {
  env -i PATH="$usr/bin:$PATH" HOME="$home" XDG_RUNTIME_DIR="$tmp/run" \
    VELMORA_RECORDER_DIR="$tmp/recorder" QT_QPA_PLATFORM=offscreen \
    "$station_exec" >"$tmp/tool.log" 2>&1 &
  pid=$!
}
start
expect_running
echo "install test passed"
