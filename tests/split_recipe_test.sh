#!/usr/bin/env bash
# Runs the README's recipe for several cores (split, one factors per part,
# cat) on a generated file, for several part counts, and checks that its
# output equals that of a single run. Arguments: the program, README.md.
set -euo pipefail
exe=$(realpath "$1")
readme=$(realpath "$2")

# The first sh block under the "Several cores" heading, as written there.
recipe=$(awk '/^## Several cores/ { section = 1; next }
              /^## / { section = 0 }
              section && /^```sh$/ { block = 1; next }
              block && /^```$/ { exit }
              block { print }' "$readme")
if [ -z "$recipe" ]; then
  echo "no sh block under '## Several cores' in $readme"
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
ln -s "$exe" "$work/bin/factors"
export PATH="$work/bin:$PATH"

# Random values of every length and sign, odd lines among them (blanks,
# text, CR LF, 1 and -1, out of range) and a last line without a line feed.
awk 'BEGIN {
  srand(7)
  for (i = 0; i < 20000; i++) {
    r = int(rand() * 20)
    if (r == 0) print ""
    else if (r == 1) print "  +007 x"
    else if (r == 2) printf "%d\r\n", int(rand() * 1e6)
    else if (r == 3) print (rand() < 0.5 ? "1" : "-1")
    else if (r == 4) print "-99999999999999999999"
    else {
      s = rand() < 0.3 ? "-" : ""
      n = 1 + int(rand() * 19)
      for (d = 0; d < n; d++) s = s int(rand() * 10)
      print s
    }
  }
  printf "9223372036854775783"
}' > "$work/big.txt"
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
