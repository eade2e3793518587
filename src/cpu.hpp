// The instruction-set levels that the hot code is built for, and which of
// them the running processor can execute (CPUID).
#pragma once

namespace factors {

// Lowest first; each level includes the ones before it.
enum class Isa : unsigned char {
  x86_64,       // the baseline every x86-64 processor has (SSE2)
  x86_64_v3,    // AVX2, BMI1/2, FMA, F16C, LZCNT, MOVBE
  avx512,       // x86-64-v4: AVX-512 F, BW, CD, DQ, VL
  avx512_ifma,  // x86-64-v4 and AVX-512 IFMA (52-bit multiply-add)
};

inline constexpr Isa all_isas[] = {Isa::x86_64, Isa::x86_64_v3, Isa::avx512,
                                   Isa::avx512_ifma};

// A short name for messages and test names: "x86_64", "avx512_ifma", ...
const char* isa_name(Isa isa);

// True when this processor, and the operating system's saving of vector
// registers, let code of that level run.
bool cpu_supports(Isa isa);

// The highest level the processor supports.
Isa best_isa();

// How a copy of the hot code is tuned (-mtune): for x86-64 processors in
// general, or for AMD's Zen cores, which ran the generally tuned copy of
// some paths slower (bench/README.md).
enum class Tuning : unsigned char { generic, zen };

// The tuning that suits this processor: zen on AMD's (and Hygon's, which
// are Zen) processors.
Tuning best_tuning();

}  // namespace factors
