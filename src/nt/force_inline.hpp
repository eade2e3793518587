// FACTORS_FORCE_INLINE: the hot number-theory code forces the inlining of
// its small operations, which GCC otherwise leaves out of line in the
// largest functions (a call per product). A build that defines
// FACTORS_NO_FORCED_INLINE, the sanitizer preset, compiles the same code
// with the compiler's own choices: forced at -O0 with instrumentation,
// each copy of the engine took many minutes to build.
#pragma once

#ifdef FACTORS_NO_FORCED_INLINE
#define FACTORS_FORCE_INLINE
#define FACTORS_FORCE_INLINE_LAMBDA
#else
#define FACTORS_FORCE_INLINE [[gnu::always_inline]]
#define FACTORS_FORCE_INLINE_LAMBDA __attribute__((always_inline))
#endif
