# The install rules: the program, the library with its CMake package and
# pkg-config files, the manual pages; the Python module's are in
# python/CMakeLists.txt.
# A native copy may use any instruction of the building machine, beyond
# those of the level it answers to: such a build stays where it was made.
if(FACTORS_NATIVE)
  install(CODE "message(FATAL_ERROR \"A FACTORS_NATIVE build runs only on processors like the one that built it; it is not installed\")")
endif()

# Installed in three parts, one per Debian package: the program, the shared
# library, and what building against the library needs; the Python module,
# where it is built, is a fourth.
install(TARGETS factors RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(FILES man/factors.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
install(FILES packaging/copyright packaging/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR}
  COMPONENT program)
install(TARGETS ${factors_installed_libraries} EXPORT factorsTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT development)
install(FILES include/factors.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
install(FILES man/factors.3 DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT development)
set(factors_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/factors)
install(EXPORT factorsTargets NAMESPACE factors:: DESTINATION ${factors_cmake_dir}
  COMPONENT development)
include(CMakePackageConfigHelpers)
configure_package_config_file(cmake/factorsConfig.cmake.in factorsConfig.cmake
  INSTALL_DESTINATION ${factors_cmake_dir})
# A program built against 1.x runs with any later 1.x.
write_basic_package_version_file(factorsConfigVersion.cmake COMPATIBILITY SameMajorVersion)
# factors.pc finds the prefix from where it lies (pkg-config's ${pcfiledir}),
# so that it holds wherever the tree is installed: under another --prefix,
# or staged under DESTDIR. A library or header directory given as an
# absolute path stays that path.
cmake_path(SET factors_pc_path NORMALIZE "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(factors_pc_prefix "${CMAKE_INSTALL_PREFIX}")
  set(factors_pc_libdir "${CMAKE_INSTALL_LIBDIR}")
else()
  # One ".." a directory: lib/x86_64-linux-gnu/pkgconfig is three deep.
  string(REGEX REPLACE "[^/]+" ".." factors_pc_up "${factors_pc_path}")
  set(factors_pc_prefix "\${pcfiledir}/${factors_pc_up}")
  cmake_path(GET factors_pc_path PARENT_PATH factors_pc_libdir)
  set(factors_pc_libdir "\${prefix}/${factors_pc_libdir}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(factors_pc_includedir "${CMAKE_INSTALL_INCLUDEDIR}")
else()
  set(factors_pc_includedir "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
# The static library's C++ runtime, as the CMake target links it. factors
# links -lfactors, which the linker takes from the shared library where it
# is installed; that one brings its runtime itself, so the static one's
# goes in Libs.private, for --static. Where only the static library is
# installed, -lfactors is the archive, and the runtime goes in Libs: the
# plain `pkg-config --libs factors` links either install. factors-static
# names the archive itself, for a static link beside the shared library.
set(factors_pc_runtime)
foreach(library IN LISTS factors_cxx_runtime)
  if(library MATCHES "^-" OR IS_ABSOLUTE "${library}")
    list(APPEND factors_pc_runtime "${library}")
  else()
    list(APPEND factors_pc_runtime "-l${library}")
  endif()
endforeach()
list(JOIN factors_pc_runtime " " factors_pc_runtime)
if(BUILD_SHARED_LIBS)
  set(factors_pc_libs "-lfactors")
  set(factors_pc_libs_private "${factors_pc_runtime}")
else()
  set(factors_pc_libs "-lfactors ${factors_pc_runtime}")
  set(factors_pc_libs_private "")
endif()
configure_file(cmake/factors.pc.in factors.pc @ONLY)
configure_file(cmake/factors-static.pc.in factors-static.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/factorsConfig.cmake
  ${PROJECT_BINARY_DIR}/factorsConfigVersion.cmake
  DESTINATION ${factors_cmake_dir} COMPONENT development)
install(FILES ${PROJECT_BINARY_DIR}/factors.pc ${PROJECT_BINARY_DIR}/factors-static.pc
  DESTINATION ${factors_pc_path} COMPONENT development)
