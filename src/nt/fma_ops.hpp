// The back ends of Fma (nt/fma.hpp): four-lane double-precision operations
// for modular arithmetic on integers held exactly in doubles, one static
// interface in two files: FmaNative (nt/fma_ops_x86_64_v3.hpp, AVX2 and FMA)
// and FmaEmulated (nt/fma_ops_emulated.hpp, plain C++, any level). Every
// operation is one correctly rounded IEEE operation per lane, or integer
// work on the lanes' bits, so the two give bit-identical results.
#pragma once

#include <cstdint>

#include "level.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

namespace detail {
// 1.5 * 2^52: a double in [2^52, 2^53), where the spacing is 1, plus an
// integer x with |x| < 2^51 is exactly that double, and its bits are the
// bits of the constant plus x as a 64-bit integer.
inline constexpr double round_shift = 6755399441055744.0;
inline constexpr std::int64_t round_shift_bits = 0x4338000000000000;
}  // namespace detail

// Both back ends: Vec holds four doubles; a mask has bit i for lane i.
// fmadd(a, b, c) = a b + c, fmsub(a, b, c) = a b - c and
// fnmadd(a, b, c) = c - a b, each rounded once. load() and store() move
// signed 64-bit integers of magnitude below 2^51 in and out of lanes
// exactly (load() also takes doubles as they are); bit(a, b) has bit i set
// where bit b of lane i's integer, so converted, is set.
FACTORS_LEVEL_END
}  // namespace factors
