#!/usr/bin/env bash
# The program on processors older than this one, emulated by qemu-user: it
# must pick code that the emulated processor can run and answer exactly as
# it does here. Arguments: the (static) program, the examples folder.
# Exits 77 (skipped) without qemu-x86_64 (Debian's qemu-user).
set -euo pipefail
exe=$(realpath "$1")
examples=$(realpath "$2")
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

# Nehalem has SSE4.2 but no AVX: the x86-64 baseline. Haswell has AVX2,
# BMI2 and FMA: x86-64-v3.
for cpu in Nehalem Haswell; do
  if ! qemu-x86_64 -cpu "$cpu" "$exe" "$work/input" > "$work/got-$cpu"; then
    echo "the program failed on an emulated $cpu"
    exit 1
  fi
  if ! cmp "$work/want" "$work/got-$cpu"; then
    echo "the program answered differently on an emulated $cpu"
    exit 1
  fi
done
