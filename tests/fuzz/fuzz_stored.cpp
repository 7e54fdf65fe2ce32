// Values the store gives back may be damaged or planted: the chosen tile colours and the key bindings. Any
// text decodes to a selection the theme screen can show, which stores and reads back the same, and a key
// binding is taken only when it is one.
#include <algorithm>
#include <cstdlib>

#include "FuzzSupport.h"
#include "ThemeLayer.h"
#include "game/KeyLanes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string stored = fuzz::text(data, size);
    const std::vector<unsigned> selection = ThemeLayer::decodeSelection(stored);
    if (selection.size() > ThemeLayer::kMaxSelected) std::abort();
    for (size_t i = 0; i < selection.size(); ++i) {
        if (selection[i] >= THEME_PALETTE.size()) std::abort();
        if (std::count(selection.begin(), selection.end(), selection[i]) != 1) std::abort();
    }
    // Two palette entries share one colour: what reads back is the same colours.
    std::vector<unsigned> again = ThemeLayer::decodeSelection(ThemeLayer::encodeSelection(selection));
    if (ThemeLayer::encodeSelection(again) != ThemeLayer::encodeSelection(selection)) std::abort();

    for (size_t lanes : {1u, 4u, 6u}) {
        if (!KeyLanes::isUsableBinding(stored, lanes)) continue;
        if (stored.size() != lanes) std::abort();
        for (char key : stored) {
            const bool usable = (key >= 'a' && key <= 'z') || (key >= '0' && key <= '9') || key == ' ';
            if (!usable || std::count(stored.begin(), stored.end(), key) != 1) std::abort();
        }
    }
    return 0;
}
