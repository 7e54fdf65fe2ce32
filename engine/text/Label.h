#pragma once
// Text on screen: TrueType (SDL_ttf, with fallback fonts for scripts the font lacks) or a bitmap font
// (.fnt + page pictures). Drawn white and tinted by the node colour, so tint and fade actions work.
// A label re-renders only when its text or layout inputs change; an unchanged label costs one quad
// (TrueType) or its glyph quads (bitmap font) per frame.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "render/Renderer.h"
#include "scene/Node.h"
#include "text/BMFontLayout.h"
#include "text/FontChain.h"
#include "text/TextLayout.h"
#include "text/TextAlignment.h"

namespace eng {

struct BMFontConfig;
class Texture;

class Label : public Node {
public:
    /// An empty label in the default system font at 12 pixels.
    static Label* create();
    /// `fontFile` found through the search paths; a missing file logs one line and the fallback fonts draw.
    /// `fontSize` in pixels of the texture (content scale 1: one texture pixel per design unit).
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                Size dimensions = {}, TextHAlignment hAlign = TextHAlignment::Left,
                                TextVAlignment vAlign = TextVAlignment::Top);
    /// `font` is a file name or a family name, looked up in the resources and then the system fonts.
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       Size dimensions = {}, TextHAlignment hAlign = TextHAlignment::Left,
                                       TextVAlignment vAlign = TextVAlignment::Top);
    /// A bitmap-font label; a missing or broken .fnt logs one line and gives a label that draws nothing.
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment hAlign = TextHAlignment::Left, float maxLineWidth = 0);

    bool init() override;

    /// UTF-8 text; "\n" starts a line. The same text again does nothing.
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    /// Multiplies the node colour and opacity (both tint the same white glyphs).
    void setTextColor(Color4B color) { textColor_ = color; }
    Color4B getTextColor() const { return textColor_; }

    void setAlignment(TextHAlignment hAlign) { setAlignment(hAlign, vAlign_); }
    void setAlignment(TextHAlignment hAlign, TextVAlignment vAlign);
    void setHorizontalAlignment(TextHAlignment hAlign) { setAlignment(hAlign, vAlign_); }
    void setVerticalAlignment(TextVAlignment vAlign) { setAlignment(hAlign_, vAlign); }
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }
    /// A box in design units: lines wrap at `width`, the content size becomes the box. 0 = fit the text.
    void setDimensions(float width, float height);
    Size getDimensions() const { return dimensions_; }
    void setMaxLineWidth(float width) { setDimensions(width, dimensions_.height); }
    /// Lets lines break between any two characters, not only at spaces.
    void setLineBreakWithoutSpace(bool on);
    /// TrueType only: a `size`-pixel outline in `color` around the letters (a bitmap font ignores it).
    void enableOutline(Color4B color, int size);
    void disableOutline() { enableOutline(outlineColor_, 0); }
    /// TrueType only: a copy of the text in `color` drawn under it, moved by `offset` in the label's own units.
    void enableShadow(Color4B color, Vec2 offset);
    void disableShadow() { shadow_ = false; }
    bool isShadowEnabled() const { return shadow_; }
    /// TrueType only: the pixel size of the font.
    void setFontSize(float size);
    float getFontSize() const { return static_cast<float>(nominalSize_); }
    /// TrueType only: the file of the face asked for ("" when it was not found and the fallbacks draw).
    const std::string& getFontFile() const { return fontPath_; }
    /// TrueType only: a box (in the label's own units, like its content size) that the text must stay inside.
    /// A text too large for it is drawn smaller, then wrapped where its language allows, never below half
    /// the font size; a text that fits is drawn as without a box. A zero width turns it off.
    void setFitBox(Size box);
    Size getFitBox() const { return fitBox_; }
    /// The pixel size the text is drawn at: the font size, or less where the fit box asks for it.
    float getRenderedFontSize() const { return static_cast<float>(fontSize_); }

    int getStringNumLines() const { return lineCount_; }
    /// The rendered text (TrueType; null for a bitmap font or nothing to draw).
    Texture* getTexture() const { return texture_.get(); }
    /// Glyph quads drawn per frame (bitmap font).
    size_t getGlyphQuadCount() const { return localVertices_.size() / 4; }

    void draw(Renderer& renderer, const DrawState& state) override;
    std::string getTypeName() const override { return "Label"; }
    const std::string* getDumpText() const override { return &text_; }

private:
    enum class Kind { TrueType, Bitmap };

    void useTrueType(const std::string& path, float fontSize);
    void useBitmapFont(const std::string& fntFile);
    void openFonts();
    void refresh();
    void layoutTrueTypeLines();
    void wrapBitmapFontLines();
    void renderTrueType();
    void fitToBox();
    void layoutBitmapFont();
    void reserveBitmapGlyphs(size_t glyphs);
    Color4B finalColor(const DrawState& state) const;

    Kind kind_ = Kind::TrueType;
    std::string text_;
    TextHAlignment hAlign_ = TextHAlignment::Left;
    TextVAlignment vAlign_ = TextVAlignment::Top;
    Size dimensions_;
    bool breakWithoutSpace_ = false;
    Color4B textColor_{255, 255, 255, 255};
    int lineCount_ = 0;

    // TrueType
    std::string fontPath_; // "" when the asked-for file is missing: the fallbacks alone draw
    int nominalSize_ = 12; // asked for
    int fontSize_ = 12;    // drawn at
    Size fitBox_;
    float fitWrap_ = 0; // the width the fit rule wraps at, 0 when it does not
    bool loggedOverflow_ = false;
    int outline_ = 0;
    Color4B outlineColor_{0, 0, 0, 255};
    std::unique_ptr<FontChain> fill_;
    std::unique_ptr<FontChain> outlined_;
    bool shadow_ = false;
    Color4B shadowColor_{0, 0, 0, 255};
    Vec2 shadowOffset_;
    RefPtr<Texture> texture_;
    std::array<RefPtr<Texture>, 4> spares_; // textures of texts before the last, of other extents, newest first
    // Kept from one layout to the next, so that a changing label lays out without allocating.
    std::vector<LineSpan> trueTypeSpans_;
    std::vector<TextLine> trueTypeLines_;
    bool renderPending_ = false; // made before a renderer existed
    bool renderedBefore_ = false;
    bool loggedNoFont_ = false;
    bool loggedClipped_ = false;

    // Bitmap font
    std::string fntFile_;
    std::shared_ptr<BMFontConfig> bmfont_;
    std::vector<RefPtr<Texture>> pages_;
    struct PageRun {
        Texture* page;
        int firstQuad, quadCount;
    };
    std::vector<PageRun> pageRuns_;
    // Kept from one layout to the next, so that a changing label (a clock, a score) lays out without allocating.
    std::vector<LineSpan> bitmapLines_;
    BMFontText bitmapLayout_;
    std::vector<RenderVertex> localVertices_;
    std::vector<RenderVertex> worldVertices_; // reused every frame
    std::vector<int> quadIndices_;
    bool loggedMissingGlyph_ = false;
};

} // namespace eng
