#include "text/FontCache.h"

#include <SDL_ttf.h>

#include "base/Log.h"
#include "text/GlyphCache.h"

namespace eng {

FontCache& FontCache::instance() {
    static FontCache cache;
    return cache;
}

// The glyph cache is made first, so that it outlives this cache, whose clear() empties it.
FontCache::FontCache() { GlyphCache::instance(); }

FontCache::~FontCache() { clear(); }

TTF_Font* FontCache::get(const std::string& path, int pointSize, int outline, int face) {
    if (path.empty() || pointSize <= 0) return nullptr;
    const auto key = std::make_tuple(path, pointSize, outline, face);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    // Failure is kept by path alone, so one failed open refuses each size and face not yet cached
    // until clear().
    if (failed_.count(path)) return nullptr;
    // A failed library start is not remembered, so the next call tries again.
    if (!TTF_WasInit() && TTF_Init() != 0) {
        log("FontCache::get() - cannot start the font library: %s", TTF_GetError());
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFontIndex(path.c_str(), pointSize, face);
    if (!font) {
        log("FontCache::get() - cannot open font %s: %s", path.c_str(), TTF_GetError());
        failed_.insert(path);
        return nullptr;
    }
    // Set once, before the font is shared; the outline is part of the key, so other widths have
    // their own font.
    if (outline > 0) TTF_SetFontOutline(font, outline);
    fonts_[key] = font;
    return font;
}

void FontCache::clear() {
    GlyphCache::instance().clear(); // its glyphs are keyed by the fonts about to close
    if (TTF_WasInit()) {
        for (auto& entry : fonts_) TTF_CloseFont(entry.second);
    }
    fonts_.clear();
    failed_.clear();
}

} // namespace eng
