#!/usr/bin/env bash
# Writes a manual page (roff) for a program from its own --help, and from each
# subcommand's --help when it has subcommands, so that the page says what the program
# says and a new option or subcommand needs no edit here.
# Usage: packaging/manpage.sh [-o FILE] PROGRAM NAME VERSION [SEE-ALSO(1) …]
#
# The help is read as CLI11 and Qt print it: a usage line ("Použití:" or "Usage:") with
# a paragraph of description before or after it, groups headed "NAME:" at the left
# edge, and entries indented by two spaces with their description after a gap of two or
# more spaces, or on the more indented lines below a long name. An indented line with
# neither is an example and is kept as it is; anything else is text.
set -euo pipefail
if [[ ${1:-} == -o ]]; then
  exec >"$2"
  shift 2
fi
program=$1 name=$2 version=$3
shift 3

usage_line='^(Usage|Použití): *'
usage_of() { sed -nE "s/$usage_line//p" <<<"$1" | head -n1; }
description_of() {  # the lines before the usage line, or else the first paragraph after it
  local before
  before=$(sed -E "/$usage_line/,\$d" <<<"$1")
  if [[ -n $before ]]; then echo "$before"; return; fi
  sed -E "0,/$usage_line/d" <<<"$1" | awk 'NF == 0 && seen { exit } NF { seen = 1; print }'
}
body_of() {  # what follows the usage line, less a description printed there
  local rest
  rest=$(sed -E "0,/$usage_line/d" <<<"$1")
  if [[ -z $(sed -E "/$usage_line/,\$d" <<<"$1") ]]; then
    rest=$(awk 'NF == 0 && seen { body = 1 } NF { seen = 1 } body' <<<"$rest")
  fi
  echo "$rest"
}
# Lower-case words in an entry column: the subcommands (options start with a dash).
subcommands_of() { body_of "$1" | awk '/^  [a-z][a-z0-9-]*  +[^ ]/ { print $1 }'; }

escape() { sed -E 's/\\/\\e/g; s/-/\\-/g; s/^([.'"'"'])/\\\&\1/'; }

# roff for a help's body: each group under a heading (.SH, or an italic line within a
# subcommand's part), each entry a tagged paragraph.
body_roff() {  # body heading-style(section|inline)
  escape <<<"$1" | awk -v style="$2" '
    { line[++n] = $0 }
    function out(s) { if (s ~ /^[.'"'"']/) s = "\\&" s; print s }
    function heading(text) {
      if (style == "section") print ".SH " text; else { print ".PP"; print "\\fI" text "\\fR" }
    }
    END {
      open = 0; examples = 0
      for (i = 1; i <= n; i++) {
        l = line[i]
        if (l !~ /^  [^ ]/ && examples) { print ".fi"; examples = 0 }
        if (l == "") { if (open) { print ".PP"; open = 0 }; continue }
        if (l ~ /^[^ ].*:$/) { sub(/:$/, "", l); heading(l); open = 0; continue }
        if (l ~ /^  [^ ]/) {
          if (match(l, /[^ ]  +[^ ]/)) {
            tag = substr(l, 3, RSTART - 2); text = substr(l, RSTART + 1); sub(/^ +/, "", text)
            print ".TP"; print "\\fB" tag "\\fR"; out(text); open = 1; continue
          }
          if (line[i + 1] ~ /^   +[^ ]/) {
            print ".TP"; print "\\fB" substr(l, 3) "\\fR"; open = 1; continue
          }
          if (!examples) { print ".PP"; print ".nf"; examples = 1 }
          out(substr(l, 3)); open = 1; continue
        }
        sub(/^ +/, "", l); out(l); open = 1
      }
      if (examples) print ".fi"
    }'
}

# The date of the sources when a packager fixes it, so that two builds give one page.
date=$(LC_ALL=C date -u -d "@${SOURCE_DATE_EPOCH:-$(date +%s)}" +%Y-%m-%d)
help=$("$program" --help)
description=$(description_of "$help")
usage=$(usage_of "$help")
# The whatis line: the description's first sentence, up to any aside in brackets.
summary=$(tr '\n' ' ' <<<"$description" | sed -E 's/\. .*//; s/ \(.*//; s/[ .,]+$//')

echo ".TH $(tr '[:lower:]' '[:upper:]' <<<"$name") 1 $date \"bodosvit $version\" \"Uživatelské příkazy\""
echo ".SH JMÉNO"
echo "$name \\- $(escape <<<"$summary")"
echo ".SH POUŽITÍ"
# The program by its name: Qt's usage line gives the path it was started by.
echo ".B $(escape <<<"$name")"
[[ $usage == *" "* ]] && escape <<<"${usage#* }"
echo ".SH POPIS"
escape <<<"$description"
body_roff "$(body_of "$help")" section

mapfile -t commands < <(subcommands_of "$help")
if [[ ${#commands[@]} -gt 0 ]]; then
  echo ".SH PŘÍKAZY PODROBNĚ"
  for command in "${commands[@]}"; do
    command_help=$("$program" "$command" --help)
    command_usage=$(usage_of "$command_help")
    echo ".SS $command"
    echo ".B $(escape <<<"${command_usage%% *}")"
    escape <<<"${command_usage#* }"
    echo ".PP"
    escape <<<"$(description_of "$command_help")"
    body_roff "$(body_of "$command_help")" inline
  done
fi

if [[ $# -gt 0 ]]; then
  echo ".SH VIZ TAKÉ"
  references=()
  for page in "$@"; do references+=("\\fB$(escape <<<"${page%%(*}")\\fR(${page#*(}"); done
  (IFS=','; sed 's/,/, /g' <<<"${references[*]}")
fi
