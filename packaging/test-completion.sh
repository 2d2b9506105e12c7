#!/usr/bin/env bash
# Checks the bash completion against a built bodosvit-cli, as bash calls it after a Tab.
# Usage: packaging/test-completion.sh PROGRAM COMPLETION-FILE
set -euo pipefail
program=$(realpath "$1")
completion=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
ln -s "$program" "$work/bin/bodosvit-cli"
export PATH="$work/bin:$PATH"
cd "$work"
touch pattern.txt
# shellcheck source=bodosvit-cli.bash
source "$completion"
[[ $(complete -p bodosvit-cli) == *"-F _bodosvit_cli"* ]] || { echo "no completion for bodosvit-cli" >&2; exit 1; }

failed=0
# What a Tab after the typed words offers; the last word is the one being completed.
offers() {
  COMP_WORDS=(bodosvit-cli "$@")
  COMP_CWORD=$(($# ))
  COMP_LINE="${COMP_WORDS[*]}"
  COMP_POINT=${#COMP_LINE}
  _bodosvit_cli
  printf '%s\n' "${COMPREPLY[@]}" | sort
}
expect() {  # description expected-words… -- typed-words…
  local what=$1; shift
  local expected=() typed
  while [[ $1 != -- ]]; do expected+=("$1"); shift; done
  shift
  typed=$(offers "$@")
  local want
  want=$(printf '%s\n' "${expected[@]}" | sort)
  if [[ $typed != "$want" ]]; then
    echo "FAILED: $what: typed '$*', offered:" >&2
    echo "$typed" | sed 's/^/  /' >&2
    echo "expected:" >&2
    echo "$want" | sed 's/^/  /' >&2
    failed=1
  fi
}
contains() {  # description word -- typed-words…
  local what=$1 word=$2; shift 3
  if ! offers "$@" | grep -qxF -- "$word"; then
    echo "FAILED: $what: typed '$*', '$word' not offered" >&2
    failed=1
  fi
}

# Every subcommand of the program's help, and only those, on an empty word.
subcommands=$(bodosvit-cli --help | awk '/^  [a-z][a-z0-9-]*  +[^ ]/ { print $1 }')
[[ $(wc -l <<<"$subcommands") -ge 10 ]] || { echo "the help lists too few subcommands: $subcommands" >&2; exit 1; }
mapfile -t all <<<"$subcommands"
expect "subcommands" "${all[@]}" -- ""
expect "subcommands after the port" "${all[@]}" -- --port SIM4 ""
expect "a subcommand by its start" selftest scan -- s
expect "the virtual ports by their start" SIM1 SIM2 SIM3 SIM4 SIM5 SIM6 SIM7 SIM8 SIM9 -- --port S
expect "the short port option" SIM4 -- -p SIM4
expect "global options" --sim-modules --sim-fast --sim-power-cycle --sim-unplug-after --sim-adapter --sim-input \
  --sim-wiring -- --sim-
contains "a subcommand's own option" --module -- --port SIM4 write --mod
contains "global options after a subcommand" --show -- --port SIM4 on --sh
expect "nothing for a number" -- --modules ""
expect "nothing for a subcommand's value" -- write --module ""
expect "no subcommand after a subcommand" pattern.txt -- --port SIM4 pattern pat
contains "a file for --vcd" pattern.txt -- --vcd p
exit $failed
