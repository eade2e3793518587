// The instruction-set level a translation unit is compiled for. The hot
// code is compiled once per level, each copy in its own inline namespace,
// so that copies built for different processors never stand in for each
// other at link time.
#pragma once

#include <type_traits>

#include "cpu.hpp"

// Set by the build for each level's copy; code built once (the entry
// point, tests) sees the lowest level.
#ifndef FACTORS_LEVEL
#define FACTORS_LEVEL x86_64
#endif

#define FACTORS_LEVEL_BEGIN inline namespace FACTORS_LEVEL {
#define FACTORS_LEVEL_END }

// The level's name, as isa_name() gives it. The copy of a native build
// (-march=native) is given the name of the highest level its instructions
// include.
#ifndef FACTORS_LEVEL_NAME
#define FACTORS_LEVEL_NAME_OF(level) #level
#define FACTORS_LEVEL_NAME_EXPANDED(level) FACTORS_LEVEL_NAME_OF(level)
#define FACTORS_LEVEL_NAME FACTORS_LEVEL_NAME_EXPANDED(FACTORS_LEVEL)
#endif

// What this translation unit's flags allow, read from the compiler's macros
// here alone: FACTORS_HAS_<level> is 1 where the flags include that level's
// instructions. A kernel's file for a level holds its code under that
// level's macro (doc/DEVELOPING.md).
#if defined(__AVX2__) && defined(__FMA__) && defined(__BMI2__)
#define FACTORS_HAS_X86_64_V3 1
#else
#define FACTORS_HAS_X86_64_V3 0
#endif
#if FACTORS_HAS_X86_64_V3 && defined(__AVX512F__) && defined(__AVX512VL__) && \
    defined(__AVX512DQ__) && defined(__AVX512BW__)
#define FACTORS_HAS_AVX512 1
#else
#define FACTORS_HAS_AVX512 0
#endif
#if FACTORS_HAS_AVX512 && defined(__AVX512IFMA__)
#define FACTORS_HAS_AVX512_IFMA 1
#else
#define FACTORS_HAS_AVX512_IFMA 0
#endif

namespace factors {
FACTORS_LEVEL_BEGIN

// The highest level whose instructions this translation unit may use (a
// native build's copy: the highest its instructions include).
inline constexpr Isa compiled_isa = FACTORS_HAS_AVX512_IFMA ? Isa::avx512_ifma
                                    : FACTORS_HAS_AVX512    ? Isa::avx512
                                    : FACTORS_HAS_X86_64_V3 ? Isa::x86_64_v3
                                                            : Isa::x86_64;

// ByIsa<X86_64, X86_64V3, Avx512, Avx512Ifma>: the version of a kernel that
// this level runs, one type a level, lowest first, each level's by default
// the one below's (doc/DEVELOPING.md). Only the chosen one need be defined
// here; the others are only named.
template <class X86_64, class X86_64V3 = X86_64, class Avx512 = X86_64V3,
          class Avx512Ifma = Avx512>
using ByIsa = std::conditional_t<
    compiled_isa == Isa::avx512_ifma, Avx512Ifma,
    std::conditional_t<compiled_isa == Isa::avx512, Avx512,
                       std::conditional_t<compiled_isa == Isa::x86_64_v3, X86_64V3, X86_64>>>;

FACTORS_LEVEL_END
}  // namespace factors
