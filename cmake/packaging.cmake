# The Debian packages, made by CPack from the install rules' components.
# `cpack -G DEB` in a build of the package preset makes four packages,
# which lintian passes (tests/lintian_test.sh): factors (the program),
# libfactors1 (the shared library), libfactors-dev (what building against
# it needs) and python3-factors (the Python module). The program stays
# linked statically there too, as everywhere: dynamic loading costs a
# noticeable part of a small run at every start (bench/README.md); the
# package says so to lintian (packaging/lintian-overrides).
set(CPACK_PACKAGE_CONTACT "factors maintainers <maintainers@users.noreply.c-seed-dbcc5a1d.example>")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program)
if(BUILD_SHARED_LIBS)
  list(APPEND CPACK_COMPONENTS_ALL library development)
endif()
if(FACTORS_PYTHON_BUILT)
  list(APPEND CPACK_COMPONENTS_ALL python)
endif()
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME factors)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libfactors${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libfactors-dev)
set(CPACK_COMPONENT_PROGRAM_DESCRIPTION
  "write each integer of a file as a quotient times its least divisor
factors reads a text file with one integer per line and writes each signed
64-bit value as value=quotient*divisor with its least divisor of 2 or more,
in microseconds even for large primes and products of two large primes.")
set(factors_library_description
  "libfactors finds the least prime factor, primality and factorization of
unsigned 64-bit integers in microseconds for every value, one at a time or
many at once spread over the processor's vector units, with the code for
the best instruction set the processor has picked at run time.")
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION
  "least prime factors and factorization of 64-bit integers
${factors_library_description}
.
This package holds the shared library.")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
  "least prime factors of 64-bit integers - development files
${factors_library_description}
.
This package holds the header, the static library, the CMake package, the
pkg-config file and the manual page needed to build programs with it.")
set(CPACK_COMPONENT_PYTHON_DESCRIPTION
  "least prime factors of 64-bit integers - Python 3 module
${factors_library_description}
.
This package holds the Python 3 module factors, with NumPy arrays in and
out.")
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-factors)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
# The module is built for one version of Python's ABI; the libraries it
# links come from dpkg-shlibdeps.
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
  "python3 (>= ${factors_python_version}), python3 (<< ${factors_python_next}), python3-numpy")
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The shared library's package tells ldconfig by a trigger, as Debian asks
# (a control file's name in the package is its file name); the maintainer
# scripts CPack writes to run ldconfig go (packaging/deb_finish.cmake).
configure_file(packaging/libfactors-triggers ${PROJECT_BINARY_DIR}/library-control/triggers COPYONLY)
# Its shlibs file, so that programs linked with the library depend on it,
# at this version or later. Written here rather than by CPack
# (CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS), which would look for a soname in
# every package's shared objects, the Python module's too, and warn that
# the module has none, as no module does.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/library-control/shlibs CONTENT
  "libfactors ${PROJECT_VERSION_MAJOR} ${CPACK_DEBIAN_LIBRARY_PACKAGE_NAME} (>= ${PROJECT_VERSION})\n")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA
  ${PROJECT_BINARY_DIR}/library-control/triggers ${PROJECT_BINARY_DIR}/library-control/shlibs)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
  "libfactors${PROJECT_VERSION_MAJOR} (= ${PROJECT_VERSION})")
# The manual page shows how to use all cores and other hosts with it.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SUGGESTS parallel)
set(CPACK_STRIP_FILES ON)
# Control files 0644 whatever the umask; the script sets the modes of the
# directories, compresses the manual pages and changelogs, and gives each
# package its copyright and changelog.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/deb_layout.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/deb_finish.cmake)
set(CPACK_FACTORS_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(CPACK_FACTORS_LIBRARY_PACKAGE ${CPACK_DEBIAN_LIBRARY_PACKAGE_NAME})
# Without CPack's note that the (static) program's package has no
# dependencies.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/cpack_project.cmake)
# The licence, MIT: in the Debian packages, each package's copyright file
# (packaging/copyright, Expat); for CPack's other generators, these.
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
include(CPack)
