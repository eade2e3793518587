#!/usr/bin/env bash
# The module as a Python user installs it: pip, in a virtual environment
# over Debian's Python that sees its python3-numpy, from a copy of the
# source tree, offline; then the package imports from there, with its type
# hints, and answers. Exit 77 (skipped) without venv or pip.
# Arguments: a build tree configured with FACTORS_PYTHON=ON, which pip's
# build takes the module from (FACTORS_CMAKE_BUILD_DIR) instead of building
# the engine again, and the source directory.
set -euo pipefail
build=$(realpath "$1")
src=$(realpath "$2")
python=/usr/bin/python3

if ! "$python" -c 'import setuptools, wheel' 2> /dev/null; then
  echo "no setuptools or wheel for the build (Debian packages python3-setuptools, python3-wheel)"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! "$python" -m venv --system-site-packages "$work/venv" > "$work/venv.log" 2>&1; then
  cat "$work/venv.log"
  echo "no virtual environment with pip (Debian packages python3-venv, python3-pip)"
  exit 77
fi
tar -C "$src" --exclude='./build*' --exclude=./.git -cf - . | (mkdir "$work/src" && tar -C "$work/src" -xf -)
unset PYTHONPATH
if ! FACTORS_CMAKE_BUILD_DIR=$build "$work/venv/bin/pip" install --no-build-isolation --no-index \
       "$work/src" > "$work/pip.log" 2>&1; then
  cat "$work/pip.log"
  echo "pip install failed"
  exit 1
fi
cd "$work"
got=$(venv/bin/python -c 'import factors; r = factors.least_prime_factors([91, -9, 2**63 - 25]); print(r.dtype, r.tolist())')
want='int64 [7, 3, 9223372036854775783]'
[ "$got" = "$want" ] || { echo "printed \"$got\", not \"$want\""; exit 1; }
where=$(venv/bin/python -c 'import factors, os; print(os.path.dirname(factors.__file__))')
case $where in
  "$work/venv/"*) ;;
  *) echo "factors imported from $where, not the virtual environment"; exit 1 ;;
esac
for file in py.typed __init__.pyi; do
  [ -f "$where/$file" ] || { echo "$file is not installed"; exit 1; }
done

# lacking NAMES... -- PIP...: the install with PIP stops before any build,
# with a message that names each of NAMES and points at Debian's Python.
lacking() {
  local names=() out status=0
  while [ "$1" != -- ]; do names+=("$1"); shift; done
  shift
  out=$("$@" install --no-build-isolation --no-index "$work/src" 2>&1) || status=$?
  [ "$status" != 0 ] || { echo "pip install succeeded with $*"; exit 1; }
  local line
  line=$(grep -m1 'factors: .* lacks' <<< "$out") || { echo "$out"; echo "no message from the backend"; exit 1; }
  for name in "${names[@]}"; do
    [[ $line == *" $name"[,\ ]* ]] || { echo "$out"; echo "the message does not name $name"; exit 1; }
  done
  if ! grep -q '/usr/bin/python3 -m venv --system-site-packages' <<< "$out" ||
     grep -q "invalid command" <<< "$out"; then
    echo "$out"
    echo "pip's message with $*"
    exit 1
  fi
}
# Debian's venv brings pip and setuptools, but not wheel, pybind11 or NumPy.
"$python" -m venv "$work/bare" > /dev/null
lacking wheel pybind11 numpy -- "$work/bare/bin/pip"
# Without setuptools, pip cannot even ask setup.py; Debian's pip runs for it.
"$python" -m venv --without-pip "$work/none" > /dev/null
lacking setuptools wheel pybind11 numpy -- "$python" -m pip --python "$work/none/bin/python"
