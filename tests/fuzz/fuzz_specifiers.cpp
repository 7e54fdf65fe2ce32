// A string table's translation is shown only when it has the same format specifiers as its key. Any pair
// (key, NUL, translation) is judged without a fault, and the judgement is an equivalence.
#include <cstdlib>

#include "FuzzSupport.h"
#include "Helper/Share/LocalizedString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = fuzz::text(data, size);
    const size_t split = input.find('\0');
    const std::string key = input.substr(0, split);
    const std::string text = split == std::string::npos ? std::string() : input.substr(split + 1);
    const bool same = LocalizedString::sameSpecifiers(key, text);
    if (!LocalizedString::sameSpecifiers(key, key) || same != LocalizedString::sameSpecifiers(text, key)) std::abort();
    return 0;
}
