// The lane models the lane tests cover, taken from the lane families
// (nt/families.hpp), each once, with the moduli it takes. In the
// copy built for AVX-512 IFMA (FACTORS_TEST_IFMA_NATIVE) those of the IFMA
// family on the native instructions; elsewhere those of every family on
// back ends any processor runs (SSE2, and the other vector ones emulated).
#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>

#include "nt/families.hpp"
#include "nt/fma_ops_emulated.hpp"
#include "nt/ifma_ops_avx512_ifma.hpp"
#include "nt/ifma_ops_emulated.hpp"
#include "nt/lanes.hpp"
#include "nt/mul32_ops_emulated.hpp"

namespace factors {
FACTORS_LEVEL_BEGIN

// A model and the moduli it takes: odd, above 1, below `bound`.
template <class A, std::uint64_t bound_>
struct Model {
  using Arithmetic = A;
  static constexpr std::uint64_t bound = bound_;
};

// Each family's models are taken apart into the models they combine
// (Interleaved, Paired): the part models are tested on their own, each
// once, and the combinators on the whole models of one family, the
// baseline's, whose parts run in scalar and SSE2 registers and build fast.
#ifdef FACTORS_TEST_IFMA_NATIVE
static_assert(ifma_native_available(), "the native copy must be built for AVX-512 IFMA");
using TestedFamilies = std::tuple<IfmaLanes<IfmaNative>>;
#else
using TestedFamilies = std::tuple<BaselineLanes, OneValueLanes<BaselineLanes>,
                                  FmaLanes<FmaEmulated, Mul32Emulated>, IfmaLanes<IfmaEmulated>>;
#endif
using WholeModelsOf = BaselineLanes;

namespace detail {

// The largest modulus each class takes, plus one (or all ones).
constexpr std::uint64_t class_bound(ModulusClass c) {
  return c == ModulusClass::below_2_50   ? std::uint64_t{1} << 50
         : c == ModulusClass::below_2_62 ? std::uint64_t{1} << 62
         : c == ModulusClass::below_2_63 ? std::uint64_t{1} << 63
                                         : ~std::uint64_t{0};
}

// Model<A, bound> added to the tuple of models Ms; a model already there
// takes the larger bound, so that a model a family runs in several classes
// takes the moduli of the highest.
template <class Ms, class A, std::uint64_t bound>
struct AddModel;
template <class A, std::uint64_t bound, class... Ms>
struct AddModel<std::tuple<Ms...>, A, bound> {
  static constexpr bool seen = (std::is_same_v<typename Ms::Arithmetic, A> || ...);
  template <class M>
  using Widened = std::conditional_t<std::is_same_v<typename M::Arithmetic, A>,
                                     Model<A, (M::bound > bound ? M::bound : bound)>, M>;
  using type = std::conditional_t<seen, std::tuple<Widened<Ms>...>,
                                  std::tuple<Ms..., Model<A, bound>>>;
};

// A model's parts: the model itself, and where it is a combinator
// (Interleaved, Paired) the models it combines, each part once.
template <class Ms, class A, std::uint64_t bound>
struct AddParts {
  using type = typename AddModel<Ms, A, bound>::type;
};
template <class Ms, class M, std::size_t n, std::uint64_t bound>
struct AddParts<Ms, Interleaved<M, n>, bound> {
  using type = typename AddParts<Ms, M, bound>::type;
};
template <class Ms, class A, class B, std::uint64_t bound>
struct AddParts<Ms, Paired<A, B>, bound> {
  using type = typename AddParts<typename AddParts<Ms, A, bound>::type, B, bound>::type;
};

// The models of one row of a family: every part of each, and with whole,
// each whole model too.
template <class Ms, class A, std::uint64_t bound, bool whole>
using AddModelOf =
    std::conditional_t<whole, typename AddModel<typename AddParts<Ms, A, bound>::type, A, bound>::type,
                       typename AddParts<Ms, A, bound>::type>;

template <class Ms, class F, ModulusClass c, bool whole>
using AddRow = AddModelOf<
    AddModelOf<AddModelOf<Ms, PrimeLanes<F, c>, class_bound(c), whole>, CurveLanes<F, c>,
               class_bound(c), whole>,
    WideCurveLanes<F, c>, class_bound(c), whole>;

template <class Ms, class F, bool whole>
using AddFamily = AddRow<
    AddRow<AddRow<AddRow<Ms, F, ModulusClass::below_2_50, whole>, F, ModulusClass::below_2_62,
                  whole>,
           F, ModulusClass::below_2_63, whole>,
    F, ModulusClass::below_2_64, whole>;

template <class Ms, class Families>
struct AllModels;
template <class Ms>
struct AllModels<Ms, std::tuple<>> {
  using type = Ms;
};
template <class Ms, class F, class... More>
struct AllModels<Ms, std::tuple<F, More...>> {
  using type = typename AllModels<AddFamily<Ms, F, std::is_same_v<F, WholeModelsOf>>,
                                  std::tuple<More...>>::type;
};

}  // namespace detail

using LaneModels = typename detail::AllModels<std::tuple<>, TestedFamilies>::type;

// The arithmetic of model i.
template <std::size_t i>
using LaneModelArithmetic = typename std::tuple_element_t<i, LaneModels>::Arithmetic;

FACTORS_LEVEL_END
}  // namespace factors
