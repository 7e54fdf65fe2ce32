#include "text/ThaiBreak.h"

#include <memory>

#include <thai/thbrk.h>
#include <thai/thwbrk.h>

#include "base/Log.h"
#include "text/Utf8.h"

namespace eng {
namespace {

/// The breaker and its dictionary, opened on first use and kept: loading the dictionary takes milliseconds.
ThBrk* breaker() {
    static const std::unique_ptr<ThBrk, void (*)(ThBrk*)> brk = [] {
        ThBrk* opened = th_brk_new(nullptr);
        if (!opened) log("thaiWordBreaks() - no Thai dictionary (libthai-data): Thai lines break between letters");
        return std::unique_ptr<ThBrk, void (*)(ThBrk*)>(opened, th_brk_delete);
    }();
    return brk.get();
}

} // namespace

std::vector<size_t> thaiWordBreaks(std::string_view text) {
    std::vector<size_t> breaks;
    std::vector<thwchar_t> wide;
    std::vector<size_t> offsets; // byte offset of each code point
    bool anyThai = false;
    for (size_t i = 0; i < text.size();) {
        offsets.push_back(i);
        const char32_t cp = nextCodePoint(text, i);
        anyThai = anyThai || isThai(cp);
        wide.push_back(cp == 0 ? kReplacementCharacter : static_cast<thwchar_t>(cp)); // a NUL would end the text
    }
    ThBrk* brk = anyThai ? breaker() : nullptr;
    if (!brk) return breaks;
    wide.push_back(0);
    std::vector<int> positions(wide.size());
    const int found = th_brk_wc_find_breaks(brk, wide.data(), positions.data(), positions.size());
    for (int k = 0; k < found; ++k) {
        const size_t at = static_cast<size_t>(positions[static_cast<size_t>(k)]);
        if (at == 0 || at >= offsets.size()) continue;
        // libthai also cuts Latin text ("%d" into "%" and "d"): only its Thai word boundaries are taken.
        const char32_t before = static_cast<char32_t>(wide[at - 1]), after = static_cast<char32_t>(wide[at]);
        if (isThai(before) && isThai(after) && !isCombiningMark(after)) breaks.push_back(offsets[at]);
    }
    return breaks;
}

} // namespace eng
