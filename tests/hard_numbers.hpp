// Values that are hard for a smallest-factor search or easy to get wrong,
// with their least prime factor (computed independently).
#pragma once

#include <cstdint>
#include <string_view>

namespace factors::testing {

struct HardNumber {
  std::int64_t value;
  std::uint64_t divisor;
  std::string_view why;
};

inline constexpr HardNumber hard_numbers[] = {
    {9223372036854775783, 9223372036854775783u, "largest prime below 2^63"},
    {9223372036854775643, 9223372036854775643u, "prime below 2^63"},
    {9223372036854775549, 9223372036854775549u, "prime below 2^63"},
    {9223372036854775507, 9223372036854775507u, "prime below 2^63"},
    {9223372036854775433, 9223372036854775433u, "prime below 2^63"},
    {-9223372036854775783, 9223372036854775783u, "negated prime"},
    {9223371994482243049, 3037000493u, "square of the largest prime below 2^31.5"},
    {9223371873002223329, 3037000453u, "two largest primes below 2^31.5"},
    {-9223371873002223329, 3037000453u, "the same, negated"},
    {4611686014132420609, 2147483647u, "(2^31-1)^2"},
    {9223372021822390277, 2147483647u, "prime near 2^32 times 2^31-1"},
    {4611904822579821521, 524309u, "three primes of 20, 22 and 22 bits"},
    {9223253290108583207, 2097143u, "cube of the largest prime below 2^21"},
    {1208027888215167167, 1031u, "cube of 1031 * 1033: a composite root"},
    {7673613600772906979, 1198643u, "square of a 21-bit prime times a 23-bit one"},
    {8650273966629786563, 1824047u, "square of a 21-bit prime times a 22-bit one"},
    {4611633242067435277, 1048573u, "square of a 21-bit prime times a 20-bit one"},
    {1201024845477409681, 1031u, "sixth power of the first prime past 1024"},
    {1062961, 1031u, "square of the first prime past 1024"},
    {2152703395496122397, 1049u, "six primes in (1024, 2000), all found by any curve"},
    {1086683238481, 1021u, "fourth power of the last prime below 1024"},
    {4157521, 2039u, "square of the last prime below 2048, below 2^22"},
    {3825123056546413051, 149491u, "strong pseudoprime to bases 2 to 37"},
    {3215031751, 151u, "strong pseudoprime to bases 2, 3, 5, 7"},
    {2047, 23u, "base-2 strong pseudoprime"},
    {3277, 29u, "base-2 strong pseudoprime"},
    {4033, 37u, "base-2 strong pseudoprime"},
    {4681, 31u, "base-2 strong pseudoprime"},
    {8321, 53u, "base-2 strong pseudoprime"},
    {5777, 53u, "extra strong Lucas pseudoprime"},
    {10877, 73u, "extra strong Lucas pseudoprime"},
    {561, 3u, "Carmichael"},
    {41041, 7u, "Carmichael"},
    {825265, 5u, "Carmichael"},
    {321197185, 5u, "Carmichael"},
    {5394826801, 7u, "Carmichael"},
    {232250619601, 7u, "Carmichael"},
    {9746347772161, 7u, "Carmichael"},
    {1436697831295441, 11u, "Carmichael"},
    {9223372036854775807, 7u, "INT64_MAX"},
    {-9223372036854775807 - 1, 2u, "INT64_MIN"},
    {9223372036854775694, 2u, "2 times a prime"},
};

}  // namespace factors::testing
