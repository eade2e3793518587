// The C library allocates nothing from the heap: every call to malloc and
// its kin in this process is counted, and the library's functions, on
// every level, on values that take every path of the search (and their
// lines of text), make none.
// In a binary of its own: it replaces the process's malloc.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "api.hpp"
#include "each_level.hpp"
#include "factors.h"
#include "hard_numbers.hpp"
#include "nt/smallest_factor.hpp"
#include "reference.hpp"
#include "value_tables.hpp"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void note_allocation() {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer serves malloc and operator new itself, and calls this
// hook for every block it hands out. (Declared here: GCC ships no
// sanitizer/allocator_interface.h.)
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*malloc_hook)(const volatile void*, std::size_t), void (*free_hook)(const volatile void*));

namespace {
const bool hooked = [] {
  __sanitizer_install_malloc_and_free_hooks(
      [](const volatile void*, std::size_t) { note_allocation(); },
      [](const volatile void*) {});
  return true;
}();
}  // namespace
#else
// glibc's allocator under its own names; these definitions take the place
// of malloc and its kin for the whole process (operator new, the C++
// library and libc included), and count on the way.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);

void* malloc(std::size_t size) {
  note_allocation();
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  note_allocation();
  return __libc_calloc(count, size);
}
void* realloc(void* block, std::size_t size) {
  note_allocation();
  return __libc_realloc(block, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
  note_allocation();
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
  note_allocation();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** block, std::size_t alignment, std::size_t size) {
  note_allocation();
  *block = __libc_memalign(alignment, size);
  return *block != nullptr ? 0 : ENOMEM;
}
}  // extern "C"
#endif

namespace factors {
namespace {

using u64 = std::uint64_t;

// Allocations made by f().
template <class F>
long allocations_of(F&& f) {
  const long before = allocations.load();
  counting = true;
  f();
  counting = false;
  return allocations.load() - before;
}

// Values down every path of the search: primes of each modulus class,
// balanced products (Pollard-Brent in lanes below 2^30, every ECM plan
// above, the cheap first curve near 2^64), squares, cubes and p^2 q, six
// primes above the trial bound, values whose primes all show at once, and
// random values; several batch chunks' worth of hard ones.
std::vector<u64> hard_values() {
  std::vector<u64> values;
  for (const auto& h : testing::hard_numbers) values.push_back(magnitude_of(h.value));
  for (const auto& t :
       {testing::balanced_semiprimes(), testing::prime_powers_and_unbalanced_products()})
    for (const testing::Least& c : t) values.push_back(c.n);
  for (int bits = 22; bits <= 33; ++bits) {
    const u64 p = testing::prime_at_or_below(u64{1} << (bits / 2));
    values.push_back(p * testing::prime_at_or_below(p - 2));
  }
  values.push_back(18446744073709551557u);                      // the largest prime below 2^64
  values.push_back(1031ull * 1033 * 1039 * 1049 * 1051 * 1061);  // six primes
  values.push_back(1031ull * 1031 * 1031 * 1033 * 1033 * 1033);  // a composite cube
  std::mt19937_64 rng(11);
  for (int i = 0; i < 2000; ++i) values.push_back(rng() >> (rng() % 40));
  return values;
}

// The values as the lines of a file, and as int64 for the result lines.
struct Text {
  std::string lines;
  std::vector<std::int64_t> values;
  std::vector<char> room;
};
Text text_of(const std::vector<u64>& values) {
  Text t;
  for (const u64 n : values) {
    t.values.push_back(static_cast<std::int64_t>(n));
    t.lines += std::to_string(t.values.back()) + (n % 3 == 0 ? " \r\n" : "\n");
  }
  t.room.resize(FACTORS_RESULT_LINES_CAPACITY(t.values.size()));
  return t;
}

// Without this, a hook that never fires would pass every test below.
TEST(Allocations, AreCounted) {
  void* volatile block = nullptr;
  EXPECT_GE(allocations_of([&] { block = std::malloc(64); }), 1);
  std::free(block);
  void* volatile object = nullptr;
  EXPECT_GE(allocations_of([&] { object = ::operator new(64); }), 1);
  ::operator delete(object);
}

// The public functions, from the first call on (which picks the level).
TEST(Allocations, NoneByThePublicFunctions) {
  const std::vector<u64> values = hard_values();
  std::vector<u64> out(values.size());
  u64 primes[64];
  Text t = text_of(values);
  EXPECT_EQ(allocations_of([&] {
              for (const u64 n : values) {
                factors_least_prime_factor(n);
                factors_is_prime(n);
                factors_factorize(n, primes);
              }
              factors_least_prime_factors(values.data(), out.data(), values.size());
              factors_least_prime_factors(values.data(), out.data(), 1);
              factors_least_prime_factors(values.data(), out.data(), 2);
              factors_parse_lines(t.lines.data(), t.lines.size(), t.values.data(), t.values.size());
              factors_parse_lines(t.lines.data(), t.lines.size(), nullptr, 0);
              factors_result_lines(t.values.data(), t.values.size(), t.room.data(), t.room.size());
            }),
            0);
}

class NoAllocation : public testing::EachLevel {};
FACTORS_EACH_LEVEL(NoAllocation);

TEST_P(NoAllocation, OnAnyValue) {
  const std::vector<u64> values = hard_values();
  std::vector<u64> out(values.size()), one(values.size());
  u64 primes[64];
  Text t = text_of(values);
  std::vector<std::int64_t> parsed(t.values.size());
  std::size_t length = 0;
  EXPECT_EQ(allocations_of([&] {
              c_api::least_prime_factors(level(), values.data(), out.data(), values.size());
              for (std::size_t i = 0; i < values.size(); ++i) {
                one[i] = c_api::least_prime_factor(level(), values[i]);
                level().is_prime(values[i]);
                c_api::factorize(level(), values[i], primes);
              }
              c_api::parse_lines(level(), t.lines.data(), t.lines.size(), parsed.data(),
                                 parsed.size());
              length = c_api::result_lines(level(), t.values.data(), t.values.size(),
                                           t.room.data(), t.room.size());
            }),
            0);
  EXPECT_EQ(out, one);
  EXPECT_EQ(parsed, t.values);
  EXPECT_GT(length, 0u);
}

}  // namespace
}  // namespace factors
