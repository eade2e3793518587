# The instruction-set levels the hot code is compiled for, their compiler
# flags, the copies each part of the build holds, and factors_level_source()
# for code that tests or benchmarks one level. Sets factors_levels,
# factors_program_levels, factors_engine_copies, factors_program_copies,
# factors_level_flags_<level>, factors_level_name_<copy> and
# factors_lowest_level.
# The hot code is compiled once per instruction-set level, each copy in its
# own namespace (src/level.hpp): the library's search (number theory and
# its entries) and text entries and, apart from them, the program's loop
# of reading, conversion and formatting. Each picks the best level the processor has
# (src/cpu.cpp, src/dispatch.cpp, src/app/stream_dispatch.cpp). Levels, lowest
# first, with their compiler flags. The avx512 level, which the Skylake and
# Cascade Lake servers take, vectorises in 256-bit registers: there 512-bit
# multiplies lower the clock of the whole core (its trial division's
# vpmullq was 512 bits wide), and on Zen 5 both widths ran as fast.
set(factors_levels x86_64 x86_64_v3 avx512 avx512_ifma)
set(factors_level_flags_x86_64 "")
set(factors_level_flags_x86_64_v3 -march=x86-64-v3)
set(factors_level_flags_avx512 -march=x86-64-v4 -mprefer-vector-width=256)
set(factors_level_flags_avx512_ifma -march=x86-64-v4 -mavx512ifma)
# A build of one level, for measuring one path, builds the program for that
# level alone; on a processor without it the program says so and stops. The
# library also holds the baseline, which it runs there instead.
set(factors_program_levels ${factors_levels})
if(FACTORS_NATIVE)
  set(factors_level_flags_native -march=native)
  # The native copy answers to the name of the highest level its
  # instructions include, as the compiler's macros for -march=native tell.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -march=native -dM -E -x c++ /dev/null
    OUTPUT_VARIABLE native_macros COMMAND_ERROR_IS_FATAL ANY)
  set(factors_level_name_native x86_64)
  set(need_x86_64_v3 AVX2 FMA BMI BMI2 F16C LZCNT MOVBE)
  set(need_avx512 ${need_x86_64_v3} AVX512F AVX512BW AVX512CD AVX512DQ AVX512VL)
  set(need_avx512_ifma ${need_avx512} AVX512IFMA)
  foreach(level x86_64_v3 avx512 avx512_ifma)
    set(has_all ON)
    foreach(feature IN LISTS need_${level})
      if(NOT native_macros MATCHES "#define __${feature}__ ")
        set(has_all OFF)
      endif()
    endforeach()
    if(has_all)
      set(factors_level_name_native ${level})
    endif()
  endforeach()
  message(STATUS "The native copy's level: ${factors_level_name_native}")
  set(factors_program_levels native)
  set(factors_levels x86_64 native)
elseif(FACTORS_ONE_LEVEL)
  if(NOT FACTORS_ONE_LEVEL IN_LIST factors_levels)
    message(FATAL_ERROR "FACTORS_ONE_LEVEL: no level named ${FACTORS_ONE_LEVEL}")
  endif()
  set(factors_program_levels ${FACTORS_ONE_LEVEL})
  set(factors_levels x86_64 ${FACTORS_ONE_LEVEL})
  list(REMOVE_DUPLICATES factors_levels)
endif()
# The copies: one per level, and on AMD's processors (CPUID) a second copy
# of the IFMA level, tuned for Zen: the generic tuning suits the Intel
# processors with IFMA, and Zen 5 ran some classes slower with it than
# with -mtune=znver3 (bench/README.md).
set(factors_engine_copies ${factors_levels})
set(factors_program_copies ${factors_program_levels})
if(avx512_ifma IN_LIST factors_levels)
  set(factors_level_flags_avx512_ifma_zen ${factors_level_flags_avx512_ifma} -mtune=znver3)
  set(factors_level_name_avx512_ifma_zen avx512_ifma)
  set(factors_copy_tuning_avx512_ifma_zen zen)
  list(APPEND factors_engine_copies avx512_ifma_zen)
  if(avx512_ifma IN_LIST factors_program_levels)
    list(APPEND factors_program_copies avx512_ifma_zen)
  endif()
endif()
# engine_copies.inc and program_copies.inc list each copy as
# FACTORS_COPY(level, namespace, tuning) for the dispatchers.
foreach(part engine program)
  set(copies "")
  foreach(copy IN LISTS factors_${part}_copies)
    if(NOT DEFINED factors_level_name_${copy})
      set(factors_level_name_${copy} ${copy})
    endif()
    if(NOT DEFINED factors_copy_tuning_${copy})
      set(factors_copy_tuning_${copy} generic)
    endif()
    string(APPEND copies
      "FACTORS_COPY(${factors_level_name_${copy}}, ${copy}, ${factors_copy_tuning_${copy}})\n")
  endforeach()
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/${part}_copies.inc CONTENT "${copies}")
endforeach()
list(GET factors_levels 0 factors_lowest_level)

# factors_level_source(<var> <source> <level> [<line>...]): a copy of
# <source> for <level>, as tests and benchmarks of the vector paths need: a
# file in the build tree that sets FACTORS_LEVEL (and any <line>s) and
# includes <source>, compiled with the level's flags. Sets <var> to it.
function(factors_level_source var source level)
  get_filename_component(name ${source} NAME)
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/${level}/${name})
  set(lines "#undef FACTORS_LEVEL\n#define FACTORS_LEVEL ${level}\n")
  foreach(line IN LISTS ARGN)
    string(APPEND lines "${line}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${copy} CONTENT "${lines}#include \"${source}\"\n")
  set_source_files_properties(${copy} PROPERTIES
    COMPILE_OPTIONS "${factors_level_flags_${level}}")
  set(${var} ${copy} PARENT_SCOPE)
endfunction()
