#pragma once
// Assertions log two lines and let the operation carry on; callers decide what a safe result is.
#include "base/Log.h"

namespace eng {
void reportAssert(const char* message, const char* file, const char* function, int line);
}

/// Evaluates to the condition, so a caller can write `if (!ENG_ASSERT(p, "msg")) return nullptr;`.
#define ENG_ASSERT(cond, msg) \
    ((cond) ? true : (::eng::reportAssert((msg), __FILE__, __func__, __LINE__), false))
