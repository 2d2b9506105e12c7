# Sourced by the screenshot scripts: where the panel's form lies on the screen, and
# clicks on its controls by their places in twips. The form keeps its own place on the
# screen, 2055 × 1605 twips from the top left, 15 twips a pixel, whatever the menu bar
# above it and the status bar below it take.

# Sets form_x and form_y for the panel window with the given id (and X, Y, WIDTH and
# HEIGHT for the window itself).
form_origin() {  # window
  eval "$(xdotool getwindowgeometry --shell "$1")"
  form_x=$((2055 / 15))
  form_y=$((1605 / 15))
}

# Clicks the middle of a form control.
click_form() {  # left top width height
  xdotool mousemove $((form_x + ($1 + $3 / 2) / 15)) $((form_y + ($2 + $4 / 2) / 15)) click 1
  sleep 0.1
}
