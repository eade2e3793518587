// The lane models the lane tests cover: every arithmetic of the lane
// families (nt/families.hpp), each once, with the moduli it takes. In the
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

#ifdef FACTORS_TEST_IFMA_NATIVE
static_assert(ifma_native_available(), "the native copy must be built for AVX-512 IFMA");
using TestedFamilies = std::tuple<IfmaLanes<IfmaNative>>;
#else
using TestedFamilies = std::tuple<OneValueLanes<BaselineLanes>, BaselineLanes,
                                  FmaLanes<FmaEmulated, Mul32Emulated>, IfmaLanes<IfmaEmulated>>;
#endif

namespace detail {

// The largest modulus each class takes, plus one (or all ones).
constexpr std::uint64_t class_bound(ModulusClass c) {
  return c == ModulusClass::below_2_50   ? std::uint64_t{1} << 50
         : c == ModulusClass::below_2_62 ? std::uint64_t{1} << 62
         : c == ModulusClass::below_2_63 ? std::uint64_t{1} << 63
                                         : ~std::uint64_t{0};
}

// Model<A, bound> added to the tuple of models Ms, where a model already
// there takes the new bound: classes come lowest first, so a model that a
// family runs in several classes takes the moduli of the highest.
template <class Ms, class A, std::uint64_t bound>
struct AddModel;
template <class A, std::uint64_t bound, class... Ms>
struct AddModel<std::tuple<Ms...>, A, bound> {
  static constexpr bool seen = (std::is_same_v<typename Ms::Arithmetic, A> || ...);
  using type = std::conditional_t<
      seen,
      std::tuple<std::conditional_t<std::is_same_v<typename Ms::Arithmetic, A>, Model<A, bound>,
                                    Ms>...>,
      std::tuple<Ms..., Model<A, bound>>>;
};

template <class Ms, class F, ModulusClass c>
using AddRow = typename AddModel<
    typename AddModel<typename AddModel<Ms, PrimeLanes<F, c>, class_bound(c)>::type,
                      CurveLanes<F, c>, class_bound(c)>::type,
    WideCurveLanes<F, c>, class_bound(c)>::type;

template <class Ms, class F>
using AddFamily =
    AddRow<AddRow<AddRow<AddRow<Ms, F, ModulusClass::below_2_50>, F, ModulusClass::below_2_62>, F,
                  ModulusClass::below_2_63>,
           F, ModulusClass::below_2_64>;

template <class Ms, class Families>
struct AllModels;
template <class Ms>
struct AllModels<Ms, std::tuple<>> {
  using type = Ms;
};
template <class Ms, class F, class... More>
struct AllModels<Ms, std::tuple<F, More...>> {
  using type = typename AllModels<AddFamily<Ms, F>, std::tuple<More...>>::type;
};

}  // namespace detail

using LaneModels = typename detail::AllModels<std::tuple<>, TestedFamilies>::type;

// The arithmetic of model i.
template <std::size_t i>
using LaneModelArithmetic = typename std::tuple_element_t<i, LaneModels>::Arithmetic;

FACTORS_LEVEL_END
}  // namespace factors
