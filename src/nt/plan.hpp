// Every size decision of the search in one place: the bounds of trial
// division and the chunks it and the batch take, which Montgomery variant
// a modulus takes, which method splits a composite, what a curve that finds
// every prime at once leads to, and the ECM bounds, with the tables those
// bounds imply (stage 1 multiplier, stage 2 pairing) computed at compile
// time. The kernels and the engine stand below it. Measurements behind the
// choices: bench/README.md.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "level.hpp"
#include "nt/ecm_plan.hpp"
#include "nt/montgomery.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

// Every prime factor below this bound is found by trial division; a value
// below trial_bound^2 with none is prime.
inline constexpr std::uint32_t trial_bound = 1024;

// Values below small_bound^2 (2^22) are settled by trial division alone, by
// the primes below small_bound: cheaper there than a primality test.
inline constexpr std::uint32_t small_bound = 2048;

// The first few primes divide most values that have a small factor, so
// they are tested one by one with an early exit; the rest in vectors,
// those to small_bound (for values below small_bound^2) small_chunk at a
// time, stopping at the first hit or once past sqrt(n), and those to
// trial_bound (for the others) wide_chunk at a time, one branch a chunk: a
// vector of the level's kernel (nt/trial.hpp), two with AVX-512 IFMA, whose
// 512-bit tests are cheap beside a branch (bench/README.md).
inline constexpr std::size_t trial_early = 8;
inline constexpr std::size_t small_chunk = 16;
inline constexpr std::size_t wide_chunk = compiled_isa == Isa::avx512_ifma ? 16
                                          : compiled_isa >= Isa::x86_64_v3 ? 8
                                                                           : 4;

// Primes below this bound are tried by further_trial_divide()
// (nt/further_trial.hpp), further_chunk at a time.
inline constexpr std::uint32_t further_trial_bound = 20000;
inline constexpr std::size_t further_chunk = 16;

// Which Montgomery variant a modulus takes. Below 2^50 a product fits one
// 52-bit digit of IFMA with room for lazy residues; below 2^62 residues may
// stay in [0, 2n) (no correction after a product); below 2^63 sums cannot
// wrap. The program's odd magnitudes never reach 2^63 (the largest
// magnitude is 2^63 itself); the search takes any 64-bit value.
enum class ModulusClass : unsigned char { below_2_50, below_2_62, below_2_63, below_2_64 };
inline constexpr std::size_t modulus_classes = 4;

constexpr ModulusClass modulus_class(u64 n) {
  return n < (u64{1} << 50)   ? ModulusClass::below_2_50
         : n < (u64{1} << 62) ? ModulusClass::below_2_62
         : n < (u64{1} << 63) ? ModulusClass::below_2_63
                              : ModulusClass::below_2_64;
}

// The Montgomery range of a modulus class from 2^50.
constexpr ModulusRange range_of(ModulusClass c) {
  return c == ModulusClass::below_2_64   ? ModulusRange::below_2_64
         : c == ModulusClass::below_2_63 ? ModulusRange::below_2_63
                                         : ModulusRange::below_2_62;
}

// The one-lane arithmetic for a modulus class.
template <ModulusClass c>
using Scalar = Montgomery<range_of(c)>;

// The batch engine's chunks: so many hard values (those trial division
// leaves) go through the search at once. The large engine's chunk, as many
// as the benchmarks' batches hold, kept the batch as fast as with no limit:
// smaller ones leave lanes idle as each round's last composites finish. It
// works in a buffer of the library's (EngineBuffer); a batch of no more
// values than the small chunk, or one that finds every buffer in use, has
// the small engine on the stack.
inline constexpr std::size_t large_batch_hard_values = 1024;
inline constexpr std::size_t small_batch_hard_values = 64;

// A composite below this is split by Pollard-Brent, whose few hundred steps
// beat a curve there (measured on balanced semiprimes, one at a time and in
// lanes; in lanes rho higher up helps random values, whose composites are
// rarely balanced, but costs balanced products more).
inline constexpr u64 rho_below = u64{1} << 30;

// Steps between the gcds of a walk: one at a time (nt/rho.cpp), enough to
// amortise the gcd, few enough that backtracking after an overshoot stays
// cheap; on lanes, enough to amortise the gcds, few enough that a lane
// waits little once its walk has met a cycle.
inline constexpr std::uint64_t rho_gcd_steps = 128;
inline constexpr int rho_lane_block = 32;

// Steps of the bounded Pollard-Brent for a composite whose primes the
// curves found all at once: a walk meets a cycle modulo p after about
// 1.2 sqrt(p) steps, and Brent's doubling takes up to four times that, so
// this settles primes up to about 2^19 and costs a curve or two where one
// is larger.
inline constexpr u64 small_rho_steps = u64{1} << 12;

// Curves per composite before the guaranteed fallback (Pollard-Brent) takes
// over: so many fail only by bad luck beyond reason.
inline constexpr std::uint32_t max_curves = 400;

// One value at a time: a composite still unsplit after this many curves of
// a plan takes its further curves on the batch's lanes, many at once
// (nt/families.hpp). Those that need several times the usual count settle
// sooner, while those the first few curves settle, most of them, pay
// nothing; moving sooner made the median slower, later left the tail.
inline constexpr std::uint32_t escalate_after_curves = 6;

// Bounds by the size of n, tuned on balanced semiprimes (the hardest case:
// the least factor has half the bits) by time per factorisation with eight
// IFMA lanes: larger B1 means fewer but dearer curves. A pair in stage 2
// costs two multiplications (one after an inversion a lane, from 2^51), a
// bit of stage 1 ten (twelve with fractions), on every arithmetic, so the
// same bounds suit them all.
// The curves are set up with a scalar inversion a lane, or kept as
// fractions: in vectors, whose eight inversions weigh more beside a
// multiplication, the fractions measured faster up to 50 bits, and no
// faster above, where stage 2 needs an inversion a lane anyway; in scalar
// registers the inversion is the cheaper.
// Plan 1 is the first curve for values of unknown shape near the top; the
// top plan measured best on random composites there, and within noise of
// larger bounds on balanced ones.
inline constexpr std::array<EcmPlan, 6> vector_plans = {
    make_plan(25, 500, 60, projective_curves),
    make_plan(35, 900, 60, projective_curves),
    make_plan(70, 2500, 120, projective_curves),
    make_plan(85, 4300, 120, projective_curves),
    make_plan(150, 7500, 210, normalized_stage2),
    make_plan(200, 12000, 210, normalized_stage2)};
// In scalar registers the inversions are cheap beside a curve at every
// size; the bounds are those tuned for one value at a time, by the same
// plan numbers.
inline constexpr std::array<EcmPlan, 6> scalar_plans = {
    make_plan(35, 900, 60, normalized_stage2),
    make_plan(35, 900, 60, normalized_stage2),
    make_plan(47, 2400, 120, normalized_stage2),
    make_plan(70, 3500, 120, normalized_stage2),
    make_plan(150, 7500, 210, normalized_stage2),
    make_plan(175, 8800, 210, normalized_stage2)};
inline constexpr std::size_t ecm_plan_count = vector_plans.size();
static_assert(scalar_plans.size() == ecm_plan_count);

// Which table of bounds a lane family's curves of a class take
// (nt/families.hpp): those tuned where an inversion a lane weighs much
// beside a product (the vectors of IFMA and of doubles, whose small plans
// keep the curves as fractions), or those tuned for scalar registers, where
// it is cheap. It names the table, not where the lanes are: the 64-bit
// integer vectors of AVX2 and SSE2 take the scalar plans.
enum class PlanTable : unsigned char { vector, scalar };

template <PlanTable table>
constexpr const std::array<EcmPlan, ecm_plan_count>& ecm_plans() {
  if constexpr (table == PlanTable::vector) return vector_plans;
  return scalar_plans;
}

constexpr bool plans_valid() {
  for (std::size_t i = 0; i < ecm_plan_count; ++i)
    if (vector_plans[i].k_bits == 0 || scalar_plans[i].k_bits == 0) return false;
  return true;
}
static_assert(plans_valid());

// The plans a composite goes through, each for so many curves (0: until
// one splits it).
struct EcmStep {
  std::uint8_t plan;    // index into ecm_plans()
  std::uint8_t curves;  // 0: until one splits n
};

struct SplitRoute {
  static constexpr std::size_t max_steps = 3;
  std::array<EcmStep, max_steps> steps;
};

// The ECM steps for a composite n >= rho_below. Near the top, where curves
// cost the most, values of unknown shape often have one factor far below
// the square root, which a cheap curve or two find before the dear ones
// that a balanced product needs. (The same cheap curve first from 2^50
// settled smooth values there sooner in vectors, but cost random 64-bit
// values more.)
constexpr SplitRoute split_route(u64 n) {
  const auto bits = std::bit_width(n);
  const std::uint8_t plan = bits <= 36 ? 0 : bits <= 42 ? 2 : bits <= 50 ? 3
                            : bits <= 58 ? 4 : 5;
  if (bits >= 62) return {{EcmStep{1, 1}, EcmStep{plan, 0}}};
  return {{EcmStep{plan, 0}}};
}

// How far trial division past trial_bound goes for a composite n before
// any curve: there a curve costs ten to fifty times as much, and the trial
// settles at once the values whose least prime lies past trial_bound but
// below a few ten thousand, which curves find all at once and cannot split
// (products of primes from sieves, binomials and the like). Below 2^50 it
// stops at 2^12, and runs only where the curves of that class take the
// scalar plans: the others are cheap enough there, and the trial cost
// balanced 48-bit products with AVX2 and FMA. Values of four or more primes
// past 2^10 start at 2^40.
constexpr std::uint32_t early_trial_bound(u64 n, PlanTable small_curves) {
  if (n >= u64{1} << 50) return further_trial_bound;
  return n >= u64{1} << 40 && small_curves == PlanTable::scalar ? 1u << 12 : trial_bound;
}

// From here up, trial division past trial_bound runs at the first curve
// that finds all primes of n at once, up to the cube root of n (if the
// early trial did not get there already). Below, the cube root spares the
// products of two primes of 15 to 20 bits, whose curves find both at once
// all the time (from 2^30 it still cost 32-bit balanced products, and more
// with the trial to its bound).
inline constexpr u64 first_whole_trial_from = u64{1} << 36;

// How many curves of a composite n must find all its primes at once before
// that tells that they are small. From 2^50 the cheap first curve of the
// top sizes (plan 1) all but never finds two primes of 25 bits or more at
// once, while it finds every prime of a smooth value nearly always; larger
// plans, and smaller n, find both primes of a balanced product at once now
// and then, and below 2^50 the next curve costs far less than the bounded
// walk.
constexpr std::uint32_t whole_gcds_telling(u64 n, std::size_t plan) {
  if (n < u64{1} << 50) return 4;
  return plan <= 1 ? 1 : 2;
}

// What a curve whose gcd is the whole composite n leads to: trial division
// of n by the primes in [trial_from, trial_below), up to the cube root of n
// with to_cube_root (further_trial_divide()); then, with walk, a bounded
// Pollard-Brent, after which no such curve leads to anything more.
struct WholeGcdStep {
  std::uint32_t trial_from;
  std::uint32_t trial_below;  // trial_from: no trial
  bool to_cube_root;
  bool walk;
};

// The step for the whole-th such curve of n (1 for the first) at plan
// `plan`, small_curves the plans of its family's class below 2^50. Trial
// division costs less than a curve, so from first_whole_trial_from the
// first such curve already calls it, to the cube root of n, below which a
// value of three or more primes has its least. The walk, which may cost
// several curves, waits for the curves to tell; the trial then looks as
// far as it goes, unless it already has (past bound^3, about 2^43, the
// cube root is past its bound) or n is below first_whole_trial_from, where
// it stops at the cube root too (the walk soon finds a prime up to 2^19).
// Neither runs where the trial before the curves went to the bound.
constexpr WholeGcdStep whole_gcd_step(u64 n, std::size_t plan, std::uint32_t whole,
                                      PlanTable small_curves) {
  const bool large = n >= first_whole_trial_from;
  const bool first = whole == 1 && large;
  const bool telling = whole >= whole_gcds_telling(n, plan);
  constexpr std::uint32_t bound = further_trial_bound;
  const std::uint32_t tried = early_trial_bound(n, small_curves);
  const bool trial = tried < bound && (first || (telling && n < u64{bound} * bound * bound));
  return {tried, trial ? bound : tried, !(telling && large), telling};
}

FACTORS_LEVEL_END
}  // namespace factors
