# Sourced by the screenshot scripts: where the panel's form lies on the screen, and
# clicks on its controls by their places in twips. The form fills the bottom of the
# window, under the menu bar: 7800 × 5865 twips, 15 twips a pixel.

# Sets form_x and form_y for the panel window with the given id.
form_origin() {  # window
  eval "$(xdotool getwindowgeometry --shell "$1")"
  form_x=$X
  form_y=$((Y + HEIGHT - 5865 / 15))
}

# Clicks the middle of a form control.
click_form() {  # left top width height
  xdotool mousemove $((form_x + ($1 + $3 / 2) / 15)) $((form_y + ($2 + $4 / 2) / 15)) click 1
  sleep 0.1
}
