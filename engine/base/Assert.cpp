/*
 * Logs a failed check as two lines, its text and then its place.
 */
#include "base/Assert.h"

namespace eng {

void reportAssert(const char* message, const char* file, const char* function, int line) {
    log("Assert failed: %s", message ? message : "");
    log("%s function:%s line:%d", file, function, line);
}

} // namespace eng
