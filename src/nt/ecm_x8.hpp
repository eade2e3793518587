// ECM stage 1 on eight curves at once with AVX-512 IFMA (52-bit multiply-
// add), for moduli below 2^63. Hot: the vector ladder step.
#pragma once

#include <array>
#include <cstdint>

#include "level.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

// True when this build has the vector stage 1 (compiled for a target with
// AVX-512 IFMA); ecm_stage1_x8() must not be called otherwise.
constexpr bool ecm_x8_available() {
#if defined(__AVX512F__) && defined(__AVX512IFMA__)
  return true;
#else
  return false;
#endif
}

using Lanes = std::array<std::uint64_t, 8>;

// For odd n < 2^63 and, per lane, a curve's (A + 2) / 4 and the x of its
// start point (z = 1), both plain residues in [0, n): k * (x0 : 1) as plain
// residues (x, z), k given as k_bits bits in little-endian words.
void ecm_stage1_x8(std::uint64_t n, const Lanes& a24, const Lanes& x0,
                   const std::uint64_t* k, int k_bits, Lanes& x, Lanes& z);

FACTORS_LEVEL_END
}  // namespace factors
