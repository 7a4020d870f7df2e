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
# Nothing else: the folder holds the program's own files only.
test "$(find "$root/Applications/Kelvara" -type f | wc -l)" -eq 2
# Moved as a whole, it is still a bundle.
mv "$root/Applications/Kelvara" "$root/Moved"
test -x "$root/Moved/bin/kelvara"
