# shellcheck shell=bash
# A virtual X server of its own for the sourcing script, and a scratch folder $work.
# Whatever was started with xvfb_launch, the server and $work go when the script exits.
#   source scripts/lib/xvfb.sh
#   xvfb_start 1024x768 [Xvfb option …]   # DISPLAY set, Qt on xcb
#   xvfb_launch program …    # in the background

work=$(mktemp -d)
xvfb_pids=()
xvfb_stop() {
  local pid
  for pid in "${xvfb_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap xvfb_stop EXIT

xvfb_start() {  # width x height, then any further Xvfb options
  local size=$1
  shift
  # Xvfb picks a free display itself and writes its number to fd 3.
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp "$@" 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pids+=($!)
  for _ in $(seq 100); do
    [[ -s "$work/display" ]] && break
    sleep 0.1
  done
  [[ -s "$work/display" ]] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  local display
  display=$(head -n1 "$work/display")
  export DISPLAY=":$display"
  export QT_QPA_PLATFORM=xcb
  export ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}"  # in case the program is a sanitized build
}

xvfb_launch() {  # program [argument …]
  "$@" &
  # Clients first, so that none sees its server go.
  xvfb_pids=("$!" "${xvfb_pids[@]}")
}
