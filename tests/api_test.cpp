// The C library (factors.h): its answers on every level this processor
// runs, its edge cases, many threads calling it at once, and its text
// entries against the program itself on the same bytes.
#include "factors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "api.hpp"
#include "each_level.hpp"
#include "hard_numbers.hpp"
#include "nt/smallest_factor.hpp"
#include "reference.hpp"
#include "run_program.hpp"
#include "value_tables.hpp"

namespace factors {
namespace {

using u64 = std::uint64_t;
using testing::Least;

constexpr u64 u64_max = ~u64{0};

// The oracle tables, and 0, 1 and the hard values' magnitudes.
std::vector<Least> oracle_table() {
  std::vector<Least> table = {{0, 2}, {1, 1}, {2, 2}, {3, 3}, {4, 2}};
  for (const auto& h : testing::hard_numbers) {
    const u64 magnitude = magnitude_of(h.value);
    if (magnitude != 1) table.push_back({magnitude, h.divisor});
  }
  for (const auto& t : {testing::balanced_semiprimes(), testing::prime_powers_and_unbalanced_products(),
                        testing::top_of_range()})
    table.insert(table.end(), t.begin(), t.end());
  return table;
}

class Library : public testing::EachLevel {};
FACTORS_EACH_LEVEL(Library);

TEST_P(Library, OneValueAndBatchAnswerTheOracleTables) {
  const std::vector<Least> table = oracle_table();
  std::vector<u64> values, out(table.size());
  for (const Least& c : table) values.push_back(c.n);
  c_api::least_prime_factors(level(), values.data(), out.data(), values.size());
  std::vector<u64> in_place = values;
  c_api::least_prime_factors(level(), in_place.data(), in_place.data(), in_place.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(table[i].n);
    EXPECT_EQ(c_api::least_prime_factor(level(), table[i].n), table[i].least);
    EXPECT_EQ(out[i], table[i].least);
    EXPECT_EQ(in_place[i], table[i].least);
  }
}

// More values than the library gives the engine at once, with 1s and hard
// values spread over every part, in place and not.
TEST_P(Library, BatchesLongerThanAChunk) {
  std::mt19937_64 rng(24);
  const std::vector<Least> table = oracle_table();
  for (const std::size_t count : {4095u, 4096u, 4097u, 10000u}) {
    std::vector<u64> values, want;
    for (std::size_t i = 0; i < count; ++i) {
      const Least& c = rng() % 4 == 0 ? Least{1, 1} : table[rng() % table.size()];
      values.push_back(c.n);
      want.push_back(c.least);
    }
    std::vector<u64> out(count);
    c_api::least_prime_factors(level(), values.data(), out.data(), count);
    EXPECT_EQ(out, want) << count;
    c_api::least_prime_factors(level(), values.data(), values.data(), count);
    EXPECT_EQ(values, want) << count;
  }
}

TEST_P(Library, FactorizationsMultiplyBackFromAscendingPrimes) {
  std::mt19937_64 rng(64);
  std::vector<u64> values = {u64_max, u64{1} << 63, 12157665459056928801u /* 3^40 */};
  for (const Least& c : oracle_table()) values.push_back(c.n);
  for (int i = 0; i < 200; ++i) values.push_back(rng() >> (rng() % 64));
  for (const u64 n : values) {
    SCOPED_TRACE(n);
    u64 primes[64];
    const std::size_t count = c_api::factorize(level(), n, primes);
    if (n < 2) {
      EXPECT_EQ(count, 0u);
      continue;
    }
    ASSERT_GE(count, 1u);
    ASSERT_LE(count, 64u);
    unsigned __int128 product = 1;
    for (std::size_t i = 0; i < count; ++i) {
      EXPECT_TRUE(testing::reference_is_prime(primes[i])) << primes[i];
      if (i > 0) {
        EXPECT_LE(primes[i - 1], primes[i]);
      }
      product *= primes[i];
    }
    EXPECT_TRUE(product == n);
  }
}

// What the program writes for a file of these bytes, run once for each.
const std::string& program_output(const std::string& bytes) {
  static std::map<std::string, std::string> outputs;
  auto [at, added] = outputs.try_emplace(bytes);
  if (added) at->second = testing::output_for(FACTORS_EXE, bytes);
  return at->second;
}

// The text entries of a level on the bytes of a file: the values of its
// lines, then their result lines, in buffers of exactly the room they
// take (so that the sanitizers see any store past it), the text starting
// offset bytes past a 16-byte boundary.
std::string entries_output(const Kernels& k, const std::string& bytes, std::size_t offset = 0) {
  const std::size_t lines = c_api::parse_lines(k, bytes.data(), bytes.size(), nullptr, 0);
  std::vector<std::int64_t> values(lines);
  EXPECT_EQ(c_api::parse_lines(k, bytes.data(), bytes.size(), values.data(), lines), lines);
  const std::size_t capacity = FACTORS_RESULT_LINES_CAPACITY(lines);
  // The allocator aligns to 16 bytes.
  std::vector<char> room(offset + capacity);
  char* const text = room.data() + offset;
  const std::size_t length = c_api::result_lines(k, values.data(), lines, text, capacity);
  EXPECT_NE(length, SIZE_MAX);
  return length == SIZE_MAX ? std::string() : std::string(text, length);
}

// Where two outputs part, with the lines around it: a whole file's output
// would flood the failure message.
std::string first_difference(const std::string& got, const std::string& want) {
  const auto [g, w] = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
  if (g == got.end() && w == want.end()) return "";
  const auto at = static_cast<std::size_t>(g - got.begin());
  const std::size_t from = at < 60 ? 0 : at - 60;
  return "at byte " + std::to_string(at) + ", got\n" + got.substr(from, 120) + "\nwant\n" +
         want.substr(from, 120);
}

class TextEntries : public testing::EachLevel {};
FACTORS_EACH_LEVEL(TextEntries);

// Lines the program reads in its own way, each as a file of its own.
TEST_P(TextEntries, AgreeWithTheProgramOnOddLines) {
  using namespace std::string_literals;
  const std::string cases[] = {
      "",
      "\n",
      "\n\n\n",
      "91\n\n15\n",
      "91\r\n15\r\n\r\n",
      "12.9\n- 5\n+007\n-0\n+\n-\n--5\n5-\nabc\n",
      " \t\v\f\r-42 junk\n",
      "9223372036854775807\n9223372036854775808\n18446744073709551615\n",
      "99999999999999999999\n-99999999999999999999\n123456789012345678901234567890\n",
      "-9223372036854775808\n-9223372036854775809\n-9223372036854775807\n",
      "0000000000000000000000000000000000000091\n-00000000000000000000000000000000000009\n",
      "1\n-1\n+1\n01\n",
      "9\0 1\n\0"s "91\n1\0\n"s,
      "15",
      "7\n15",
      "91\n    ",
      std::string(1'000'000, ' ') + "6\n1\n-1\n",
      std::string(100'000, '7') + "\n" + std::string(20, '0') + "\n",
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(::testing::PrintToString(bytes.substr(0, 60)));
    EXPECT_EQ(first_difference(entries_output(level(), bytes), program_output(bytes)), "");
  }
}

// A seeded file of hard values in every form a line takes, long enough
// for several of the library's batch chunks, with the text buffer on an
// 8-byte boundary and off it (the test below takes every offset).
TEST_P(TextEntries, AgreeWithTheProgramOnARandomFileOfHardValues) {
  std::mt19937_64 rng(37);
  std::vector<std::int64_t> hard;
  for (const auto& h : testing::hard_numbers) hard.push_back(h.value);
  for (const auto& t :
       {testing::balanced_semiprimes(), testing::prime_powers_and_unbalanced_products()})
    for (const Least& c : t)
      if (c.n < u64{1} << 63) hard.push_back(static_cast<std::int64_t>(c.n));
  using namespace std::string_view_literals;
  const std::string_view before[] = {""sv, ""sv, ""sv, " "sv, "\t"sv, "+"sv, "-"sv, "  -"sv, "0"sv};
  const std::string_view after[] = {"\n"sv,    "\n"sv,    "\n"sv,    "\r\n"sv,
                                    " x\n"sv,  ".5\n"sv,  "\0\n"sv, "9\n"sv};
  std::string bytes;
  for (int i = 0; i < 20'000; ++i) {
    const std::uint64_t r = rng();
    const std::int64_t v = r % 3 == 0   ? hard[r / 3 % hard.size()]
                           : r % 3 == 1 ? static_cast<std::int64_t>(rng() >> (rng() % 64))
                                        : static_cast<std::int64_t>(rng());
    bytes += before[r / 7 % std::size(before)];
    bytes += std::to_string(v);
    bytes += after[r / 11 % std::size(after)];
  }
  bytes += "-9223372036854775808";  // and no final line feed
  const std::string& want = program_output(bytes);
  for (const std::size_t offset : {std::size_t{0}, std::size_t{3}}) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(first_difference(entries_output(level(), bytes, offset), want), "");
  }
}

// The longest lines, in a buffer of exactly the room they take, at every
// offset: the scratch at its end must not meet them; one byte less is
// refused without a byte written.
TEST_P(TextEntries, ResultLinesTakeTheRoomTheHeaderGives) {
  std::vector<std::int64_t> values;
  for (int i = 0; i < 3000; ++i)
    values.push_back(i % 2 == 0 ? INT64_MIN : -9223372036854775783);  // 44-byte lines
  std::string want;
  for (int i = 0; i < 3000; i += 2)
    want += "-9223372036854775808=-4611686018427387904*2\n"
            "-9223372036854775783=-1*9223372036854775783\n";
  const std::size_t capacity = FACTORS_RESULT_LINES_CAPACITY(values.size());
  ASSERT_EQ(want.size() + 32, capacity);
  std::vector<char> room(capacity + 8);
  for (std::size_t offset = 0; offset < 8; ++offset) {
    SCOPED_TRACE(offset);
    const std::size_t length =
        c_api::result_lines(level(), values.data(), values.size(), room.data() + offset, capacity);
    ASSERT_EQ(length, want.size());
    EXPECT_EQ(std::string_view(room.data() + offset, length), want);
    std::fill(room.begin(), room.end(), 'x');
    EXPECT_EQ(c_api::result_lines(level(), values.data(), values.size(), room.data() + offset,
                                  capacity - 1),
              SIZE_MAX);
    EXPECT_EQ(std::count(room.begin(), room.end(), 'x'), static_cast<long>(room.size()));
  }
}

// The line count alone, and a short values array, which gets the first
// lines and still the count of all.
TEST_P(TextEntries, ParseLinesCountsEveryLineWhateverTheCapacity) {
  using namespace std::string_literals;
  const std::string bytes = "5\n\n-3\r\n+7 x\n\0""9\n12"s;
  const std::int64_t want[] = {5, 0, -3, 7, 0, 12};
  EXPECT_EQ(c_api::parse_lines(level(), bytes.data(), bytes.size(), nullptr, 0), 6u);
  for (std::size_t capacity = 1; capacity <= 7; ++capacity) {
    std::vector<std::int64_t> values(capacity, 99);
    ASSERT_EQ(c_api::parse_lines(level(), bytes.data(), bytes.size(), values.data(), capacity), 6u);
    for (std::size_t i = 0; i < capacity; ++i) EXPECT_EQ(values[i], i < 6 ? want[i] : 99) << i;
  }
  EXPECT_EQ(c_api::parse_lines(level(), nullptr, 0, nullptr, 0), 0u);
}

// The public functions themselves, on the level this processor picks.
TEST(LibraryEdges, LeastPrimeFactor) {
  const Least cases[] = {
      {0, 2},
      {1, 1},
      {2, 2},
      {9, 3},
      {u64_max, 3},
      {u64{1} << 63, 2},
      {9223372036854775783u, 9223372036854775783u},    // largest prime below 2^63
      {18446744073709551557u, 18446744073709551557u},  // largest prime below 2^64
      {18446598518342697919u, 2642239u},               // the largest prime cube below 2^64
      {18446744030759878681u, 4294967291u},            // its square root's prime, squared
      {18446743979220271189u, 4294967279u},            // the two largest primes below 2^32
  };
  std::vector<u64> batch;
  for (const Least& c : cases) {
    EXPECT_EQ(factors_least_prime_factor(c.n), c.least) << c.n;
    batch.push_back(c.n);
  }
  factors_least_prime_factors(batch.data(), batch.data(), batch.size());
  for (std::size_t i = 0; i < batch.size(); ++i) EXPECT_EQ(batch[i], cases[i].least) << cases[i].n;
  // Nothing to do, nothing touched.
  factors_least_prime_factors(nullptr, nullptr, 0);
}

TEST(LibraryEdges, IsPrime) {
  struct Case {
    u64 n;
    bool prime;
  };
  const Case cases[] = {
      {0, false},
      {1, false},
      {2, true},
      {3, true},
      {4, false},
      {561, false},                   // Carmichael
      {1048573, true},                // largest prime below 2^20
      {1048583, true},                // smallest prime above 2^20
      {1048579, false},               // 7 * 149797
      {3215031751, false},            // strong pseudoprime to 2, 3, 5, 7
      {3825123056546413051, false},   // strong pseudoprime to 2 .. 37
      {9223372036854775783u, true},
      {18446744073709551557u, true},
      {u64_max, false},
      {18446744030759878681u, false},  // 4294967291^2
  };
  for (const Case& c : cases) EXPECT_EQ(factors_is_prime(c.n), c.prime) << c.n;
  std::mt19937_64 rng(7);
  for (int i = 0; i < 2000; ++i) {
    const u64 n = rng() >> (rng() % 64);
    ASSERT_EQ(factors_is_prime(n), testing::reference_is_prime(n)) << n;
  }
}

TEST(LibraryEdges, Factorize) {
  struct Case {
    u64 n;
    std::vector<u64> primes;
  };
  const Case cases[] = {
      {0, {}},
      {1, {}},
      {2, {2}},
      {u64_max, {3, 5, 17, 257, 641, 65537, 6700417}},
      {18446744073709551557u, {18446744073709551557u}},
      {9223371873002223329u, {3037000453u, 3037000493u}},
      {1201024845477409681u, {1031, 1031, 1031, 1031, 1031, 1031}},
      {2152703395496122397u, {1049, 1063, 1069, 1087, 1277, 1301}},
  };
  for (const Case& c : cases) {
    u64 primes[64];
    const std::size_t count = factors_factorize(c.n, primes);
    EXPECT_EQ(std::vector<u64>(primes, primes + count), c.primes) << c.n;
  }
  u64 primes[64];
  ASSERT_EQ(factors_factorize(u64{1} << 63, primes), 63u);
  ASSERT_EQ(factors_factorize(12157665459056928801u, primes), 40u);  // 3^40
  EXPECT_EQ(primes[39], 3u);
}

TEST(LibraryEdges, VersionAndCodePath) {
  const std::string version = std::to_string(FACTORS_VERSION_MAJOR) + "." +
                              std::to_string(FACTORS_VERSION_MINOR) + "." +
                              std::to_string(FACTORS_VERSION_PATCH);
  EXPECT_EQ(factors_version(), version);
  EXPECT_STREQ(factors_code_path(), kernels(best_isa()).name);
}

// Threads calling every entry at once, the first calls among them (the
// level is picked then), get what one thread gets.
TEST(LibraryThreads, AgreeWithOneThread) {
  std::vector<u64> values;
  for (const Least& c : oracle_table()) values.push_back(c.n);
  std::mt19937_64 rng(8);
  for (int i = 0; i < 500; ++i) values.push_back(rng() >> (rng() % 40));
  struct Results {
    std::vector<u64> batch, one, factor_counts;
    std::vector<bool> prime;
    bool operator==(const Results&) const = default;
  };
  const auto run = [&values] {
    Results r;
    r.batch.resize(values.size());
    factors_least_prime_factors(values.data(), r.batch.data(), values.size());
    for (const u64 n : values) {
      u64 primes[64];
      r.one.push_back(factors_least_prime_factor(n));
      r.prime.push_back(factors_is_prime(n));
      r.factor_counts.push_back(factors_factorize(n, primes));
    }
    return r;
  };
  std::vector<Results> got(8);
  std::vector<std::thread> threads;
  for (Results& r : got) threads.emplace_back([&r, &run] { r = run(); });
  for (std::thread& t : threads) t.join();
  const Results want = run();
  EXPECT_EQ(want.batch, want.one);
  for (const Results& r : got) EXPECT_TRUE(r == want);
}

}  // namespace
}  // namespace factors
