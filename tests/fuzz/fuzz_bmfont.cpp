// .fnt descriptions ship with the content and may be replaced by a download. Parsing never faults, and
// every lookup on a parsed font stays in bounds.
#include "FuzzSupport.h"
#include "text/BMFontConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const auto font = eng::BMFontConfig::parse(fuzz::text(data, size));
    if (!font) return 0;
    for (const auto& [id, glyph] : font->glyphs) {
        (void)font->pagePath(glyph.page);
        (void)font->kerning(id, id);
        (void)font->glyph(id);
    }
    (void)font->pagePath(-1);
    (void)font->pagePath(static_cast<int>(font->pageFiles.size()));
    return 0;
}
