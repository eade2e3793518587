// The three ranges of Montgomery residues and their rules (add, sub,
// canonical, equal), written once over one primitive of a back end,
// mod_sub(); Montgomery, Mul32 and Ifma take them, each with its own
// REDC. A new back end, or a model over a wider range, gives mod_sub() and
// reuses the rules.
#pragma once

#include <cstdint>

#include "level.hpp"
#include "nt/force_inline.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

using u64 = std::uint64_t;
using u128 = unsigned __int128;

// Which moduli a Montgomery context accepts. Smaller ones allow cheaper
// steps: below 2^63 a sum of two residues cannot wrap, and below 2^62
// residues may stay in [0, 2n), since products of those are below n*2^64
// and REDC needs no final correction.
enum class ModulusRange { below_2_64, below_2_63, below_2_62 };

// All ones when c holds, else zero.
constexpr u64 mask_if(bool c) { return 0 - static_cast<u64>(c); }

// The rules of a range, for residues mod n kept below bound: 2n for the
// lazy ones (below_2_62), whose equal residues may differ by n; n for the
// strict (below_2_63) and the wide (below_2_64), whose sums may pass 2^64.
// A back end B gives, on its values (one lane or a vector of lanes):
//   add(a, b), sub(a, b): wrapping modulo 2^64;
//   mod_sub(a, b, m): a - b, plus m where a < b, for a - b + m < 2^64 and
//     |a - b| < 2^63;
//   mod_sub_wide(a, b, m): the same for any a, b, m (the wide range only);
//   cmpeq(a, b): the mask of the equal lanes.
// Corrections are masks, not branches: in ECM the conditions are random,
// and a mispredicted branch costs more than a whole multiplication.
template <ModulusRange range>
struct Residues {
  static constexpr bool lazy = range == ModulusRange::below_2_62;
  static constexpr bool wide = range == ModulusRange::below_2_64;

  static constexpr u64 bound(u64 n) { return lazy ? 2 * n : n; }

  template <class B, class V>
  FACTORS_FORCE_INLINE static V add(const V& a, const V& b, const V& n, const V& bound) {
    // A wide sum may pass 2^64: a - (n - b) instead.
    if constexpr (wide) return B::mod_sub_wide(a, B::sub(n, b), n);
    return B::mod_sub(B::add(a, b), bound, bound);
  }
  template <class B, class V>
  FACTORS_FORCE_INLINE static V sub(const V& a, const V& b, const V& n, const V& bound) {
    if constexpr (wide) return B::mod_sub_wide(a, b, n);
    return B::mod_sub(a, b, bound);
  }
  // The representative in [0, n).
  template <class B, class V>
  FACTORS_FORCE_INLINE static V canonical(const V& a, const V& n) {
    if constexpr (lazy) return B::mod_sub(a, n, n);
    return a;
  }
  // Whether a and b are the same residue, lane by lane.
  template <class B, class V>
  FACTORS_FORCE_INLINE static unsigned equal(const V& a, const V& b, const V& n) {
    return static_cast<unsigned>(B::cmpeq(canonical<B>(a, n), canonical<B>(b, n)));
  }
};

// The back end of one lane in a scalar register.
struct ScalarResidues {
  FACTORS_FORCE_INLINE static u64 add(u64 a, u64 b) { return a + b; }
  FACTORS_FORCE_INLINE static u64 sub(u64 a, u64 b) { return a - b; }
  FACTORS_FORCE_INLINE static u64 mod_sub(u64 a, u64 b, u64 m) {
    return a - b + (m & mask_if(a < b));
  }
  FACTORS_FORCE_INLINE static u64 mod_sub_wide(u64 a, u64 b, u64 m) { return mod_sub(a, b, m); }
  FACTORS_FORCE_INLINE static unsigned cmpeq(u64 a, u64 b) { return a == b ? 1u : 0u; }
};

FACTORS_LEVEL_END
}  // namespace factors
