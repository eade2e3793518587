# CPack pre-build script: turns the staged install tree into the layout a
# Debian package needs (Debian Policy 10.9, 12.1, 12.7): directories 0755,
# manual page and changelog compressed with gzip -9n (no name or time stamp
# in the file), the program without the compiler's version notes, as
# dh_strip leaves it, and the package's lintian overrides.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
foreach(file share/man/man1/factors.1 share/doc/factors/changelog)
  execute_process(COMMAND gzip -9nf "${root}/${file}" COMMAND_ERROR_IS_FATAL ANY)
  file(CHMOD "${root}/${file}.gz" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
execute_process(COMMAND strip --remove-section=.comment --remove-section=.note
  "${root}/bin/factors" COMMAND_ERROR_IS_FATAL ANY)
file(MAKE_DIRECTORY "${root}/share/lintian/overrides")
file(COPY_FILE "${CPACK_FACTORS_PACKAGING_DIR}/lintian-overrides"
  "${root}/share/lintian/overrides/factors")
file(CHMOD "${root}/share/lintian/overrides/factors"
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# Directories made on the way to a file take the builder's umask.
file(CHMOD_RECURSE "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
