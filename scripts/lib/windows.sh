# Sourced by the scripts that build for Windows and run the result under Wine.
#
# Wine maps COM1..COMn to /dev/ttyS0.. (and USB/ACM adapters after them, and LPTn to the
# parallel ports) whenever it starts a prefix, and /dev/ttyS0 may be the machine's console
# or a wired chain. So no program run here names a COM port, each prefix's port links are
# removed before anything runs in it, and where a mount namespace can be had, every
# serial and parallel device is /dev/null inside it (find_namespace_command,
# hide_serial_devices).

# Every Wine call: no display unless a caller sets one, no Mono or Gecko installer, no
# debug chatter.
export DISPLAY=
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

windows_targets=(i686 x86_64)

check_windows_target() {
  [[ " ${windows_targets[*]} " == *" $1 "* ]] || { echo "$0: unknown target '$1'" >&2; exit 2; }
}
loader_for() {
  case "$1" in
    i686) echo wine ;;  # Debian's wine starts the 32-bit loader from wine32:i386
    x86_64) command -v wine64 || { [[ -x /usr/lib/wine/wine64 ]] && echo /usr/lib/wine/wine64; } || echo wine ;;
  esac
}
winearch_for() { [[ "$1" == i686 ]] && echo win32 || echo win64; }
mingw_triple_for() { [[ "$1" == i686 ]] && echo i686-w64-mingw32 || echo x86_64-w64-mingw32; }
# Debian's package names spell the 64-bit architecture with a dash.
mingw_debian_arch_for() { [[ "$1" == i686 ]] && echo i686 || echo x86-64; }
mingw_package_for() { echo "g++-mingw-w64-$(mingw_debian_arch_for "$1")-posix"; }
# Debian's wine64 is installed for either target, as the core's tests always had it.
wine_packages_for() { [[ "$1" == i686 ]] && echo wine wine64 wine32:i386 || echo wine wine64; }

# COM and LPT links alike: a test that names "LPT1" must reach no parallel port either.
remove_port_links() {
  find "$1/dosdevices" -maxdepth 1 \( -iname 'com*' -o -iname 'lpt*' \) -exec rm -f {} +
}
port_links() {
  find "$1/dosdevices" -maxdepth 1 \( -iname 'com*' -o -iname 'lpt*' \) -printf '%f -> %l\n'
}

# Installs whichever of the named Debian packages are missing (as root, or through sudo).
install_missing() {
  local as_root=() missing=() package status
  [[ $(id -u) -eq 0 ]] || as_root=(sudo -n)
  for package in "$@"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
  done
  [[ ${#missing[@]} -gt 0 ]] || return 0
  echo "Installing: ${missing[*]}"
  if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${as_root[@]}" dpkg --add-architecture i386
  fi
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Makes a fresh prefix for the target at the given path, starts one persistent wineserver
# for it (so the programs run afterwards share it and none waits for a server start or
# wineboot), and removes its COM links. The caller ends the server with end_prefix.
start_fresh_prefix() {  # target prefix
  export WINEPREFIX="$2"
  export WINEARCH
  WINEARCH=$(winearch_for "$1")
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  wineserver -p
  "$(loader_for "$1")" wineboot -i
  remove_port_links "$WINEPREFIX"
  if [[ -n "$(port_links "$WINEPREFIX")" ]]; then
    echo "$0: COM links left in $WINEPREFIX/dosdevices" >&2
    exit 1
  fi
}
# The server has run throughout, so no new session can have mapped a port again; checked.
end_prefix() {
  if [[ -n "$(port_links "$WINEPREFIX")" ]]; then
    echo "$0: COM links reappeared in $WINEPREFIX:" >&2
    port_links "$WINEPREFIX" >&2
    wineserver -k || true
    exit 1
  fi
  # Gone for certain before anything starts a new session in the prefix.
  wineserver -k || true
  wineserver -w || true
}

# Serial devices of the machine replaced by /dev/null, seen only inside this namespace.
hide_serial_devices() {
  local device
  for device in /dev/ttyS* /dev/ttyUSB* /dev/ttyACM* /dev/lp* /dev/parport*; do
    [[ -e "$device" ]] || continue
    mount --bind /dev/null "$device"
  done
  # Without real root, uid 0 here is the caller: Wine's socket folder /tmp/.wine-0
  # may belong to the real root, so this namespace gets a /tmp of its own.
  if [[ "${BODOSVIT_CALLER_UID:-0}" != 0 ]]; then
    mount -t tmpfs tmpfs /tmp
  fi
}

# Sets namespace_command to what starts a program in a mount namespace of its own, where
# it may call hide_serial_devices: root makes one directly, anyone else through a user
# namespace. Fails when neither can be had here.
find_namespace_command() {
  if unshare -m --propagation private true 2>/dev/null; then
    namespace_command=(unshare -m --propagation private)
  elif unshare -r -m --propagation private true 2>/dev/null; then
    namespace_command=(env "BODOSVIT_CALLER_UID=$(id -u)" unshare -r -m --propagation private)
  else
    return 1
  fi
}

# Starts a virtual X server on a free display, for Wine's windows, and points DISPLAY at
# it; stop_xvfb ends it.
start_xvfb() {  # work-folder screen
  Xvfb -displayfd 3 -screen 0 "$2" -nolisten tcp 3>"$1/display" 2>"$1/xvfb.log" &
  xvfb_pid=$!
  local _
  for _ in $(seq 100); do
    [[ -s "$1/display" ]] && break
    sleep 0.1
  done
  [[ -s "$1/display" ]] || { echo "$0: Xvfb did not start" >&2; cat "$1/xvfb.log" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$1/display")"
}
stop_xvfb() {
  if [[ -n "${xvfb_pid:-}" ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
  export DISPLAY=
}
