// The lanes this level's batch runs on, and the one-value engine's, which
// moves its persistent composites to the batch's curve lanes. ecm_curves()
// on those lanes is compiled once, with the batch (nt/batch.cpp), and
// reached from the one-value engine (nt/smallest_factor.cpp).
#pragma once

#include "level.hpp"
#include "nt/ecm.hpp"
#include "nt/families.hpp"
#include "nt/fma_ops_x86_64_v3.hpp"
#include "nt/ifma_ops_avx512_ifma.hpp"
#include "nt/mul32_ops_x86_64_v3.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

// Eight values per vector where the level has AVX-512 IFMA; where it has
// AVX2 and FMA, four per vector (doubles below 2^50, 64-bit integers to
// 2^63) and scalar registers above; else scalar and SSE2 registers.
using BatchLanes = ByIsa<BaselineLanes, FmaLanes<FmaNative, Mul32Native>,
                         FmaLanes<FmaNative, Mul32Native>, IfmaLanes<IfmaNative>>;

using OneValueFamily = OneValueLanes<BatchLanes>;

#define FACTORS_BATCH_CURVES(prefix, c)                                                       \
  prefix template void ecm_curves(const CurveLanes<BatchLanes, ModulusClass::c>&, const u64*, \
                                  const u64*, const EcmPlan&, u64*);
#define FACTORS_EACH_BATCH_CURVES(prefix) \
  FACTORS_BATCH_CURVES(prefix, below_2_50)   \
  FACTORS_BATCH_CURVES(prefix, below_2_62)   \
  FACTORS_BATCH_CURVES(prefix, below_2_63)   \
  FACTORS_BATCH_CURVES(prefix, below_2_64)

FACTORS_EACH_BATCH_CURVES(extern)

FACTORS_LEVEL_END
}  // namespace factors
