// The lane arithmetic that primality testing and ECM are written over:
// modular multiplication on `width` lanes at once, each lane with its own
// odd modulus, and the lane family, the arithmetics the engine takes for
// each modulus class. Models: Montgomery (one lane, nt/montgomery.hpp),
// Mul32 (Montgomery from 32-bit multiplies, in AVX2 or SSE2 vectors), Ifma
// (eight per AVX-512 IFMA vector), Fma (doubles, below 2^50); the
// combinators Interleaved (several of one model side by side) and Paired
// (two models side by side). Families: nt/families.hpp.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>

#include "level.hpp"
#include "nt/force_inline.hpp"
#include "nt/plan.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

// Values are residues in the model's Montgomery form, one per lane; masks
// have bit i for lane i. to() and from() convert from and to plain
// residues in [0, n); equal() compares residues, whatever representative a
// lazy model keeps; select(m, a, b) takes a's lanes where m is set.
// load() and store() move the raw lanes of a value, width words; bit(v, b)
// tells the lanes whose raw word has bit b set.
template <class A>
concept LaneArithmetic =
    requires(const A& a, typename A::Value x, typename A::Mask m, const std::uint64_t* in,
             std::uint64_t* out) {
      { A::width } -> std::convertible_to<std::size_t>;
      requires std::same_as<typename A::Mask, unsigned>;
      { A(in) };
      { A::load(in) } -> std::same_as<typename A::Value>;
      { A::store(out, x) };
      { a.to(x) } -> std::same_as<typename A::Value>;
      { a.from(x) } -> std::same_as<typename A::Value>;
      { a.mul(x, x) } -> std::same_as<typename A::Value>;
      { a.sqr(x) } -> std::same_as<typename A::Value>;
      { a.add(x, x) } -> std::same_as<typename A::Value>;
      { a.sub(x, x) } -> std::same_as<typename A::Value>;
      { A::select(m, x, x) } -> std::same_as<typename A::Value>;
      { a.equal(x, x) } -> std::same_as<typename A::Mask>;
      { A::bit(x, 0) } -> std::same_as<typename A::Mask>;
      { a.zero() } -> std::same_as<typename A::Value>;
      { a.one() } -> std::same_as<typename A::Value>;
    };

// All lanes of a model set.
template <class A>
constexpr unsigned all_lanes = (1u << A::width) - 1;

// a's lanes where bit k of the raw word of `bits` is set, else b's: what
// select(bit(bits, k), a, b) gives, by the model's own select_bit where it
// has one, which skips the mask of lanes (a vector model can test the bit
// in its register; several scalar lanes side by side would pack a bit of
// each into a mask only to unpack it again).
template <LaneArithmetic A>
FACTORS_FORCE_INLINE inline typename A::Value select_bit(const typename A::Value& bits, int k,
                                                         const typename A::Value& a,
                                                         const typename A::Value& b) {
  if constexpr (requires { A::select_bit(bits, k, a, b); })
    return A::select_bit(bits, k, a, b);
  else
    return A::select(A::bit(bits, k), a, b);
}

// A family's escalate_after where it has no wider lanes.
inline constexpr std::uint32_t never_escalate = ~std::uint32_t{0};

// A lane family: for each ModulusClass c, F::Models<c> names the lane
// arithmetics for moduli of that class (nt/families.hpp): Prime tests
// primality, Curves runs curves, and WideCurves takes the curves of a
// composite still unsplit after escalate_after curves of a plan
// (never_escalate: no such move, and WideCurves is Curves). plan_table<c>
// picks the ECM bounds of c's curves (nt/plan.hpp); rho_in_lanes, whether
// Pollard's rho walks a composite a lane (on Curves<below_2_50>) or one at
// a time.
template <class F, ModulusClass c>
concept LaneFamilyClass = requires {
  requires LaneArithmetic<typename F::template Models<c>::Prime>;
  requires LaneArithmetic<typename F::template Models<c>::Curves>;
  requires LaneArithmetic<typename F::template Models<c>::WideCurves>;
  { F::template plan_table<c> } -> std::convertible_to<PlanTable>;
};

template <class F>
concept LaneFamily = LaneFamilyClass<F, ModulusClass::below_2_50> &&
                     LaneFamilyClass<F, ModulusClass::below_2_62> &&
                     LaneFamilyClass<F, ModulusClass::below_2_63> &&
                     LaneFamilyClass<F, ModulusClass::below_2_64> && requires {
                       { F::rho_in_lanes } -> std::convertible_to<bool>;
                       { F::escalate_after } -> std::convertible_to<std::uint32_t>;
                     };

template <class F, ModulusClass c>
using PrimeLanes = typename F::template Models<c>::Prime;
template <class F, ModulusClass c>
using CurveLanes = typename F::template Models<c>::Curves;
template <class F, ModulusClass c>
using WideCurveLanes = typename F::template Models<c>::WideCurves;

FACTORS_LEVEL_END
}  // namespace factors
