#!/usr/bin/env bash
# A manual page (factors.1, factors.3): names this version in the section
# its file name ends in, and `mandoc -Tlint` (mode lint) or `groff -man
# -Tutf8` (mode render) finds nothing to warn about. Exit 77, which ctest
# counts as skipped, when the tool is not installed.
set -u
mode=$1 page=$2 version=$3
section=${page##*.}

if ! grep -q "^\.TH FACTORS $section [^ ]* \"factors $version\"" "$page"; then
  echo "$page: .TH does not name factors $version"
  exit 1
fi

case $mode in
  lint) tool=mandoc cmd=(mandoc -Tlint -W all "$page") ;;
  render) tool=groff cmd=(groff -man -Tutf8 -ww -z "$page") ;;
  *) echo "unknown mode: $mode"; exit 2 ;;
esac
if ! command -v "$tool" > /dev/null; then
  echo "$tool is not installed"
  exit 77
fi
out=$("${cmd[@]}" 2>&1)
status=$?
if [ "$status" -ne 0 ] || [ -n "$out" ]; then
  printf '%s\n' "$out"
  echo "${cmd[*]}: status $status"
  exit 1
fi
