# shellcheck shell=bash
# Sourced by the scripts that build: compiles through ccache when it is installed, so that
# a machine that built the project before rebuilds only what changed, from any checkout.
#
# Each family of builds keeps a cache of its own under ~/.cache/bodosvit/ccache (or
# BODOSVIT_CCACHE_DIR), with its own size limit, so that the large sanitized, ThreadSanitizer
# and Windows objects never evict the everyday ones. Paths below the checkout are hashed
# relative to it and the working folder is left out of the hash: CI clones into a new
# folder each time and still hits. Nothing here relies on the machine's ccache.conf.
#
# Usage: use_ccache <family>; then pass "${ccache_options[@]}" to cmake's configure step.
#   families: host (GCC and clang builds, the package), sanitize (ASan+UBSan, fuzzing),
#             tsan, windows (mingw-w64 builds of the program), windows-qt (Qt for mingw)

use_ccache() {  # family
  ccache_options=()
  if ! command -v ccache >/dev/null || [[ "${BODOSVIT_CCACHE:-on}" == off ]]; then
    return 0
  fi
  local size
  case "$1" in
    host) size=4G ;;
    sanitize|tsan|windows) size=3G ;;
    windows-qt) size=2G ;;
    *) echo "$0: unknown ccache family '$1'" >&2; exit 2 ;;
  esac
  local home=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
  export CCACHE_DIR="${BODOSVIT_CCACHE_DIR:-${XDG_CACHE_HOME:-$home/.cache}/bodosvit/ccache}/$1"
  export CCACHE_MAXSIZE=$size
  export CCACHE_BASEDIR="${ccache_base:-$PWD}"
  export CCACHE_NOHASHDIR=1
  mkdir -p "$CCACHE_DIR"
  # shellcheck disable=SC2034  # read by the script that sources this
  ccache_options=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
}

# How much of a build came from the cache: ccache_mark before it, ccache_summary after.
ccache_counts() {
  ccache --print-stats 2>/dev/null |
    awk -F'\t' '$1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { hit += $2 }
                $1 == "cache_miss" { miss += $2 }
                END { print hit + 0, miss + 0 }'
}
ccache_mark() {
  [[ -n "${CCACHE_DIR:-}" ]] || return 0
  read -r ccache_hits_before ccache_misses_before < <(ccache_counts)
}
ccache_summary() {  # label
  [[ -n "${CCACHE_DIR:-}" ]] || return 0
  local hits misses
  read -r hits misses < <(ccache_counts)
  echo "== $1: ccache $((hits - ${ccache_hits_before:-0})) hits, $((misses - ${ccache_misses_before:-0})) misses"
}
