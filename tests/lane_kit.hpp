// The heavy code of a lane model (Baillie-PSW, the ladder, curves, walks)
// behind plain function pointers over lane words, so that a test reaches
// it without instantiating it: each model's kit is compiled once, in a
// file of its own (lane_kit_impl.hpp). Words in and out are plain
// residues, lane i at index i.
#pragma once

#include <cstddef>
#include <cstdint>

#include "level.hpp"
#include "nt/plan.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

// What arithmetic_round() writes to words, width words each, in this order.
enum ArithmeticWord : std::size_t {
  from_x, product, square, sum, difference, chain_value, picked, by_bit, arithmetic_words
};

struct LaneKit {
  // one()'s raw lane words and, through from(), its plain residues.
  void (*one)(const std::uint64_t* n, std::uint64_t* raw, std::uint64_t* plain);
  // One round of the operations on plain residues x and y: from() of to(x),
  // of the product, square, sum and difference of to(x) and to(y), and of
  // chain = (chain + x) (y - chain), chain's raw words carried in and out;
  // select(mask, x, y) and select_bit(x, bit, x, y), raw. masks: equal() of
  // x + 0 and x - 0, equal() of x and y, and bit(x, bit).
  void (*arithmetic_round)(const std::uint64_t* n, const std::uint64_t* x, const std::uint64_t* y,
                           unsigned mask, int bit, std::uint64_t* chain, std::uint64_t* words,
                           unsigned* masks);
  // Bit i set when n[i] is prime, by baillie_psw().
  unsigned (*baillie_psw)(const std::uint64_t* n);
  // Stage 1 from (x0 : 1) with (A + 2) / 4 = a24: the projective result.
  void (*stage1)(const std::uint64_t* n, const std::uint64_t* a24, const std::uint64_t* x0,
                 const EcmPlan& plan, std::uint64_t* x, std::uint64_t* z);
  // Stage 1 from (x0 : z0) with (A + 2) / 4 = num / den.
  void (*stage1_fraction)(const std::uint64_t* n, const std::uint64_t* num,
                          const std::uint64_t* den, const std::uint64_t* x0,
                          const std::uint64_t* z0, const EcmPlan& plan, std::uint64_t* x,
                          std::uint64_t* z);
  // detail::suyama_curves(): (A + 2) / 4, x0 and the failed gcds.
  void (*suyama_curves)(const std::uint64_t* n, const std::uint64_t* sigma, std::uint64_t* a24,
                        std::uint64_t* x0, std::uint64_t* failed);
  // Pollard's rho walks from 2 with increment 1, `blocks` blocks of `steps`
  // steps: products[b * width + i] is lane i's product after block b.
  void (*walks)(const std::uint64_t* n, int blocks, int steps, std::uint64_t* products);
  // ecm_curves().
  void (*ecm_curves)(const std::uint64_t* n, const std::uint64_t* sigma, const EcmPlan& plan,
                     std::uint64_t* found);
};

// The kit of lane arithmetic A; defined for the models of lane_models.hpp.
template <class A>
const LaneKit& lane_kit();

FACTORS_LEVEL_END
}  // namespace factors
