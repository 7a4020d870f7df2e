#!/bin/sh
# cmake --install lays out the portable folder: the program and its information file, found by
# the program as its bundle wherever the folder is put.
set -eu
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
cmake --install "$build" --prefix "$root/Applications/Kelvara" >/dev/null
test -x "$root/Applications/Kelvara/bin/kelvara"
grep -q '"CFBundleIdentifier"' "$root/Applications/Kelvara/share/kelvara/Info.json"
grep -q '"KelvaraPublicEDKey"' "$root/Applications/Kelvara/share/kelvara/Info.json"
# Nothing else: the folder holds the program's own files only (the introduction's helper and
# pages where the build has a browser engine).
expected="bin/kelvara
bin/kelvara-draw
bin/kelvara-draw-svg
share/kelvara/Info.json
share/kelvara/kelvara.svg"
if [ -x "$root/Applications/Kelvara/bin/kelvara-intro" ]; then
    expected="$expected
bin/kelvara-intro
share/kelvara/intro/intro-en.html
share/kelvara/intro/intro-ja.html
share/kelvara/intro/intro-ko.html
share/kelvara/intro/intro.css
share/kelvara/intro/intro.js"
fi
actual=$(cd "$root/Applications/Kelvara" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
test "$actual" = "$(printf '%s\n' "$expected" | LC_ALL=C sort)"
# Moved as a whole, it is still a bundle.
mv "$root/Applications/Kelvara" "$root/Moved"
test -x "$root/Moved/bin/kelvara"
