// The lane families (nt/lanes.hpp's LaneFamily): for each modulus class,
// the arithmetics of one value at a time, of a batch on the x86-64
// baseline (scalar and SSE2 registers), in AVX2 vectors (of doubles below
// 2^50, of integers to 2^63) and in AVX-512 IFMA vectors. Each family is
// one table, a row a class, lowest first. Measurements behind the choices:
// bench/README.md.
#pragma once

#include <cstdint>
#include <type_traits>

#include "level.hpp"
#include "nt/fma.hpp"
#include "nt/ifma.hpp"
#include "nt/interleaved.hpp"
#include "nt/lanes.hpp"
#include "nt/montgomery.hpp"
#include "nt/mul32.hpp"
#include "nt/mul32_ops_x86_64.hpp"
#include "nt/paired.hpp"
#include "nt/plan.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

// One row: the lanes of a class for Baillie-PSW, for curves, and for the
// curves of a composite that moved to wider lanes.
template <class PrimeModel, class CurvesModel, class WideModel = CurvesModel>
struct LaneRow {
  using Prime = PrimeModel;
  using Curves = CurvesModel;
  using WideCurves = WideModel;
};

// The row of class c among a family's four.
template <ModulusClass c, class Below2To50, class Below2To62, class Below2To63, class Below2To64>
using ByClass = std::conditional_t<
    c == ModulusClass::below_2_50, Below2To50,
    std::conditional_t<c == ModulusClass::below_2_62, Below2To62,
                       std::conditional_t<c == ModulusClass::below_2_63, Below2To63, Below2To64>>>;

// Four lanes in scalar registers for both: the batch's rows where no
// vector model suits the class.
template <ModulusClass c>
using ScalarRow = LaneRow<Interleaved<Scalar<c>, 4>, Interleaved<Scalar<c>, 4>>;

// One value: its primality test on one lane; two of its curves at once,
// whose steps fill each other's multiplication waits; the curves of a
// composite still unsplit after escalate_after_curves curves of a plan
// (plan.hpp) on Wide's curve lanes, many curves of it at once, cheaper a
// curve where they are vectors.
template <LaneFamily Wide>
struct OneValueLanes {
  template <ModulusClass c>
  using Models = LaneRow<Scalar<c>, Interleaved<Scalar<c>, 2>, CurveLanes<Wide, c>>;
  template <ModulusClass c>
  static constexpr PlanTable plan_table = PlanTable::scalar;
  static constexpr bool rho_in_lanes = false;
  static constexpr std::uint32_t escalate_after = escalate_after_curves;
};

// Many values on the x86-64 baseline: from 2^50 to 2^63 two lanes in SSE2
// registers beside scalar ones, two for Baillie-PSW and four for curves
// (the vector and the scalar multipliers both busy); elsewhere four lanes
// in scalar registers.
struct BaselineLanes {
  template <ModulusRange range>
  using Vector = Mul32<Mul32Sse2, range>;
  template <ModulusClass c>
  using Models = ByClass<
      c, ScalarRow<ModulusClass::below_2_50>,
      LaneRow<Paired<Vector<ModulusRange::below_2_62>, Interleaved<Montgomery62, 2>>,
              Paired<Vector<ModulusRange::below_2_62>, Interleaved<Montgomery62, 4>>>,
      LaneRow<Paired<Vector<ModulusRange::below_2_63>, Interleaved<Montgomery63, 2>>,
              Paired<Vector<ModulusRange::below_2_63>, Interleaved<Montgomery63, 4>>>,
      ScalarRow<ModulusClass::below_2_64>>;
  template <ModulusClass c>
  static constexpr PlanTable plan_table = PlanTable::scalar;
  static constexpr bool rho_in_lanes = true;
  static constexpr std::uint32_t escalate_after = never_escalate;
};

// Many values: below 2^50 four to a vector of doubles, four vectors at
// once (a product is a chain of five dependent operations); from 2^50 to
// 2^63 four to a vector of 64-bit integers: Baillie-PSW two vectors at
// once, curves three vectors beside two lanes in scalar registers, so that
// the vector and the scalar multipliers are both busy; from 2^63, four at
// a time in scalar registers. The curves from 2^50 take the scalar plans:
// their inversions are a lane's scalar work here as there.
template <class FmaOps, class Mul32Ops>
struct FmaLanes {
  template <ModulusRange range>
  using Vector = Mul32<Mul32Ops, range>;
  template <ModulusClass c>
  using Models = ByClass<
      c, LaneRow<Interleaved<Fma<FmaOps>, 4>, Interleaved<Fma<FmaOps>, 4>>,
      LaneRow<Interleaved<Vector<ModulusRange::below_2_62>, 2>,
              Paired<Interleaved<Vector<ModulusRange::below_2_62>, 3>,
                     Interleaved<Montgomery62, 2>>>,
      LaneRow<Interleaved<Vector<ModulusRange::below_2_63>, 2>,
              Paired<Interleaved<Vector<ModulusRange::below_2_63>, 3>,
                     Interleaved<Montgomery63, 2>>>,
      ScalarRow<ModulusClass::below_2_64>>;
  template <ModulusClass c>
  static constexpr PlanTable plan_table =
      c == ModulusClass::below_2_50 ? PlanTable::vector : PlanTable::scalar;
  static constexpr bool rho_in_lanes = true;
  static constexpr std::uint32_t escalate_after = never_escalate;
};

// Many values, eight at a time in vectors, two vectors at once (one chain
// of dependent multiply-adds would leave the vector units waiting): one
// 52-bit digit below 2^50, two above, lazy residues below 2^62, residues
// whose sums may carry past 2^64 from 2^63.
template <class Ops>
struct IfmaLanes {
  template <class V>
  using Row = LaneRow<Interleaved<V, 2>, Interleaved<V, 2>>;
  template <ModulusClass c>
  using Models = ByClass<c, Row<Ifma<Ops, 1, ModulusRange::below_2_62>>,
                         Row<Ifma<Ops, 2, ModulusRange::below_2_62>>,
                         Row<Ifma<Ops, 2, ModulusRange::below_2_63>>,
                         Row<Ifma<Ops, 2, ModulusRange::below_2_64>>>;
  template <ModulusClass c>
  static constexpr PlanTable plan_table = PlanTable::vector;
  static constexpr bool rho_in_lanes = true;
  static constexpr std::uint32_t escalate_after = never_escalate;
};

FACTORS_LEVEL_END
}  // namespace factors
