// The stack the library's calls take, against what factors.h promises: no
// call more than about 160 KiB. Each call runs in a thread whose stack is
// filled with a pattern first; the deepest byte changed tells how far it
// went. The values take the deepest paths: products of two primes near
// 2^63 and 2^64, some of which need many curves (one value alone then
// runs them on the batch's lanes), alone, in a batch small enough for the
// stack's engine and in a large one, and as result lines. Only in optimised builds without
// sanitizers, whose frames are those shipped.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "api.hpp"
#include "each_level.hpp"
#include "factors.h"
#include "reference.hpp"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define FACTORS_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FACTORS_SANITIZED 1
#endif

namespace factors {
namespace {

using u64 = std::uint64_t;

constexpr std::size_t promised = 160 * 1024;
constexpr std::size_t stack_size = std::size_t{1} << 20;
constexpr unsigned char paint = 0xa5;

// Bytes of stack that f() took, run on a thread of its own.
template <class F>
std::size_t stack_of(F f) {
  const std::unique_ptr<unsigned char, decltype(&std::free)> stack(
      static_cast<unsigned char*>(std::aligned_alloc(4096, stack_size)), &std::free);
  std::memset(stack.get(), paint, stack_size);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstack(&attributes, stack.get(), stack_size);
  pthread_t thread;
  const int created = pthread_create(
      &thread, &attributes,
      [](void* call) -> void* {
        (*static_cast<F*>(call))();
        return nullptr;
      },
      &f);
  pthread_attr_destroy(&attributes);
  if (created != 0) return stack_size;
  pthread_join(thread, nullptr);
  std::size_t untouched = 0;
  while (untouched < stack_size && stack.get()[untouched] == paint) ++untouched;
  return stack_size - untouched;
}

// Products of two primes just below 2^31.5 and 2^32, and just above 2^31.
std::vector<u64> hard_products() {
  std::vector<u64> values;
  for (const u64 top : {u64{3037000499}, u64{4294967295}, u64{2400000000}}) {
    u64 p = top;
    for (int i = 0; i < 60; ++i) {
      p = testing::prime_at_or_below(p - 2);
      const u64 q = testing::prime_at_or_below(p - 2 - 7919 * static_cast<u64>(i));
      values.push_back(p * q);
    }
  }
  return values;
}

class StackUse : public testing::EachLevel {
 protected:
  void SetUp() override {
#if !defined(__OPTIMIZE__) || defined(FACTORS_SANITIZED)
    GTEST_SKIP() << "frames differ from the shipped ones without optimisation or with sanitizers";
#endif
    EachLevel::SetUp();
  }
};
FACTORS_EACH_LEVEL(StackUse);

TEST_P(StackUse, StaysWithinThePromise) {
  const std::vector<u64> values = hard_products();
  std::vector<u64> out(values.size());
  const std::size_t one_value = stack_of([&] {
    for (const u64 n : values) out[0] += c_api::least_prime_factor(level(), n);
  });
  const std::size_t small_batch = stack_of([&] {
    for (std::size_t at = 0; at + 40 <= values.size(); at += 40)
      c_api::least_prime_factors(level(), values.data() + at, out.data() + at, 40);
  });
  const std::size_t batch = stack_of(
      [&] { c_api::least_prime_factors(level(), values.data(), out.data(), values.size()); });
  // Result lines: a batch of the values below 2^63, taken as int64.
  std::vector<std::int64_t> signed_values;
  for (const u64 n : values)
    if (n < u64{1} << 63) signed_values.push_back(static_cast<std::int64_t>(n));
  std::vector<char> text(FACTORS_RESULT_LINES_CAPACITY(signed_values.size()));
  const std::size_t lines = stack_of([&] {
    c_api::result_lines(level(), signed_values.data(), signed_values.size(), text.data(),
                        text.size());
  });
  // A measurement that saw nothing would pass.
  EXPECT_GT(one_value, 1024u);
  EXPECT_LE(one_value, promised);
  EXPECT_LE(small_batch, promised);
  EXPECT_LE(batch, promised);
  EXPECT_LE(lines, promised);
}

}  // namespace
}  // namespace factors
