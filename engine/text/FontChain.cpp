/*
 * Cuts text into runs of one font each and adds up their widths, asking a list of open fonts in
 * order which one has each character. The constructor fills that list; splitRuns() picks a font
 * per character through fontFor(), and measure() walks the runs, takes each sized font from
 * fontAt() and asks GlyphCache for a width before SDL_ttf. Runs hold indices into fonts_, so they
 * only make sense to a chain with the same list. The font pointers belong to FontCache and must
 * not be used after its clear().
 */
#include "text/FontChain.h"

#include <SDL_ttf.h>

#include "text/FontCache.h"
#include "text/FontLocator.h"
#include "text/GlyphCache.h"
#include "text/Utf8.h"

namespace eng {

namespace {
/// The size at which a fallback file is asked which characters it has.
constexpr int kCoverageSize = 16;

bool isArabic(char32_t cp) {
    return (cp >= 0x0600 && cp <= 0x06FF) || (cp >= 0x0750 && cp <= 0x077F) || (cp >= 0x08A0 && cp <= 0x08FF) ||
           (cp >= 0xFB50 && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF);
}

/// The ISO 15924 script of the first letter of `piece` that belongs to one; "Latn" when none does.
const char* scriptOf(std::string_view piece) {
    // Digits, spaces and punctuation decide nothing and are passed over: "12" before a Thai letter
    // still gives Thai. The first letter wins, so Han followed by kana gives "Hani".
    for (size_t i = 0; i < piece.size();) {
        const char32_t cp = nextCodePoint(piece, i);
        if (isArabic(cp)) return "Arab";
        if (cp >= 0x0E00 && cp <= 0x0E7F) return "Thai";
        if ((cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x3130 && cp <= 0x318F) || (cp >= 0xAC00 && cp <= 0xD7AF))
            return "Hang";
        if (cp >= 0x3040 && cp <= 0x30FF) return "Kana";
        if ((cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF)) return "Hani";
        if (cp >= 0x0400 && cp <= 0x04FF) return "Cyrl";
        if ((cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') || (cp >= 0xC0 && cp <= 0x24F)) return "Latn";
    }
    return "Latn";
}
} // namespace

FontChain::FontChain(const std::vector<std::string>& files, int pointSize, int outline)
    : pointSize_(pointSize), outline_(outline) {
    FontCache& cache = FontCache::instance();
    for (const std::string& file : files) {
        const int face = FontLocator::instance().faceFor(file);
        // The first font draws most texts: it is opened at once, and answers for its own characters.
        TTF_Font* font = fonts_.empty() ? cache.get(file, pointSize, outline, face) : nullptr;
        TTF_Font* coverage = font ? font : cache.get(file, kCoverageSize, 0, face);
        if (!coverage) continue;
        // The entry is not pushed yet, so the list's size is the index it will get: 1 after one
        // opened font, 0 if the file before it was skipped.
        if (arabicFont_ < 0 && file.find("Arabic") != std::string::npos) arabicFont_ = static_cast<int>(fonts_.size());
        fonts_.push_back({file, face, coverage, font});
    }
}

TTF_Font* FontChain::fontAt(int index) const {
    const Entry& entry = fonts_[static_cast<size_t>(index)];
    // A failed open leaves the entry null, so the next call asks again; meanwhile the coverage
    // face, at its own size, stands in.
    if (!entry.font) entry.font = FontCache::instance().get(entry.file, pointSize_, outline_, entry.face);
    return entry.font ? entry.font : entry.coverage;
}

bool FontChain::provides(int index, char32_t cp) const {
    return TTF_GlyphIsProvided32(fonts_[static_cast<size_t>(index)].coverage, cp) != 0;
}

void FontChain::prepareRun(TTF_Font* font, std::string_view piece, bool rightToLeft) {
    TTF_SetFontScriptName(font, scriptOf(piece));
    TTF_SetFontDirection(font, rightToLeft ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
}

FontChain FontChain::withFallbacks(const std::string& primary, int pointSize, int outline) {
    std::vector<std::string> files;
    if (!primary.empty()) files.push_back(primary);
    // The primary's weight picks the list; an empty primary gets the regular one. The primary may
    // be in that list too and must not be entered twice.
    for (const std::string& file : FontLocator::instance().fallbackFiles(FontLocator::isBoldFile(primary)))
        if (file != primary) files.push_back(file);
    return FontChain(files, pointSize, outline);
}

int FontChain::fontFor(char32_t cp) const {
    if (fonts_.empty()) return -1;
    // Goes ahead of the list order, or an earlier font with plain Arabic letters would win. A
    // character this font lacks takes the ordinary search below.
    if (arabicFont_ >= 0 && isArabic(cp) && provides(arabicFont_, cp)) return arabicFont_;
    for (size_t i = 0; i < fonts_.size(); ++i) {
        if (provides(static_cast<int>(i), cp)) return static_cast<int>(i);
    }
    return 0;
}

void FontChain::splitRuns(std::string_view text, std::vector<Run>& runs) const {
    runs.clear();
    if (fonts_.empty()) return;
    for (size_t i = 0; i < text.size();) {
        const size_t at = i;
        const char32_t cp = nextCodePoint(text, i);
        int font = -1;
        // With Han text in font 3, "漢 字" stays one run of bytes [0, 7); asking fontFor() for the
        // space could give font 0 and cut it into three.
        if (cp == ' ' && !runs.empty() && provides(runs.back().font, cp)) font = runs.back().font;
        if (font < 0) font = fontFor(cp);
        if (!runs.empty() && runs.back().font == font) {
            runs.back().end = i;
        } else {
            runs.push_back({font, at, i});
        }
    }
}

int FontChain::measure(std::string_view text) const {
    // These scratch members change although the method is const, so two threads must not measure
    // with one chain at once.
    splitRuns(text, measuredRuns_);
    int width = 0;
    for (const Run& run : measuredRuns_) {
        measuredPiece_.assign(text.substr(run.begin, run.end - run.begin));
        TTF_Font* font = fontAt(run.font);
        int w = 0, h = 0;
        // Kept glyphs know the width SDL_ttf gives: asking SDL_ttf shapes, and allocates, every time.
        if (GlyphCache::instance().measure(font, measuredPiece_, 255, w, h)) {
            width += w;
            continue;
        }
        // Compared as a string_view because two char pointers would compare addresses, not
        // letters.
        prepareRun(font, measuredPiece_, std::string_view(scriptOf(measuredPiece_)) == "Arab");
        if (TTF_SizeUTF8(font, measuredPiece_.c_str(), &w, nullptr) == 0) width += w;
    }
    return width;
}

} // namespace eng
