#!/usr/bin/env bash
# The library as a user gets it. The shared build's install, staged into a
# directory (DESTDIR) as a package is made, and under a home prefix
# ($HOME/.local, with a scratch HOME) other than the configured one; and a
# static-only install, from a small build of the default configuration
# with CMake's default generator. For each, examples/factorize.c built
# against it through pkg-config (PKG_CONFIG_PATH) with the README's lines
# and through the CMake package (examples/consumer, CMAKE_PREFIX_PATH),
# with factors::factors and factors::factors_static, and run; each must
# print examples/factorize.expected. A program linked with the shared
# library runs from a prefix the loader does not search with the rpath
# flag the README gives, or with LD_LIBRARY_PATH. The installed program
# runs, and the Python module, where the build has it, is where Debian's
# Python finds it for /usr, /usr/local and the home prefix. The shared
# library exports the factors_* functions alone, each under the version
# node of the release that added it, and the SONAME of its major version;
# the static one defines no other global symbol. Exit 77 (skipped) without pkg-config.
# Arguments: the build directory (built with BUILD_SHARED_LIBS), the
# source directory.
set -euo pipefail
build=$(realpath "$1")
src=$(realpath "$2")

if ! command -v pkg-config > /dev/null; then
  echo "pkg-config is not installed (Debian package pkgconf)"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
prefix=$(cache CMAKE_INSTALL_PREFIX)
libdir=$(cache CMAKE_INSTALL_LIBDIR)
major=$(cache CMAKE_PROJECT_VERSION_MAJOR)
stage=$work/stage
DESTDIR=$stage cmake --install "$build" > "$work/install.log"
home=$work/home
mkdir "$home"
cmake --install "$build" --prefix "$home/.local" >> "$work/install.log"
unset LD_LIBRARY_PATH PYTHONPATH

failed=0
fail() { echo "FAILED: $*"; failed=1; }

# The libraries' interfaces.
lib=$stage$prefix/$libdir
soname=$(readelf -d "$lib/libfactors.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = "libfactors.so.$major" ] || fail "SONAME is \"$soname\", not libfactors.so.$major"
want_nodes=$(printf '%s\n' "FACTORS_1 factors_code_path" "FACTORS_1 factors_factorize" \
  "FACTORS_1 factors_is_prime" "FACTORS_1 factors_least_prime_factor" \
  "FACTORS_1 factors_least_prime_factors" "FACTORS_1 factors_version" \
  "FACTORS_1.2 factors_parse_lines" "FACTORS_1.2 factors_result_lines" | sort)
want=$(awk '{ print $2 }' <<< "$want_nodes" | sort)
# Every defined dynamic symbol with its version node (the nodes' own
# symbols, FACTORS_1 under FACTORS_1, left out).
exported=$(objdump -T "$lib/libfactors.so" |
  awk '/^[0-9a-f]+ / && !/\*UND\*/ && $(NF-1) != $NF { print $(NF-1), $NF }' | sort)
[ "$exported" = "$want_nodes" ] ||
  fail "libfactors.so exports, by version node:"$'\n'"$exported"
archive_globals=$(nm -g --defined-only "$lib/libfactors.a" | awk 'NF == 3 { print $3 }' | sort)
[ "$archive_globals" = "$want" ] ||
  fail "libfactors.a defines these global symbols:"$'\n'"$archive_globals"

# run NAME PROGRAM: PROGRAM prints the expected factorizations.
args=(91 0 1 2 1000000007 18446744073709551615 4611685975477714963 9223372036854775783)
run() {
  if ! "$2" "${args[@]}" > "$work/out/$1.out" || ! diff -u "$src/examples/factorize.expected" "$work/out/$1.out"; then
    fail "$1"
  fi
}
# linked NAME PROGRAM N: PROGRAM needs the shared library N times (0 or 1).
linked() {
  local n
  n=$(readelf -d "$2" | grep -c "NEEDED.*\[libfactors\.so\.$major\]" || true)
  [ "$n" = "$3" ] || fail "$1: needs libfactors.so.$major $n times, not $3"
}

# consumers NAME ROOT KINDS: the example built against the install whose
# prefix now lies at ROOT, by pkg-config and by CMake; KINDS is "shared
# static" where both libraries are installed, "static" where only the
# static one is.
consumers() {
  local name=$1 root=$2 kinds=$3
  local lib=$root/$libdir out=$work/out/$1
  mkdir -p "$out"
  local -x PKG_CONFIG_PATH=$lib/pkgconfig

  # pkg-config must find this install, not another one on the system.
  local found
  found=$(pkg-config --variable=libdir factors)
  [ "$(realpath "$found")" = "$(realpath "$lib")" ] ||
    fail "$name, pkg-config: libdir is $found, not $lib"
  # The plain line: the shared library where it is installed, else the
  # static one, with its C++ runtime.
  cc -std=c99 -Wall -Wextra -Werror "$src/examples/factorize.c" \
    $(pkg-config --cflags --libs factors) -o "$out/pc_plain"
  if [ "$kinds" = static ]; then
    linked "$name, pkg-config" "$out/pc_plain" 0
    run "$name/pkg_config" "$out/pc_plain"
  else
    linked "$name, pkg-config" "$out/pc_plain" 1
    # Without the rpath flag, LD_LIBRARY_PATH finds the library.
    LD_LIBRARY_PATH=$(pkg-config --variable=libdir factors) run "$name/pkg_config_ld_library_path" "$out/pc_plain"
    cc "$src/examples/factorize.c" $(pkg-config --cflags --libs factors) \
      -Wl,-rpath,"$(pkg-config --variable=libdir factors)" -o "$out/pc_rpath"
    run "$name/pkg_config_rpath" "$out/pc_rpath"
  fi
  # The static library beside the shared one, and a wholly static program.
  cc "$src/examples/factorize.c" $(pkg-config --cflags --libs factors-static) -o "$out/pc_static"
  linked "$name, factors-static" "$out/pc_static" 0
  run "$name/pkg_config_static" "$out/pc_static"
  cc -static "$src/examples/factorize.c" $(pkg-config --cflags --static --libs factors) -o "$out/pc_all_static"
  run "$name/pkg_config_all_static" "$out/pc_all_static"

  # CMake: factors::factors (the shared library where it is installed) and
  # factors::factors_static; the build tree's program runs as it is.
  local kind target
  for target in factors::factors factors::factors_static; do
    kind=${target#factors::}
    if ! cmake -S "$src/examples/consumer" -B "$out/cmake_$kind" \
           -DCMAKE_PREFIX_PATH="$root" -DFACTORS_TARGET=$target > "$out/cmake_$kind.log" 2>&1 ||
       ! cmake --build "$out/cmake_$kind" >> "$out/cmake_$kind.log" 2>&1; then
      cat "$out/cmake_$kind.log"
      fail "$name, CMake, $target: build"
      continue
    fi
    grep -q "^factors_DIR:PATH=$root/" "$out/cmake_$kind/CMakeCache.txt" ||
      fail "$name, CMake, $target: found another factors package"
    linked "$name, CMake, $target" "$out/cmake_$kind/factorize" \
      "$([ $target = factors::factors ] && [ "$kinds" != static ] && echo 1 || echo 0)"
    run "$name/cmake_$kind" "$out/cmake_$kind/factorize"
  done
}

consumers staged "$stage$prefix" "shared static"
consumers home_prefix "$home/.local" "shared static"
"$home/.local/bin/factors" "$src/examples/numbers.txt" > "$work/numbers.out" ||
  fail "the installed program"

# The Python module (python_module PREFIX ROOT: installed under ROOT for
# PREFIX) is in Debian's Python's search path for that prefix.
python=/usr/bin/python3
if compgen -G "$build/python/factors/_factors*.so" > /dev/null; then
  python_module() {
    local init dir
    init=$(find "$2" -path '*/factors/__init__.py' -print -quit 2> /dev/null)
    [ -n "$init" ] || { fail "python, $1: no module installed"; return; }
    dir=$(dirname "$(dirname "$init")")
    dir=$1${dir#"$2"}
    HOME=$home "$python" -c 'import sys; sys.exit(sys.argv[1] not in sys.path)' "$dir" ||
      fail "python, $1: installed in $dir, which $python does not search"
  }
  for python_prefix in /usr /usr/local; do
    DESTDIR=$work/python$python_prefix cmake --install "$build" --prefix "$python_prefix" \
      --component python > /dev/null
    python_module "$python_prefix" "$work/python$python_prefix$python_prefix"
  done
  python_module "$home/.local" "$home/.local"
  # And it imports from the home prefix: Debian's Python's user site.
  got=$(cd "$work" && HOME=$home "$python" -c 'import factors; print(factors.__file__, factors.least_prime_factor(91))')
  [[ $got == "$home/.local/"*" 7" ]] || fail "python, home prefix: imported $got"
fi

# A static-only install: the default configuration (one level of the hot
# code, no tests, to keep this build short), built with CMake's default
# generator in parallel, its library installed under another home prefix.
static_build=$work/static_build
if ! { cmake -S "$src" -B "$static_build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
         -DFACTORS_ONE_LEVEL=x86_64 -DCMAKE_INSTALL_LIBDIR="$libdir" -DCMAKE_C_COMPILER="$(cache CMAKE_C_COMPILER)" \
         -DCMAKE_CXX_COMPILER="$(cache CMAKE_CXX_COMPILER)" &&
       cmake --build "$static_build" -j 6 --target factors_static &&
       cmake --install "$static_build" --prefix "$work/static_home/.local" --component development
     } > "$work/static_build.log" 2>&1; then
  cat "$work/static_build.log"
  fail "the static-only build and install"
else
  [ ! -e "$work/static_home/.local/$libdir/libfactors.so" ] || fail "static-only: a shared library is installed"
  consumers static_only "$work/static_home/.local" static
fi
exit "$failed"
