#!/usr/bin/env bash
# Every transcript in README.md (a fenced block whose lines start with
# "$ ") shows what its commands print: each command is run in a scratch
# directory, with examples/ and build/factors at hand and factors on the
# PATH, and its standard output compared with the lines shown under it.
# Timings vary from run to run, so the Performance section is left out.
# Arguments: the program, README.md, the examples directory.
set -euo pipefail
exe=$(realpath "$1")
readme=$(realpath "$2")
examples=$(realpath "$3")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/build"
ln -s "$exe" "$work/bin/factors"
ln -s "$exe" "$work/build/factors"
ln -s "$examples" "$work/examples"
export PATH="$work/bin:$PATH"

# Splits each transcript into cmd.N (the command) and want.N (its output).
(cd "$work" && awk '
  /^## / { skip = /^## Performance/ }
  skip { next }
  /^```/ { block = !block; next }
  block && /^\$ / { n++; print substr($0, 3) > ("cmd." n); printf "" > ("want." n); next }
  block && n && !ended[n] { print >> ("want." n) }
  !block && n { ended[n] = 1 }
' "$readme")

count=0
failed=0
for cmd in "$work"/cmd.*; do
  n=${cmd##*.}
  count=$((count + 1))
  (cd "$work" && bash -c "$(cat "$cmd")") > "$work/got.$n"
  if ! diff -u "$work/want.$n" "$work/got.$n"; then
    echo "README command differs: $(cat "$cmd")"
    failed=1
  fi
done
if [ "$count" -eq 0 ]; then
  echo "no transcripts found in $readme"
  exit 1
fi
exit "$failed"
