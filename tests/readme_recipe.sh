# Shared by the tests of the README's recipes for several cores (sourced):
# a recipe as written in README.md, and an input file of odd lines.

# readme_recipe README HEADING: prints the first sh block of the section
# whose heading line starts with HEADING, or fails when there is none.
readme_recipe() {
  local recipe
  # Fences are followed everywhere, so a "#" line inside a block is never
  # taken for a heading.
  recipe=$(awk -v heading="$2" '
    /^```/ {
      if (fence) { fence = 0; if (found) exit; next }
      fence = 1
      found = section && $0 == "```sh"
      next
    }
    fence { if (found) print; next }
    /^#/ { section = index($0, heading) == 1 }' "$1")
  if [ -z "$recipe" ]; then
    echo "no sh block under '$2' in $1" >&2
    return 1
  fi
  printf '%s\n' "$recipe"
}

# write_mixed_lines FILE: random values of every length and sign with odd
# lines among them (blanks, text, CR LF, 1 and -1, out of range) and a last
# line without a line feed.
write_mixed_lines() {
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
  }' > "$1"
}
