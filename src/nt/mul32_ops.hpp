// The back ends of Mul32 (nt/mul32.hpp): 64-bit integer vector operations
// for Montgomery arithmetic built from 32 x 32 -> 64-bit multiplies, one
// static interface in three files, bit-identical: Mul32Native
// (nt/mul32_ops_x86_64_v3.hpp, AVX2, four lanes), Mul32Sse2
// (nt/mul32_ops_x86_64.hpp, two lanes) and Mul32Emulated
// (nt/mul32_ops_emulated.hpp, plain C++, four lanes, any level).
//
// Every back end: Vec holds width unsigned 64-bit lanes; a mask has bit i
// for lane i. Arithmetic wraps modulo 2^64. mul32(a, b) is the 64-bit
// product of the low 32 bits of a and b. if_negative(s, a, b) takes a's
// lanes where s's lane has its top bit set, else b's; blend(m, a, b) takes
// b's lanes where m has the bit set, else a's; select_bit(s, k, a, b) takes
// a's lanes where bit k (0 <= k < 64) of s's lane is set, else b's.
// mod_sub(a, b, m) is a - b, plus m where a < b, for operands whose
// difference lies within (-2^63, 2^63) (the one primitive the range rules,
// nt/residues.hpp, are written over).
#pragma once
