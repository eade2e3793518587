#!/usr/bin/env bash
# The program on processors older than this one, emulated by qemu-user: it
# must pick code that the emulated processor can run and answer exactly as
# it does here, and level_run must run a level's tests exactly where the
# program would pick that level or a higher one. Arguments: the (static)
# program, the examples folder, level_run.
# Exits 77 (skipped) without qemu-x86_64 (Debian's qemu-user).
set -euo pipefail
exe=$(realpath "$1")
examples=$(realpath "$2")
level_run=$(realpath "$3")
if ! command -v qemu-x86_64 > /dev/null; then
  echo "qemu-x86_64 not found (Debian package qemu-user): skipped"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Every path of the search and of the conversion: the examples' odd lines,
# small and even values, and products of two primes from 24 to 63 bits
# (Pollard-Brent, then ECM with each size's bounds).
{
  cat "$examples/numbers.txt"
  seq -2000 7 30000
  printf '%s\n' 11811643 5541307 62932369 87956303 561738137 431085407 6442452967 3065394953 43452327119 35628194323 397337811509 376414472563 2967041000767 1783731094553 20226494479069 22771506955051 111953459075047 244873370076427 1921943813961401 1400315057169689 15082994658640871 7568215148538491 110542276785440267 58382371588323919 380432092454802257 649468309947837883 5082172918556242463 4063456333024471793
  printf '15\r\n  +0042\n'
} > "$work/input"
"$exe" "$work/input" > "$work/want"

# Emulated processors and the best level each must get. Nehalem has SSE4.2
# but no AVX: the x86-64 baseline. Haswell has x86-64-v3; without any one
# of the features that -march=x86-64-v3 lets the compiler use, it must get
# the baseline too, although it still reports AVX2. (The emulator has no
# AVX-512.)
# Code for a level the processor lacks may also loop instead of failing:
# each run gets a minute, about a hundred times what it needs.
levels="x86_64 x86_64_v3 avx512 avx512_ifma"
while read -r cpu best; do
  if ! timeout 60 qemu-x86_64 -cpu "$cpu" "$exe" "$work/input" > "$work/got"; then
    echo "the program failed or did not end on an emulated $cpu"
    exit 1
  fi
  if ! cmp "$work/want" "$work/got"; then
    echo "the program answered differently on an emulated $cpu"
    exit 1
  fi
  # level_run exits 0 after running the program it is given, 77 when it
  # skips the level.
  want=0
  for level in $levels; do
    status=0
    timeout 60 qemu-x86_64 -cpu "$cpu" "$level_run" "$level" /bin/true || status=$?
    if [ "$status" -ne "$want" ]; then
      echo "on an emulated $cpu, whose best level is $best, level_run $level gave status $status"
      exit 1
    fi
    [ "$level" != "$best" ] || want=77
  done
done <<'CPUS'
Nehalem x86_64
Haswell x86_64_v3
Haswell,-bmi2 x86_64
Haswell,-abm x86_64
Haswell,-movbe x86_64
Haswell,-fma x86_64
Haswell,-f16c x86_64
CPUS
