#pragma once
// A primary font and its fallbacks at one size: each character is drawn by the first font that has it.
// Fonts belong to the FontCache and are shared, so each run sets its script and direction before it is
// measured or drawn (HarfBuzz joins Arabic and places Thai marks only with them). A fallback is opened at
// the chain's size only when a run first uses it: which characters a file has is asked of one face per file,
// so that a text fitted at many sizes does not open every fallback (a CJK face costs a megabyte) at each.
#include <string>
#include <string_view>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace eng {

class FontChain {
public:
    /// A stretch of text that one font draws; bytes [begin, end) of the measured text, at a bidirectional
    /// embedding `level` (odd: right to left).
    struct Run {
        int font;
        size_t begin, end;
        int level = 0;
    };

    /// Opens `files` in order at `pointSize` pixels with an `outline` width; files that cannot be opened
    /// are left out.
    FontChain(const std::vector<std::string>& files, int pointSize, int outline = 0);
    /// `primary` (may be "" when missing) followed by the FontLocator's fallbacks.
    static FontChain withFallbacks(const std::string& primary, int pointSize, int outline = 0);

    bool empty() const { return fonts_.empty(); }
    size_t size() const { return fonts_.size(); }
    /// The font at the chain's size (opened on first use).
    TTF_Font* fontAt(int index) const;
    const std::string& fileAt(int index) const { return fonts_[static_cast<size_t>(index)].file; }

    /// Index of the first font with a glyph for `cp`; 0 when none has it (its missing-glyph box shows);
    /// -1 for an empty chain.
    int fontFor(char32_t cp) const;
    /// Splits `text` (no line breaks) into maximal runs of one font. A space stays in the run around it
    /// when that font has one, so spaced CJK text is not cut into pieces.
    void splitRuns(std::string_view text, std::vector<Run>& runs) const;
    /// Sets the script of `font` for `piece` (one run) and its direction, so the shaper joins and places marks.
    static void prepareRun(TTF_Font* font, std::string_view piece, bool rightToLeft);
    /// Width of `text` in pixels (runs measured in their own fonts; Arabic shaped right to left).
    int measure(std::string_view text) const;

private:
    struct Entry {
        std::string file;
        int face;
        TTF_Font* coverage;     // which characters the file has (any size answers the same)
        mutable TTF_Font* font; // at the chain's size; null until a run uses it
    };
    bool provides(int index, char32_t cp) const;

    std::vector<Entry> fonts_;
    // measure()'s runs and piece, kept so that measuring a changing text allocates nothing
    mutable std::vector<Run> measuredRuns_;
    mutable std::string measuredPiece_;
    int pointSize_;
    int outline_;
    int arabicFont_ = -1; // a font made for Arabic: DejaVu has Arabic letters too, but not their good forms
};

} // namespace eng
