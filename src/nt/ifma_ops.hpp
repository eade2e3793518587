// The back ends of Ifma (nt/ifma.hpp): eight-lane 64-bit vector operations
// for Montgomery arithmetic on 52-bit digits, one static interface in two
// files: IfmaNative (nt/ifma_ops_avx512_ifma.hpp, AVX-512 IFMA) and
// IfmaEmulated (nt/ifma_ops_emulated.hpp, plain C++, bit-identical, any
// level).
//
// Every back end: Vec holds eight unsigned 64-bit lanes; a Mask has bit i
// for lane i. Arithmetic wraps modulo 2^64. madd52lo(a, b, c) and
// madd52hi(a, b, c) add to a the low or the high 52 bits of the 104-bit
// product of the low 52 bits of b and c, ignoring bits 52..63 of b and c,
// as VPMADD52LUQ and VPMADD52HUQ do. Shift counts are below 64; lane
// indices in [0, 8).
// mod_sub(a, b, m) is a - b, plus m where a < b, for a - b + m below 2^64;
// mod_sub_wide(a, b, m) the same for any operands (the primitive the range
// rules, nt/residues.hpp, are written over).
#pragma once
