# CPack project config file, read for each generator: the Debian packages'
# run without CPack's status notes. The one it would print is that the
# program's package has no dependencies, which is so by design: the program
# is linked statically. Warnings and errors still print.
cmake_policy(VERSION 3.25)
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CMAKE_MESSAGE_LOG_LEVEL NOTICE)
endif()
