#include "text/FontChain.h"

#include <SDL_ttf.h>

#include "text/FontCache.h"
#include "text/FontLocator.h"
#include "text/Utf8.h"

namespace eng {

FontChain::FontChain(const std::vector<std::string>& files, int pointSize, int outline) {
    for (const std::string& file : files) {
        if (TTF_Font* font = FontCache::instance().get(file, pointSize, outline)) fonts_.push_back({file, font});
    }
}

FontChain FontChain::withFallbacks(const std::string& primary, int pointSize, int outline) {
    std::vector<std::string> files;
    if (!primary.empty()) files.push_back(primary);
    for (const std::string& file : FontLocator::instance().fallbackFiles())
        if (file != primary) files.push_back(file);
    return FontChain(files, pointSize, outline);
}

int FontChain::fontFor(char32_t cp) const {
    if (fonts_.empty()) return -1;
    for (size_t i = 0; i < fonts_.size(); ++i) {
        if (TTF_GlyphIsProvided32(fonts_[i].font, cp)) return static_cast<int>(i);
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
        if (cp == ' ' && !runs.empty() && TTF_GlyphIsProvided32(fontAt(runs.back().font), cp)) font = runs.back().font;
        if (font < 0) font = fontFor(cp);
        if (!runs.empty() && runs.back().font == font) {
            runs.back().end = i;
        } else {
            runs.push_back({font, at, i});
        }
    }
}

int FontChain::measure(std::string_view text) const {
    std::vector<Run> runs;
    splitRuns(text, runs);
    int width = 0;
    std::string piece;
    for (const Run& run : runs) {
        piece.assign(text.substr(run.begin, run.end - run.begin));
        int w = 0;
        if (TTF_SizeUTF8(fontAt(run.font), piece.c_str(), &w, nullptr) == 0) width += w;
    }
    return width;
}

} // namespace eng
