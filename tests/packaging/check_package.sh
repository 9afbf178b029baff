#!/usr/bin/env bash
# Builds the Debian package from a build tree, unpacks it into a scratch root
# with dpkg-deb -x and checks what it installs and what it depends on; runs
# lintian on it when lintian is there.
#   check_package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
source="$2"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/quorvel-package-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" > cpack.log 2>&1) ||
  { cat "$scratch/cpack.log"; exit 1; }
deb="$(ls "$scratch"/out/quorvel_*.deb)"
root="$scratch/root"
dpkg-deb -x "$deb" "$root"

fail=0
expect_file() {
  if [ ! -f "$root$1" ]; then echo "missing: $1"; fail=1; fi
}
expect_file /usr/bin/quorvel
expect_file /usr/bin/quorvel-cli
expect_file /usr/lib/udev/rules.d/60-quorvel.rules
expect_file /usr/share/applications/quorvel.desktop
expect_file /usr/share/icons/hicolor/scalable/apps/quorvel.svg
expect_file /usr/share/mime/packages/quorvel.xml
expect_file /usr/share/man/man1/quorvel.1.gz
expect_file /usr/share/man/man1/quorvel-cli.1.gz
expect_file /usr/share/doc/quorvel/copyright
expect_file /usr/share/doc/quorvel/changelog.gz
expect_file /usr/share/metainfo/invalid.example.quorvel.metainfo.xml
expect_file /usr/share/bash-completion/completions/quorvel-cli
# The manual once, where the program's help reads it.
while IFS= read -r f; do
  expect_file "/usr/share/quorvel/manual/${f#"$source"/docs/manual/}"
done < <(find "$source/docs/manual" -type f ! -name take-screenshots)
# The script that retakes the manual's pictures is no part of it.
if (cd "$root" && find . -name take-screenshots | grep -q .); then
  echo "the manual's screenshot script is installed"; fail=1
fi
if [ -e "$root/usr/share/doc/quorvel/manual" ]; then
  echo "the manual is installed twice (also in /usr/share/doc/quorvel/manual)"; fail=1
fi
# Nothing outside /usr, nothing of the build or test trees.
outside="$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr)"
if [ -n "$outside" ]; then echo "installed outside /usr: $outside"; fail=1; fi
if (cd "$root" && find . -name '*meter-sim*' -o -name '*_test' -o -name 'bench_*' | grep -q .); then
  echo "test or simulator files in the package"; fail=1
fi

# The programs run from the package: the command line answers --help, the
# man pages read, the rule names the meter and the file type names ".qrvl".
"$root/usr/bin/quorvel-cli" --help > "$scratch/help.txt" 2>&1 || { echo "quorvel-cli --help failed"; fail=1; }
grep -q "read" "$scratch/help.txt" || { echo "quorvel-cli --help lists no commands"; fail=1; }
for page in quorvel quorvel-cli; do
  text="$(zcat "$root/usr/share/man/man1/$page.1.gz")"
  for section in NAME SYNOPSIS OPTIONS "EXIT STATUS" FILES EXAMPLES; do
    grep -q "^\.SH $section" <<<"$text" || { echo "$page.1: no $section section"; fail=1; }
  done
done
grep -q '0483' "$root/usr/lib/udev/rules.d/60-quorvel.rules" || { echo "udev rule names no meter"; fail=1; }
grep -q '\*\.qrvl' "$root/usr/share/mime/packages/quorvel.xml" || { echo "MIME type has no .qrvl"; fail=1; }
if file "$root/usr/bin/quorvel" | grep -q "not stripped"; then echo "quorvel not stripped"; fail=1; fi

# Dependencies come from the libraries the programs link (dpkg-shlibdeps),
# plus the run-time loaded libusb 0.1 and Qt platform plugins and the
# documents' fonts.
depends="$(dpkg-deb -f "$deb" Depends)"
for p in libqt6widgets6 libzip4 libc6 libusb-0.1-4 qt6-qpa-plugins fonts-liberation; do
  grep -q "$p" <<<"$depends" || { echo "Depends lacks $p: $depends"; fail=1; }
done
# Qt's own dialogs in Russian come from Qt's translations.
recommends="$(dpkg-deb -f "$deb" Recommends)"
grep -q "qt6-translations-l10n" <<<"$recommends" ||
  { echo "Recommends lacks qt6-translations-l10n: $recommends"; fail=1; }
if command -v appstreamcli > /dev/null; then
  appstreamcli validate --no-net "$root/usr/share/metainfo/invalid.example.quorvel.metainfo.xml" \
    > "$scratch/appstream.txt" 2>&1 || { echo "metainfo:"; cat "$scratch/appstream.txt"; fail=1; }
fi

if command -v lintian > /dev/null; then
  if ! lintian --fail-on error "$deb" > "$scratch/lintian.txt" 2>&1; then
    echo "lintian reports errors:"; cat "$scratch/lintian.txt"; fail=1
  fi
fi
exit $fail
