#!/usr/bin/env bash
# The Debian package, made as the package preset makes it but in a scratch
# directory, passes lintian without an error or a warning, and its changelog
# is for its version. Exit 77 (skipped) when lintian is not installed.
# Argument: the source directory.
set -euo pipefail
src=$(realpath "$1")

if ! command -v lintian > /dev/null; then
  echo "lintian is not installed (Debian package lintian)"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Builds only the program: the package preset turns the tests off.
if ! { cmake -S "$src" --preset package -B "$work/build" &&
       cmake --build "$work/build" &&
       cpack -G DEB --config "$work/build/CPackConfig.cmake" -B "$work/out"; } > "$work/log" 2>&1; then
  cat "$work/log"
  echo "building the package failed"
  exit 1
fi
deb=$(echo "$work"/out/factors_*.deb)
# lintian leaves a binary package's changelog unread: its latest entry must
# name the version being packaged.
version=$(dpkg-deb -f "$deb" Version)
latest=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/factors/changelog.gz |
         gzip -dc | sed -n 1p)
if [[ $latest != "factors ($version) "* ]]; then
  echo "the changelog's latest entry, \"$latest\", is not for version $version"
  exit 1
fi
status=0
out=$(lintian --fail-on error,warning "$deb" 2>&1) || status=$?
# lintian warns when run as root, as CI runs it; that line is no finding.
grep -v '^running with root privileges' <<< "$out" || true
exit "$status"
