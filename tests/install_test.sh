#!/usr/bin/env bash
# The library as a user gets it: the build installed into a staging
# directory (DESTDIR), then examples/factorize.c built against it through
# pkg-config and through the CMake package (examples/consumer), linked with
# the shared and with the static library, and run; each must print
# examples/factorize.expected. The shared library exports the factors_*
# functions alone, under the SONAME of its major version. Exit 77 (skipped)
# without pkg-config.
# Arguments: the build directory (built with BUILD_SHARED_LIBS and
# FACTORS_INSTALL_STATIC), the source directory.
set -euo pipefail
build=$(realpath "$1")
src=$(realpath "$2")

if ! command -v pkg-config > /dev/null; then
  echo "pkg-config is not installed (Debian package pkgconf)"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/stage
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
prefix=$(cache CMAKE_INSTALL_PREFIX)
libdir=$(cache CMAKE_INSTALL_LIBDIR)
major=$(cache CMAKE_PROJECT_VERSION_MAJOR)
DESTDIR=$stage cmake --install "$build" > "$work/install.log"
lib=$stage$prefix/$libdir

failed=0
fail() { echo "FAILED: $*"; failed=1; }

# The shared library's interface.
soname=$(readelf -d "$lib/libfactors.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = "libfactors.so.$major" ] || fail "SONAME is \"$soname\", not libfactors.so.$major"
exported=$(nm -D --defined-only "$lib/libfactors.so" | awk '$2 == "T" { sub(/@.*/, "", $3); print $3 }' | sort)
want_exported=$(printf '%s\n' factors_code_path factors_factorize factors_is_prime \
  factors_least_prime_factor factors_least_prime_factors factors_version)
[ "$exported" = "$want_exported" ] || fail "exported functions: $(echo $exported)"
others=$(nm -D --defined-only "$lib/libfactors.so" | awk '$2 != "T" && $2 != "A"')
[ -z "$others" ] || fail "other exported symbols: $others"

# run NAME PROGRAM: PROGRAM prints the expected factorizations.
args=(91 0 1 2 1000000007 18446744073709551615 4611685975477714963 9223372036854775783)
run() {
  if ! "$2" "${args[@]}" > "$work/$1.out" || ! diff -u "$src/examples/factorize.expected" "$work/$1.out"; then
    fail "$1"
  fi
}

export PKG_CONFIG_SYSROOT_DIR=$stage PKG_CONFIG_LIBDIR=$lib/pkgconfig
# Shared: the program needs libfactors.so.N at run time.
cc -std=c99 -Wall -Wextra -Werror "$src/examples/factorize.c" $(pkg-config --cflags --libs factors) \
  -o "$work/pc_shared"
readelf -d "$work/pc_shared" | grep -q "NEEDED.*\[libfactors.so.$major\]" ||
  fail "pkg-config, shared: not linked to libfactors.so.$major"
LD_LIBRARY_PATH=$lib run pkg_config_shared "$work/pc_shared"
# Static: Libs.private brings what the library needs.
cc -static -std=c99 "$src/examples/factorize.c" $(pkg-config --static --cflags --libs factors) \
  -o "$work/pc_static"
run pkg_config_static "$work/pc_static"
unset PKG_CONFIG_SYSROOT_DIR PKG_CONFIG_LIBDIR

# CMake: factors::factors (the shared library here) and factors::factors_static.
for kind in shared static; do
  target=factors::factors
  [ $kind = static ] && target=factors::factors_static
  if ! cmake -S "$src/examples/consumer" -B "$work/cmake_$kind" -G Ninja \
         -DCMAKE_PREFIX_PATH="$stage$prefix" -DFACTORS_TARGET=$target > "$work/cmake_$kind.log" 2>&1 ||
     ! cmake --build "$work/cmake_$kind" >> "$work/cmake_$kind.log" 2>&1; then
    cat "$work/cmake_$kind.log"
    fail "CMake, $kind: build"
    continue
  fi
  linked=$(readelf -d "$work/cmake_$kind/factorize" | grep -c "NEEDED.*libfactors" || true)
  [ "$linked" = "$([ $kind = shared ] && echo 1 || echo 0)" ] || fail "CMake, $kind: linked wrongly"
  LD_LIBRARY_PATH=$lib run cmake_$kind "$work/cmake_$kind/factorize"
done
exit "$failed"
