#!/usr/bin/env bash
# The three descriptions of quorvel-cli agree: every command that
# `quorvel-cli --help` lists, and every option its usage line names, is in the
# man page (its synopsis, its description, the OPTIONS list) and in
# docs/cli.md (a section headed with the command's name that names each
# option). Driven by --help, so a new command or option is checked as soon as
# the program lists it.
#   check_cli_docs.sh QUORVEL_CLI SOURCE_DIR
set -euo pipefail
export LC_ALL=C
cli="$1"
source="$2"
man="$source/packaging/man/quorvel-cli.1"
md="$source/docs/cli.md"

help="$("$cli" --help)"
fail=0
problem() { echo "$1"; fail=1; }

# Roff escapes a minus as "\-"; compare the man page with them removed.
plain_man="$(sed 's/\\-/-/g; s/\\f[BIRP]//g' "$man")"
synopsis="$(awk '/^\.SH SYNOPSIS/{on=1; next} /^\.SH/{on=0} on' <<<"$plain_man")"
description="$(awk '/^\.SH DESCRIPTION/{on=1; next} /^\.SH/{on=0} on' <<<"$plain_man")"
options="$(awk '/^\.SH OPTIONS/{on=1; next} /^\.SH/{on=0} on' <<<"$plain_man")"

commands=0
while IFS= read -r line; do
  [[ "$line" =~ ^\ \ ([a-z][a-z-]*)(\ (.*))?$ ]] || continue
  name="${BASH_REMATCH[1]}"
  usage="${BASH_REMATCH[3]}"
  commands=$((commands + 1))

  # The man page: the command's synopsis lines (up to the next .br), and an
  # entry ".TP / .B name" in the description.
  man_usage="$(awk -v head=".B quorvel-cli $name" '$0 == head {on=1; next} on && /^\.(br|SH)/ {on=0} on' <<<"$synopsis")"
  [ -n "$man_usage" ] || problem "man page: no synopsis of \"$name\""
  grep -qx "\.B $name" <<<"$description" || problem "man page: \"$name\" is not described"

  # docs/cli.md: a heading "## name" or "### name" and its text up to the
  # next heading of any level.
  section="$(awk -v name="$name" '
      /^#+ / { on = ($0 ~ "^#+ " name "$") ; if (on) found=1; next }
      on { print }
      END { if (!found) exit 1 }' "$md")" || { problem "docs/cli.md: no section \"$name\""; continue; }

  for option in $(grep -oE -- '(^|[[ ])--?[a-z][a-z-]*' <<<"$usage" | tr -d '[ ' | sort -u); do
    grep -qE -- "(^|[[ ])$option([] =]|$)" <<<"$man_usage" ||
      problem "man page: the synopsis of \"$name\" lacks $option"
    grep -qE -- "^$option([ ,]|$)" <<<"$(grep -A1 '^\.TP' <<<"$options" | grep -v '^\.TP\|^--$')" ||
      problem "man page: OPTIONS does not explain $option ($name)"
    grep -qF -- "$option" <<<"$section" || problem "docs/cli.md: the section \"$name\" lacks $option"
  done
done <<<"$help"

[ "$commands" -gt 0 ] || problem "quorvel-cli --help lists no command"
echo "$commands commands checked"
exit $fail
