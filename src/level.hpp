// The instruction-set level a translation unit is compiled for. The hot
// code is compiled once per level, each copy in its own inline namespace,
// so that copies built for different processors never stand in for each
// other at link time.
#pragma once

// Set by the build for each level's copy; code built once (the entry
// point, tests) sees the lowest level.
#ifndef FACTORS_LEVEL
#define FACTORS_LEVEL x86_64
#endif

#define FACTORS_LEVEL_BEGIN inline namespace FACTORS_LEVEL {
#define FACTORS_LEVEL_END }
