#!/usr/bin/env bash
# The command line of the shell scripts under bench/, tests/ and scripts/, sourced by each:
#
#   source "$root/scripts/script_options.sh"
#   script_options MOST "$@"
#
# -h or --help prints the script's usage (its leading comment block) and exits 0; any
# other argument that starts with "-", or more than MOST arguments, is refused with one
# line on stderr and status 2. Run on its own, this file prints this text.

# The leading comment block of the file, without its "# ".
script_usage() {
  awk 'NR == 1 { next } /^#/ { sub(/^# ?/, ""); print; next } { exit }' "$1"
}

script_options() {
  local most=$1 count=0 argument
  shift
  for argument; do
    case $argument in
      -h | --help)
        script_usage "$0"
        exit 0
        ;;
      -*)
        echo "$0: unknown option $argument (--help prints the usage)" >&2
        exit 2
        ;;
      *) count=$((count + 1)) ;;
    esac
  done
  if [ "$count" -gt "$most" ]; then
    echo "$0: too many arguments (--help prints the usage)" >&2
    exit 2
  fi
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  script_options 0 "$@"
  script_usage "$0"
fi
