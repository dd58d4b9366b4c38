# Sourced by the scripts that need a display of their own.
# start_xvfb NAME FOLDER: starts Xvfb on a free display (Xvfb picks it itself and
# writes its number to a descriptor), sets xvfb_pid and exports DISPLAY; NAME
# prefixes the messages, FOLDER holds the server's log.
start_xvfb() {
  local name=$1 folder=$2
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$folder/display" >"$folder/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 200); do
    [ -s "$folder/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$folder/xvfb.log" >&2; echo "$name: Xvfb did not start" >&2; exit 1; }
    sleep 0.1
  done
  [ -s "$folder/display" ] || { echo "$name: Xvfb gave no display" >&2; exit 1; }
  export DISPLAY=:$(head -n1 "$folder/display")
}
