// FACTORS_ASSERT: precondition checks that are live in Debug builds only.
#pragma once

#include <cassert>

#define FACTORS_ASSERT(cond) assert(cond)
