#include "text/TextFit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "text/TextLayout.h"
#include "text/TextRenderer.h"
#include "text/Utf8.h"

namespace eng {
namespace {

/// A word whose letters a line may part: ideographs, kana and Thai break between letters by the rules of
/// their language; everything else only at spaces.
bool breaksInside(std::string_view word) {
    for (size_t i = 0; i < word.size();) {
        const char32_t cp = nextCodePoint(word, i);
        if (isBreakAnywhere(cp) || isThai(cp)) return true;
    }
    return false;
}

/// The widest run of text between spaces and line breaks that no line may cut.
int widestUnbreakableWord(const FontChain& chain, std::string_view text) {
    int widest = 0;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != ' ' && text[i] != '\n') continue;
        const std::string_view word = text.substr(start, i - start);
        if (!word.empty() && !breaksInside(word)) widest = std::max(widest, chain.measure(word));
        start = i + 1;
    }
    return widest;
}

struct Extent {
    int width = 0, height = 0;
};

Extent measureLines(const FontChain& chain, std::string_view text, float wrap, bool breakWithoutSpace) {
    // Kept from one fit to the next (fitting runs on the main thread), so refitting a changing label
    // allocates nothing.
    static std::vector<LineSpan> spans;
    static std::vector<TextLine> lines;
    layoutTextInto(chain, text, wrap, breakWithoutSpace, SIZE_MAX, spans, lines);
    Extent extent;
    for (const TextLine& line : lines) extent.width = std::max(extent.width, chain.measure(line.text));
    extent.height = textHeight(chain, lines);
    return extent;
}

class Fitter {
public:
    Fitter(std::string_view text, Size box, bool breakWithoutSpace, int pad, const ChainAtSize& chainAt)
        : text_(text), box_(box), breakWithoutSpace_(breakWithoutSpace), pad_(pad), chainAt_(chainAt) {}

    /// Whether the text at `size`, wrapped at `wrap`, stays inside the box without cutting a word.
    bool fits(int size, float wrap, Extent* measured = nullptr) const {
        const FontChain& chain = chainAt_(size);
        if (chain.empty()) return true; // nothing draws: nothing overflows
        const Extent e = measureLines(chain, text_, wrap, breakWithoutSpace_);
        if (measured) *measured = e;
        if (e.width + 2 * pad_ > box_.width) return false;
        if (box_.height > 0 && e.height + 2 * pad_ > box_.height) return false;
        return wrap <= 0 || breakWithoutSpace_ || widestUnbreakableWord(chain, text_) + 2 * pad_ <= box_.width;
    }

private:
    std::string_view text_;
    Size box_;
    bool breakWithoutSpace_;
    int pad_;
    const ChainAtSize& chainAt_;
};

} // namespace

TextFit fitTextToBox(std::string_view text, int nominal, Size box, float ownWrap, bool breakWithoutSpace, int pad,
                     const ChainAtSize& chainAt) {
    if (box.width <= 0 || text.empty()) return {nominal, 0, true};
    const Fitter fitter(text, box, breakWithoutSpace, pad, chainAt);
    Extent atNominal;
    if (fitter.fits(nominal, ownWrap, &atNominal)) return {nominal, 0, true};
    const int smallest = std::max(1, (nominal + 1) / 2);

    // Shrink: text grows about in proportion to its size, so start near the size that should fit and step down.
    float ratio = (box.width - 2 * pad) / std::max(1.0f, static_cast<float>(atNominal.width));
    if (box.height > 0) ratio = std::min(ratio, (box.height - 2 * pad) / std::max(1.0f, static_cast<float>(atNominal.height)));
    for (int size = std::min(nominal - 1, static_cast<int>(std::floor(nominal * ratio))); size >= smallest; --size)
        if (fitter.fits(size, ownWrap)) return {size, 0, true};

    // Wrap at the box (unless the label wraps already): the largest size whose lines fit.
    if (ownWrap <= 0 && fitter.fits(smallest, box.width)) {
        int low = smallest, high = nominal; // fits at low; the answer is in [low, high]
        while (low < high) {
            const int middle = (low + high + 1) / 2;
            if (fitter.fits(middle, box.width)) {
                low = middle;
            } else {
                high = middle - 1;
            }
        }
        return {low, box.width, true};
    }
    return {smallest, 0, false};
}

} // namespace eng
