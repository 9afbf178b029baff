#!/usr/bin/env bash
# The bash completion of quorvel-cli, sourced into a shell and asked as bash
# asks it: the commands --help lists, a command's options, the choices of an
# option (also written as --option=), and file names for FILE.
#   check_completion.sh QUORVEL_CLI SOURCE_DIR
set -uo pipefail
export LC_ALL=C
cli="$1"
source="$2"
# shellcheck source=/dev/null
. "$source/packaging/quorvel-cli.bash-completion"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/quorvel-completion-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
touch "$scratch/bridge.qrvl" "$scratch/bridge.pdf"

fail=0
# complete WORD... : the sorted answers for the last word.
complete_words() {
  COMP_WORDS=("$cli" "$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="${COMP_WORDS[*]}"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _quorvel_cli
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}
expect() {
  local want="$1"
  shift
  local got
  got="$(complete_words "$@")"
  [ "$got" = "$want" ] || { echo "complete [$*]: \"$got\", expected \"$want\""; fail=1; }
}

commands="$("$cli" --help | sed -n 's/^  \([a-z][a-z-]*\).*/\1/p' | sort | tr '\n' ' ' | sed 's/ $//')"
expect "--help $commands" ""
expect "read report" "re"
expect "meas reg" report p.qrvl --kind ""
expect "decr" summary p.qrvl --kind d
expect "json" summary p.qrvl --format j
expect "--format=json" summary p.qrvl --format=j
expect "csv json" summary p.qrvl --format = ""
expect "A S V" analyse M1.zip --quantity ""
expect "--comments --kind --lang --project-comment --rows -o" report p.qrvl -
expect "--project-comment" report p.qrvl --p
expect "$scratch/bridge.pdf $scratch/bridge.qrvl" report "$scratch/bridge.qrvl" -o "$scratch/b"
expect "$scratch/bridge.pdf $scratch/bridge.qrvl" list "$scratch/br"
exit $fail
