#!/usr/bin/env bash
# Runs the README's recipe for several cores without GNU parallel (split, one
# factors per part, cat) on a generated file, for several part counts, and
# checks that its output equals that of a single run, and that a failing
# part leaves no joined output. Arguments: the program, README.md.
set -euo pipefail
exe=$(realpath "$1")
readme=$(realpath "$2")
source "$(dirname "$0")/readme_recipe.sh"

recipe=$(readme_recipe "$readme" "### Without GNU parallel")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
ln -s "$exe" "$work/bin/factors"
export PATH="$work/bin:$PATH"

write_mixed_lines "$work/big.txt"
factors "$work/big.txt" > "$work/want"

for parts in 1 3 12; do
  run="$work/run$parts"
  mkdir "$run"
  cp "$work/big.txt" "$run/"
  (cd "$run" && nproc() { echo "$parts"; } && eval "$recipe")
  if ! cmp "$work/want" "$run/big.out"; then
    echo "the recipe with $parts parts differs from a single run"
    exit 1
  fi
done

# One part whose factors fails (a directory where the part should be: a
# read error) must leave no big.out.
run="$work/failing"
mkdir "$run"
cp "$work/big.txt" "$run/"
(cd "$run" && nproc() { echo 3; } && split() { command split "$@" && rm part.01 && mkdir part.01; } &&
  eval "$recipe") 2> "$work/stderr" || true
if [ -e "$run/big.out" ] || ! grep -q . "$work/stderr"; then
  echo "the recipe joined the output of a failed part, or said nothing"
  exit 1
fi
