/*
 * Turns a string into something drawable: one texture for a TrueType font, or textured quads for a
 * bitmap font. The create functions set box, alignment and text first and choose the font last,
 * since choosing the font runs the first layout. After that, a setter that changes the layout
 * stores its value and calls refresh(), which takes one of the two paths by kind_. Text colour,
 * opacity and shadow stay out of that work: draw() applies them each frame to the kept texture or
 * vertices.
 */
#include "text/Label.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <SDL.h>
#include <SDL_ttf.h>

#include "base/Director.h"
#include "base/Log.h"
#include "files/Files.h"
#include "render/Texture.h"
#include "render/TextureCache.h"
#include "text/BMFontConfig.h"
#include "text/BMFontLayout.h"
#include "text/FontLocator.h"
#include "text/TextLayout.h"
#include "text/TextFit.h"
#include "text/TextRenderer.h"
#include "text/TextWrap.h"

namespace eng {
namespace {

constexpr const char* kDefaultSystemFont = "DejaVu Sans";
// Glyphs a bitmap-font label has room for from the start: a score or clock gaining a digit in play lays out
// into the kept buffers instead of growing them.
constexpr size_t kBitmapGlyphRoom = 16;


// Both setters end in refresh(), which returns at once here because no font is open yet, so this
// costs no layout.
Label* makeLabel(Size dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    Label* label = createAutoreleased<Label>();
    label->setDimensions(dimensions.width, dimensions.height);
    label->setAlignment(hAlign, vAlign);
    return label;
}

} // namespace

Label* Label::create() {
    Label* label = createAutoreleased<Label>();
    label->useTrueType(FontLocator::instance().resolveSystemFont(kDefaultSystemFont), 12);
    return label;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize, Size dimensions,
                            TextHAlignment hAlign, TextVAlignment vAlign) {
    Label* label = makeLabel(dimensions, hAlign, vAlign);
    // An empty path is still handed on: the label then has "" as its font file and relies on the
    // fallbacks.
    const std::string path = Files::instance().fullPathForFilename(fontFile);
    if (path.empty()) log("Label::createWithTTF() - font not found: %s (using fallback fonts)", fontFile.c_str());
    // Stored directly and before the font is chosen, so that the one refresh in useTrueType()
    // already sees the text.
    label->text_ = text;
    label->useTrueType(path, fontSize);
    return label;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   Size dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    Label* label = makeLabel(dimensions, hAlign, vAlign);
    const std::string path = FontLocator::instance().resolveSystemFont(font);
    label->text_ = text;
    label->useTrueType(path, fontSize);
    return label;
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlign,
                               float maxLineWidth) {
    // With a box height of 0 the vertical alignment has no effect, and the content height follows
    // the text.
    Label* label = makeLabel({maxLineWidth, 0}, hAlign, TextVAlignment::Top);
    label->text_ = text;
    label->useBitmapFont(fntFile);
    return label;
}

bool Label::init() {
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

void Label::useTrueType(const std::string& path, float fontSize) {
    kind_ = Kind::TrueType;
    fontPath_ = path;
    // Rounds to whole pixels and keeps at least 1: 12.5 gives 13, and 0.3 gives 1 rather than a
    // font of no size.
    nominalSize_ = fontSize_ = std::max(1, static_cast<int>(std::lround(fontSize)));
    openFonts();
    refresh();
}

// Opens at fontSize_, the drawn size, so callers set that first. It replaces both chains, so no
// reference to the old *fill_ may be used afterwards. A null outlined_ means that no outline is
// drawn.
void Label::openFonts() {
    fill_ = std::make_unique<FontChain>(FontChain::withFallbacks(fontPath_, fontSize_));
    outlined_.reset();
    if (outline_ <= 0) return;
    std::vector<std::string> files;
    // The outline chain is built from the files the fill chain really opened, in the same order,
    // so that one index names the same face in both.
    for (size_t i = 0; i < fill_->size(); ++i) files.push_back(fill_->fileAt(static_cast<int>(i)));
    outlined_ = std::make_unique<FontChain>(files, fontSize_, outline_);
    if (outlined_->size() != fill_->size()) outlined_.reset(); // indices must match the fill chain's
}

void Label::useBitmapFont(const std::string& fntFile) {
    kind_ = Kind::Bitmap;
    // Set before loading and kept when loading fails: refresh() takes a non-empty name as the sign
    // that a font was chosen, and layoutBitmapFont() then deals with the null bmfont_.
    fntFile_ = fntFile;
    // The byte count of UTF-8 text is never below its character count, so this leaves room for one
    // quad per character.
    reserveBitmapGlyphs(std::max(kBitmapGlyphRoom, text_.size()));
    const std::string path = Files::instance().fullPathForFilename(fntFile);
    if (path.empty()) {
        log("Label::createWithBMFont() - font file not found: %s", fntFile.c_str());
    } else if (auto config = BMFontConfig::loadFromFile(path); !config) {
        log("Label::createWithBMFont() - cannot read font file %s", path.c_str());
    } else {
        bmfont_ = std::make_shared<BMFontConfig>(std::move(*config));
        for (int i = 0; i < static_cast<int>(bmfont_->pageFiles.size()); ++i) {
            const std::string page = bmfont_->pagePath(i);
            Texture* texture = Director::instance().getTextureCache().addImage(page);
            if (!texture)
                log("Label::createWithBMFont() - missing page %s of %s", bmfont_->pageFiles[i].c_str(),
                    fntFile.c_str());
            // A missing page is added as a null entry, because quads find their texture by page
            // number and a gap would shift the later pages.
            pages_.emplace_back(texture);
        }
    }
    refresh();
}

// A quad takes four vertices and six indices, so room for 16 glyphs is 64 vertices and 96 indices.
// The counts must match what layoutBitmapFont() pushes.
void Label::reserveBitmapGlyphs(size_t glyphs) {
    bitmapLayout_.quads.reserve(glyphs);
    localVertices_.reserve(glyphs * 4);
    worldVertices_.reserve(glyphs * 4);
    quadIndices_.reserve(glyphs * 6);
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    refresh();
}

void Label::setAlignment(TextHAlignment hAlign, TextVAlignment vAlign) {
    if (hAlign == hAlign_ && vAlign == vAlign_) return;
    hAlign_ = hAlign;
    vAlign_ = vAlign;
    refresh();
}

void Label::setDimensions(float width, float height) {
    // Clamped before the comparison, so that a negative size and 0 count as the same box and do
    // not cause another layout.
    const Size size{std::max(0.0f, width), std::max(0.0f, height)};
    if (size == dimensions_) return;
    dimensions_ = size;
    refresh();
}

void Label::setLineBreakWithoutSpace(bool on) {
    if (on == breakWithoutSpace_) return;
    breakWithoutSpace_ = on;
    refresh();
}

void Label::enableOutline(Color4B color, int size) {
    size = std::max(0, size);
    // Without an outline its colour changes nothing on screen, so a new colour at size 0 is
    // neither stored nor drawn.
    if (size == outline_ && (size == 0 || color == outlineColor_)) return;
    outline_ = size;
    outlineColor_ = color;
    if (kind_ != Kind::TrueType) return;
    // The outline width belongs to the opened outline chain, so the fonts are opened again before
    // the redraw.
    openFonts();
    refresh();
}

void Label::setFontSize(float size) {
    if (kind_ != Kind::TrueType) return;
    const int pixels = std::max(1, static_cast<int>(std::lround(size)));
    // Compared with the size asked for, not the drawn one: a 40 pixel label shrunk to 30 by its
    // fit box must still accept 30 as a new font size.
    if (pixels == nominalSize_) return;
    nominalSize_ = fontSize_ = pixels;
    openFonts();
    refresh();
}

void Label::setFitBox(Size box) {
    box = {std::max(0.0f, box.width), std::max(0.0f, box.height)};
    if (box == fitBox_) return;
    fitBox_ = box;
    refresh();
}

// Picks the drawn size and wrap width for the current text. It starts again from the nominal size
// each time, so a short text after a long one grows back. It runs inside renderTrueType(), so it
// opens fonts itself and must not call refresh(), which would recurse.
void Label::fitToBox() {
    fitWrap_ = 0;
    if (fontSize_ != nominalSize_) {
        fontSize_ = nominalSize_;
        openFonts();
    }
    if (fitBox_.width <= 0) return;
    // Holds one trial chain at a time: asking for another size destroys the chain handed out
    // before, so a reference from chainAt is good only until the next such call.
    std::optional<FontChain> probe;
    const ChainAtSize chainAt = [this, &probe](int size) -> const FontChain& {
        if (size == fontSize_) return *fill_;
        probe.emplace(FontChain::withFallbacks(fontPath_, size));
        return *probe;
    };
    const TextFit fit = fitTextToBox(text_, nominalSize_, fitBox_, dimensions_.width, breakWithoutSpace_,
                                     outlined_ ? outline_ : 0, chainAt);
    fitWrap_ = fit.wrapWidth;
    if (!fit.fits && !loggedOverflow_) {
        loggedOverflow_ = true;
        log("Label::setString() - \"%s\" does not fit %.0fx%.0f even at %d pixels", text_.c_str(), fitBox_.width,
            fitBox_.height, fit.size);
    }
    // The fonts are reopened only after the fit is done, since chainAt may have handed out *fill_.
    // With 40 asked for and 28 fitting, fill_ goes from 40 to 28 here, and back to 40 at the start
    // of the next fit.
    if (fit.size == fontSize_) return;
    fontSize_ = fit.size;
    openFonts();
}

// Needs a chain that is not empty, which renderTrueType() checks first. The extra line covers the
// one cut by the limit: a limit of 100 and a line skip of 30 give 3 + 1 lines. The max() keeps a
// skip of 0 from dividing by zero.
void Label::layoutTrueTypeLines() {
    // Lines below the largest text surface never show: they are not wrapped either.
    const size_t visibleLines = static_cast<size_t>(kMaxTextSide / std::max(1, TTF_FontLineSkip(fill_->fontAt(0))) + 1);
    // An explicit box width wins over the width chosen by the fit; 0 in both means no wrapping
    // width.
    const float wrap = dimensions_.width > 0 ? dimensions_.width : fitWrap_;
    layoutTextInto(*fill_, text_, wrap, breakWithoutSpace_, visibleLines, trueTypeSpans_, trueTypeLines_);
}

// Measures with the same content scale that layoutBMFont() gets later, so that lines break where
// the drawn glyphs reach the width.
void Label::wrapBitmapFontLines() {
    const BMFontConfig& font = *bmfont_;
    const float scale = Director::instance().getContentScaleFactor();
    wrapLinesInto(text_, dimensions_.width, breakWithoutSpace_,
                  [&font, scale](std::string_view s) { return bmfontLineWidth(font, s, scale); }, bitmapLines_);
}

void Label::refresh() {
    // Setters run before the create function has chosen a font; the font choice refreshes once.
    if (kind_ == Kind::TrueType ? !fill_ : fntFile_.empty()) return;
    if (kind_ == Kind::TrueType) {
        renderTrueType();
    } else {
        layoutBitmapFont();
    }
}

void Label::renderTrueType() {
    // The texture of the text before: a next text of the same extent goes into it (a clock's digits).
    RefPtr<Texture> previous = std::move(texture_);
    // Cleared before the early returns, and set again below only when there is still no renderer.
    // From here until the end texture_ is null, so a return without a picture leaves the label
    // drawing nothing.
    renderPending_ = false;
    if (fill_->empty()) {
        if (!loggedNoFont_) log("Label::setString() - no font available to draw \"%s\"", text_.c_str());
        loggedNoFont_ = true;
        lineCount_ = 0;
        setContentSize(dimensions_);
        return;
    }
    // Must come before the line layout, which uses the fonts and the wrap width chosen here.
    fitToBox();
    layoutTrueTypeLines();
    lineCount_ = static_cast<int>(trueTypeLines_.size());
    TextStyle style;
    style.hAlign = hAlign_;
    style.vAlign = vAlign_;
    style.boxWidth = static_cast<int>(std::lround(dimensions_.width));
    style.boxHeight = static_cast<int>(std::lround(dimensions_.height));
    style.outline = outlined_ ? outline_ : 0;
    style.outlineColor = outlineColor_;
    // A text that changed once will change again: it learns its glyphs and draws into the kept canvas. A
    // first text gets a surface of its own, so that a large static text leaves no large canvas behind.
    style.learnGlyphs = renderedBefore_;
    bool clipped = false;
    // Owns a first text's surface until the function returns; text.surface only points to it, so
    // it has to outlive the upload below.
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> own(nullptr, SDL_FreeSurface);
    KeptText text;
    if (renderedBefore_) {
        text = renderTextKept(*fill_, outlined_.get(), trueTypeLines_, style, &clipped);
    } else if (own.reset(renderText(*fill_, outlined_.get(), trueTypeLines_, style, &clipped)); own) {
        text = {own.get(), own->w, own->h};
    }
    renderedBefore_ = true;
    if (clipped && !loggedClipped_) {
        loggedClipped_ = true;
        log("Label::setString() - text larger than %d pixels is clipped (%zu bytes)", kMaxTextSide, text_.size());
    }
    if (!text.surface) {
        setContentSize(dimensions_);
        return;
    }
    // Uses the text's own extent, not the surface's, because a kept canvas can be larger than the
    // text in it.
    setContentSize({static_cast<float>(text.width), static_cast<float>(text.height)});
    // The content size is already right at this point, so a label made early can be positioned;
    // draw() renders the picture later.
    if (!Director::instance().getRenderer()) {
        renderPending_ = true;
        return;
    }
    // Only a texture no one else holds is overwritten: a caller of getTexture() keeps what it saw. The ones
    // before are kept as spares, so a text that moves between a few extents (a count whose first or last
    // figure changes the picture's width, a clock passing 10) reuses them all.
    const auto reuse = [&text](RefPtr<Texture>& kept) {
        // The test does the work: when it gives true, the new pixels are already in the texture. A
        // count of 1 means that this handle is the sole owner.
        return kept && kept->refCount() == 1 && kept->replacePixels(text.surface, text.width, text.height);
    };
    if (reuse(previous)) {
        texture_ = std::move(previous);
        return;
    }
    for (RefPtr<Texture>& spare : spares_) {
        if (!reuse(spare)) continue;
        // The matching spare becomes the shown texture and the one shown before takes its slot, so
        // no texture is created or dropped.
        texture_ = std::move(spare);
        spare = std::move(previous);
        return;
    }
    // The oldest spare makes room for the one before.
    std::move_backward(spares_.begin(), spares_.end() - 1, spares_.end());
    // With spares A, B, C, D and a previous P, the row becomes P, A, B, C, and D is released.
    spares_.front() = std::move(previous);
    // Borrows the text's pixels without copying them. The surface's own pitch steps over the rest
    // of each canvas row, and freeing this picture leaves the borrowed pixels alone.
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(text.surface->pixels, text.width, text.height, 32,
                                                              text.surface->pitch, text.surface->format->format);
    if (picture) {
        texture_ = Texture::createWithSurface(picture, 1);
        SDL_FreeSurface(picture);
    } else {
        log("Label::setString() - %s", SDL_GetError());
    }
}

void Label::layoutBitmapFont() {
    // Emptied before the font check, so that a label without a usable font has no quads or runs
    // left to draw.
    localVertices_.clear();
    pageRuns_.clear();
    if (!bmfont_) {
        lineCount_ = 0;
        setContentSize(dimensions_);
        return;
    }
    wrapBitmapFontLines();
    lineCount_ = static_cast<int>(bitmapLines_.size());
    const float scale = Director::instance().getContentScaleFactor();
    BMFontText& text = bitmapLayout_;
    layoutBMFont(*bmfont_, text_, bitmapLines_, hAlign_, dimensions_.width, scale, text);
    if (!text.missing.empty() && !loggedMissingGlyph_) {
        loggedMissingGlyph_ = true;
        log("Label::setString() - %s has no glyph for U+%04X (skipped)", fntFile_.c_str(),
            static_cast<unsigned>(text.missing.front()));
    }
    Size size = text.size;
    float shift = 0;
    // Moves the block up inside the box, with y growing upwards. A box of 100 and a text of 40
    // leave 60 free: Top shifts by 60, Center by 30, Bottom by 0. A text taller than the box gives
    // a negative shift for Top, so its first line stays at the top edge and the rest runs out
    // below.
    if (dimensions_.height > 0) {
        const float free = dimensions_.height - text.size.height;
        shift = vAlign_ == TextVAlignment::Top ? free : vAlign_ == TextVAlignment::Center ? free / 2 : 0;
        size.height = dimensions_.height;
    }
    setContentSize(size);
    for (const GlyphQuad& quad : text.quads) {
        Texture* page = quad.page >= 0 && static_cast<size_t>(quad.page) < pages_.size()
                            ? pages_[static_cast<size_t>(quad.page)].get()
                            : nullptr;
        if (!page) continue;
        // Counted from the vertices kept so far, not from text.quads, so quads skipped for lack of
        // a page leave no hole in the runs.
        const int index = static_cast<int>(localVertices_.size() / 4);
        // Neighbouring quads on one page share a draw call, and the text order is kept: pages 0,
        // 0, 1, 0 give three runs, starting at quads 0, 2 and 3.
        if (pageRuns_.empty() || pageRuns_.back().page != page) pageRuns_.push_back({page, index, 0});
        ++pageRuns_.back().quadCount;
        const float tw = static_cast<float>(page->getPixelsWide()), th = static_cast<float>(page->getPixelsHigh());
        const Rect& r = quad.local;
        const Rect& t = quad.texPixels;
        const float u0 = t.getMinX() / tw, u1 = t.getMaxX() / tw, vTop = t.getMinY() / th, vBottom = t.getMaxY() / th;
        const float y0 = r.getMinY() + shift, y1 = r.getMaxY() + shift;
        // Corners go bottom left, bottom right, top right, top left, the order the index pattern
        // below expects. Texture rows count downwards, so the lower edge takes vBottom. The colour
        // stays empty because draw() fills it in.
        localVertices_.push_back({{r.getMinX(), y0}, {u0, vBottom}, {}});
        localVertices_.push_back({{r.getMaxX(), y0}, {u1, vBottom}, {}});
        localVertices_.push_back({{r.getMaxX(), y1}, {u1, vTop}, {}});
        localVertices_.push_back({{r.getMinX(), y1}, {u0, vTop}, {}});
    }
    const size_t quads = localVertices_.size() / 4;
    // The indices depend on the quad's number alone, so the list only grows and serves shorter
    // texts as it is. The second quad has base 4 and gets 4, 5, 6, 4, 6, 7.
    while (quadIndices_.size() < quads * 6) {
        const int base = static_cast<int>(quadIndices_.size() / 6) * 4;
        for (int k : {0, 1, 2, 0, 2, 3}) quadIndices_.push_back(base + k);
    }
    // Keeps both arrays the same length, as draw() writes worldVertices_ by the index of
    // localVertices_.
    worldVertices_.resize(localVertices_.size());
}

// Multiplies channel by channel in whole numbers, rounding down: 200 with 128 gives 100, while 255
// leaves the other value unchanged.
Color4B Label::finalColor(const DrawState& state) const {
    const Color3B own{static_cast<uint8_t>(color_.r * textColor_.r / 255), static_cast<uint8_t>(color_.g * textColor_.g / 255),
                      static_cast<uint8_t>(color_.b * textColor_.b / 255)};
    return state.tint(own, static_cast<uint8_t>(opacity_ * textColor_.a / 255));
}

// Needs no refresh: the shadow is drawn from the texture the text already has.
void Label::enableShadow(Color4B color, Vec2 offset) {
    shadow_ = true;
    shadowColor_ = color;
    shadowOffset_ = offset;
}

void Label::draw(Renderer& renderer, const DrawState& state) {
    const Color4B color = finalColor(state);
    // Comes before the pending render, so an invisible label puts off making its texture until it
    // shows.
    if (color.a == 0) return;
    if (kind_ == Kind::TrueType) {
        if (renderPending_) renderTrueType();
        if (!texture_) return;
        const Rect pixels{0, 0, static_cast<float>(texture_->getPixelsWide()),
                          static_cast<float>(texture_->getPixelsHigh())};
        if (shadow_) {
            // Applied before the world transform, so the offset turns and scales with the label.
            const AffineTransform moved{1, 0, 0, 1, shadowOffset_.x, shadowOffset_.y};
            // The shadow's alpha is scaled by the text's so that both fade together: 128 with a
            // text alpha of 127 gives 63. Its red, green and blue are not tinted.
            const Color4B shade{shadowColor_.r, shadowColor_.g, shadowColor_.b,
                                static_cast<uint8_t>(shadowColor_.a * color.a / 255)};
            renderer.drawTexturedQuad(texture_.get(), pixels, contentSize_, state.world * moved, shade);
        }
        renderer.drawTexturedQuad(texture_.get(), pixels, contentSize_, state.world, color);
        return;
    }
    // Positions are transformed into a second array, so the local ones stay valid for the next
    // frame and a moved label needs no new layout.
    for (size_t i = 0; i < localVertices_.size(); ++i) {
        worldVertices_[i] = {state.world.apply(localVertices_[i].position), localVertices_[i].uv, color};
    }
    for (const PageRun& run : pageRuns_) {
        // The vertex pointer moves to the run's first quad while the indices start again from 0. A
        // run at quad 2 begins at vertex 8, and its index 0 means that vertex.
        renderer.drawTriangles(run.page, worldVertices_.data() + run.firstQuad * 4, run.quadCount * 4,
                               quadIndices_.data(), run.quadCount * 6);
    }
}

} // namespace eng
