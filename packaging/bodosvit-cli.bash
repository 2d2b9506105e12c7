# bash completion for bodosvit-cli. Subcommands and options are read from the program's
# own --help (a subcommand's options from its own), and port names from
# "bodosvit-cli ports", which opens no device: nothing here lists them again.

# The option entries of one help text, one a line: "takes-value name name…", where an
# entry takes a value when its names are followed by one (-p,--port NAME).
_bodosvit_cli_options() {  # help-text
  awk '/^  -/ { entry = substr($0, 3); sub(/  .*/, "", entry)
                flag_value = gsub(/\[=[^]]*\]/, "", entry)  # --show[=VIEW,…]: a flag, its value only after =
                n = split(entry, parts, /[, ]+/); names = ""; value = 0
                for (i = 1; i <= n; i++) if (parts[i] ~ /^-/) names = names " " parts[i]; else if (!flag_value) value = 1
                print value names }' <<<"$1"
}

# Option or subcommand names of one help text: the names in its entry column.
_bodosvit_cli_names() {  # help-text options|subcommands
  if [[ $2 == options ]]; then
    _bodosvit_cli_options "$1" | cut -d' ' -f2- | tr ' ' '\n'
  else
    awk '/^  [a-z][a-z0-9-]*  +[^ ]/ { print $1 }' <<<"$1"
  fi
}

# Whether an option takes a value (--port NAME), so that the next word is that value.
_bodosvit_cli_takes_value() {  # help-text option
  _bodosvit_cli_options "$1" |
    awk -v option="$2" '$1 == 1 { for (i = 2; i <= NF; i++) if ($i == option) found = 1 } END { exit !found }'
}

_bodosvit_cli() {
  local program=${COMP_WORDS[0]} cur=${COMP_WORDS[COMP_CWORD]} prev=
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  local help
  help=$("$program" --help 2>/dev/null) || return 0

  # The subcommand typed so far, if any; a value of an option is not one.
  local subcommands command='' i word
  subcommands=$(_bodosvit_cli_names "$help" subcommands)
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [[ $word == -* && $word != *=* ]] && _bodosvit_cli_takes_value "$help" "$word"; then
      ((i++))
      continue
    fi
    if [[ -z $command ]] && grep -qxF -- "$word" <<<"$subcommands"; then
      command=$word
    fi
  done

  local command_help=
  [[ -n $command ]] && command_help=$("$program" "$command" --help 2>/dev/null)
  case $prev in
    -p|--port)
      mapfile -t COMPREPLY < <(compgen -W "$("$program" ports 2>/dev/null | awk '{ print $1 }')" -- "$cur")
      return 0 ;;
    --vcd)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return 0 ;;
  esac
  if [[ $prev == -* ]] && { _bodosvit_cli_takes_value "$help" "$prev" ||
                            _bodosvit_cli_takes_value "$command_help" "$prev"; }; then
    return 0  # a number or a name of the user's choosing
  fi

  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$(_bodosvit_cli_names "$help" options) $(_bodosvit_cli_names "$command_help" options)" \
                                     -- "$cur")
  elif [[ -z $command ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$subcommands" -- "$cur")
  else
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")  # a subcommand's arguments: pattern and script files
  fi
  return 0
}
complete -F _bodosvit_cli bodosvit-cli
