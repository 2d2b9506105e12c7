#!/usr/bin/env bash
# Checks a manual page made by packaging/manpage.sh: man formats it without a warning,
# its NAME line is what whatis and apropos read, and every option and subcommand of the
# program's help is on it.
# Usage: packaging/test-manpage.sh PROGRAM PAGE
set -euo pipefail
program=$1 page=$2
failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }

warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
[[ -z $warnings ]] || fail "man warns: $warnings"
whatis=$(lexgrog "$page" | sed -n 's/^[^:]*: "\(.*\)"$/\1/p')
[[ $whatis == "$(basename "$page" .1) - "?* ]] || fail "no NAME line for whatis: $(lexgrog "$page")"

text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$page" 2>/dev/null)
help=$(QT_QPA_PLATFORM=offscreen "$program" --help)
while read -r option; do
  grep -qF -- "$option" <<<"$text" || fail "the page lacks $option"
done < <(awk '/^  -/ { entry = substr($0, 3); sub(/  .*/, "", entry); print entry }' <<<"$help")
while read -r command; do
  [[ -n $command ]] || continue
  grep -qx "   $command" <<<"$text" || fail "the page has no part for the subcommand $command"
  while read -r option; do
    grep -qF -- "$option" <<<"$text" || fail "the page lacks $command's $option"
  done < <("$program" "$command" --help | awk '/^  -/ { entry = substr($0, 3); sub(/  .*/, "", entry); print entry }')
done < <(awk '/^  [a-z][a-z0-9-]*  +[^ ]/ { print $1 }' <<<"$help")
exit $failed
