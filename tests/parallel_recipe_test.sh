#!/usr/bin/env bash
# The README's GNU parallel recipes, run as written: for all cores on files
# cut at awkward places (mode local), for several hosts through ssh_here.sh
# (hosts), with one part failing to read (failure), with the listing going
# to /dev/full (full_device) or to a small tmpfs that fills up (full_disk).
# Exit 77 without parallel, and for full_disk where no tmpfs may be mounted.
# Arguments: mode, the program, README.md, the dynamically linked program
# and the fault shim (tests/fault_shim.c).
set -euo pipefail
mode=$1
# full_disk mounts its tmpfs in a mount namespace of its own, which takes
# the mount away with the test however it ends; without root, a user
# namespace may allow it.
if [ "$mode" = full_disk ] && [ -z "${FACTORS_TEST_OWN_MOUNTS-}" ]; then
  for namespaces in "--mount" "--user --map-root-user --mount"; do
    # shellcheck disable=SC2086
    if unshare $namespaces true 2> /dev/null; then
      export FACTORS_TEST_OWN_MOUNTS=1
      exec unshare $namespaces bash "$0" "$@"
    fi
  done
  echo "skipped: no mount namespace may be made here (needs root or user namespaces)"
  exit 77
fi
exe=$(realpath "$2")
readme=$(realpath "$3")
here=$(dirname "$(realpath "$0")")
source "$here/readme_recipe.sh"

if ! command -v parallel > /dev/null; then
  echo "GNU parallel is not installed (Debian package parallel)"
  exit 77
fi
local_recipe=$(readme_recipe "$readme" "### All cores")
hosts_recipe=$(readme_recipe "$readme" "### Several hosts")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/home" "$work/in"
ln -s "$exe" "$work/bin/factors"
export PATH="$work/bin:$PATH"
# parallel keeps its state under ~/.parallel and takes options from
# $PARALLEL: a home of its own, and only the options this script sets.
export HOME="$work/home"
unset PARALLEL
export PARALLEL_SSH="$here/ssh_here.sh" SSH_HERE_LOG="$work/hosts"

# The inputs: parts are cut at equal byte offsets and then moved to the
# next line feed, so most cuts fall inside a line, some inside a line far
# longer than a part.
digits=$(head -c 3000000 /dev/zero | tr '\0' 7)
write_mixed_lines "$work/in/mixed"
{ seq -50 150; printf '%s\n' "$digits"; seq 2 2 400; printf -- '-%s' "$digits"; } > "$work/in/huge_line_inside"
printf '%s' "$digits" > "$work/in/one_huge_line"
{ seq -500 500 | sed 's/$/\r/'; printf '15\r'; } > "$work/in/crlf"
{ for i in $(seq 300); do printf '1\n-1\n+1\r\n'; done; printf -- '-1'; } > "$work/in/only_1_and_-1"
{ printf '1\n-1\n'; seq 10 30; printf -- '1\n-1\n1'; } > "$work/in/1_and_-1_at_the_ends"
printf '5' > "$work/in/one_short_line"
: > "$work/in/empty"

# run RECIPE INPUT JOBS [DIR]: runs RECIPE in DIR, or else in a fresh
# directory, as $rundir, on a copy of INPUT named big.txt, with JOBS job
# slots on this machine and no standard input; returns the recipe's status.
run() {
  rundir=${4:-$(mktemp -d "$work/run.XXXX")}
  cp "$2" "$rundir/big.txt"
  (cd "$rundir" && PARALLEL="-j $3" && export PARALLEL && eval "$1") < /dev/null
}

fail() {
  echo "$*"
  exit 1
}

# check_same INPUT WHAT: $rundir/big.out is what one factors run writes.
check_same() {
  "$exe" "$1" > "$work/want"
  cmp "$work/want" "$rundir/big.out" || fail "$2 on $(basename "$1") differs from one factors run"
}

# check_unwritten WHAT: the recipe that ran in $rundir, with $status and its
# standard error in $work/err, failed as it must when the listing cannot be
# written: a status other than 0, the reason on standard error, no big.out.
check_unwritten() {
  [ "$status" -ne 0 ] || fail "$1 exited with status 0"
  grep -q "No space left on device" "$work/err" ||
    fail "$1 gave no reason: $(cat "$work/err")"
  [ ! -e "$rundir/big.out" ] || fail "$1 left big.out behind"
}

case $mode in
  local)
    for input in "$work"/in/*; do
      for jobs in 1 2 3 7 16; do
        run "$local_recipe" "$input" "$jobs" || fail "the recipe with $jobs jobs failed on $(basename "$input")"
        check_same "$input" "the recipe with $jobs jobs"
      done
    done
    ;;
  hosts)
    for input in "$work/in/mixed" "$work/in/huge_line_inside"; do
      : > "$SSH_HERE_LOG"
      run "$hosts_recipe" "$input" 1 || fail "the recipe for several hosts failed on $(basename "$input")"
      check_same "$input" "the recipe for several hosts"
      # Most cuts of the other file fall into its long lines, leaving fewer
      # parts than hosts.
      [ "$input" = "$work/in/mixed" ] || continue
      # The hosts of --sshlogin, without their job counts and the local ":".
      hosts=$(sed -n 's/.*--sshlogin \([^ ]*\).*/\1/p' <<< "$hosts_recipe" | tr , '\n' |
              sed 's|^[0-9]*/||; /^:$/d')
      [ -n "$hosts" ] || fail "no host named after --sshlogin in the recipe for several hosts"
      for host in $hosts; do
        grep -qx "$host" "$SSH_HERE_LOG" || fail "the recipe for several hosts sent no part to $host"
      done
    done
    ;;
  failure)
    # factors on the PATH: the dynamically linked program, and in the job
    # that cuts the part numbered $FAIL_PART the shim makes reading fail
    # after 1000 bytes.
    rm "$work/bin/factors"
    cat > "$work/bin/factors" <<WRAPPER
#!/bin/sh
if [ -n "\${FAIL_PART-}" ] && [ "\${PARALLEL_SEQ-}" = "\$FAIL_PART" ]; then
  # An AddressSanitizer build must be let to start with the shim first.
  export LD_PRELOAD="$(realpath "$5")" FACTORS_FAULT_READ_BYTES=1000 \
    ASAN_OPTIONS="\${ASAN_OPTIONS-}:verify_asan_link_order=0"
fi
exec "$(realpath "$4")" "\$@"
WRAPPER
    chmod +x "$work/bin/factors"
    input="$work/in/mixed"
    # Part 0 does not exist: a check that the wrapper runs the program.
    for case in "local 0" "local 1" "local 2" "local 3" "hosts 0" "hosts 2"; do
      read -r which part <<< "$case"
      recipe=${which}_recipe
      status=0
      FAIL_PART=$part run "${!recipe}" "$input" 3 || status=$?
      if [ "$part" = 0 ]; then
        [ "$status" -eq 0 ] || fail "the $which recipe failed with status $status when no part fails"
        check_same "$input" "the $which recipe under the wrapper"
      elif [ "$status" -eq 0 ] || [ -e "$rundir/big.out" ]; then
        fail "the $which recipe with part $part failing: status $status," \
             "$(ls "$rundir" | tr '\n' ' ')left behind"
      fi
    done
    ;;
  full_device)
    # The listing goes to /dev/full, through big.out.part made a link to it.
    for which in local hosts; do
      recipe=${which}_recipe
      rundir=$(mktemp -d "$work/run.XXXX")
      ln -s /dev/full "$rundir/big.out.part"
      status=0
      run "${!recipe}" "$work/in/mixed" 2 "$rundir" 2> "$work/err" || status=$?
      check_unwritten "the $which recipe writing to /dev/full"
    done
    ;;
  full_disk)
    # A tmpfs that holds the input but not its listing, which is twice as
    # long; parallel's temporary files stay in $TMPDIR.
    input="$work/in/mixed"
    size=$(( ($(stat -c %s "$input") / 4096 + 8) * 4096 ))
    [ "$size" -lt "$("$exe" "$input" | wc -c)" ] || fail "the listing fits the tmpfs"
    for which in local hosts; do
      recipe=${which}_recipe
      rundir=$(mktemp -d "$work/run.XXXX")
      if ! error=$(mount -t tmpfs -o size="$size" tmpfs "$rundir" 2>&1); then
        echo "skipped: may not mount a tmpfs here: $error"
        exit 77
      fi
      # After the failed write, parallel's jobs may still be running in
      # there for a while, their output going nowhere: a lazy unmount does
      # not wait for them.
      trap 'umount -q --lazy "$rundir" || true; rm -rf "$work"' EXIT
      status=0
      run "${!recipe}" "$input" 2 "$rundir" 2> "$work/err" || status=$?
      check_unwritten "the $which recipe on a full file system"
      umount --lazy "$rundir"
    done
    ;;
  *) echo "unknown mode: $mode"; exit 2 ;;
esac
