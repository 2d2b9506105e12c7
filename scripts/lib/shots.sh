# shellcheck shell=bash
# Sourced by the screenshot scripts after scripts/lib/xvfb.sh: keys pressed one by one,
# and shots of a part of the screen or of a window, taken once the screen has settled.

keys() {
  for key in "$@"; do
    xdotool key "$key"
    sleep 0.15
  done
  sleep 0.3
}
# A part of the screen, taken until two shots in a row agree (the panel repaints ten
# times a second and a grab can catch half a repaint).
shoot_area() {  # x y width height file
  local previous="$work/previous.png"
  import -window root -crop "${3}x${4}+${1}+${2}" +repage -strip "$previous"
  for _ in $(seq 20); do
    sleep 0.2
    import -window root -crop "${3}x${4}+${1}+${2}" +repage -strip "$5"
    cmp -s "$previous" "$5" && return 0
    cp "$5" "$previous"
  done
  echo "the screen did not settle; kept the last shot" >&2
}
shoot_window() {  # window file
  eval "$(xdotool getwindowgeometry --shell "$1")"
  shoot_area "$X" "$Y" "$WIDTH" "$HEIGHT" "$2"
}
