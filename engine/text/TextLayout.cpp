/*
 * Turns a text into lines of drawable runs: wrapping picks byte spans, then each span's text is
 * copied and split by font. In a paragraph that is not purely left to right, those font runs are
 * also cut by embedding level and reordered. Direction and levels come from the whole paragraph,
 * so its wrapped lines agree.
 */
#include "text/TextLayout.h"

#include <algorithm>
#include <optional>

#include "text/Bidi.h"
#include "text/TextWrap.h"

namespace eng {
namespace {

/// The runs of one font (logical order) cut where the embedding level changes, each with its level.
void mergeRuns(const std::vector<FontChain::Run>& fonts, const std::vector<BidiParagraph::LevelRun>& levels,
               std::vector<FontChain::Run>& out) {
    // Walks both lists at once, closing a run at whichever end comes first: fonts ending at 4 and
    // 10 with levels ending at 6 and 10 give [0,4), [4,6) and [6,10).
    out.clear();
    size_t f = 0, l = 0;
    size_t at = 0;
    while (f < fonts.size() && l < levels.size()) {
        const size_t end = std::min(fonts[f].end, levels[l].end);
        if (end > at) out.push_back({fonts[f].font, at, end, levels[l].level});
        at = end;
        if (fonts[f].end == end) ++f;
        if (levels[l].end == end) ++l;
    }
}

} // namespace

std::vector<TextLine> layoutText(const FontChain& chain, std::string_view text, float maxWidth,
                                 bool breakWithoutSpace, size_t maxLines) {
    std::vector<LineSpan> spans;
    std::vector<TextLine> lines;
    layoutTextInto(chain, text, maxWidth, breakWithoutSpace, maxLines, spans, lines);
    return lines;
}

void layoutTextInto(const FontChain& chain, std::string_view text, float maxWidth, bool breakWithoutSpace,
                    size_t maxLines, std::vector<LineSpan>& spans, std::vector<TextLine>& lines) {
    wrapLinesInto(
        text, maxWidth, breakWithoutSpace, [&chain](std::string_view s) { return static_cast<float>(chain.measure(s)); },
        spans, maxLines);
    lines.resize(spans.size());
    std::optional<BidiParagraph> paragraph;
    // No span begins here, so the first one builds its paragraph.
    size_t paragraphBegin = SIZE_MAX;
    std::vector<FontChain::Run> fontRuns;
    std::vector<BidiParagraph::LevelRun> levelRuns;
    for (size_t i = 0; i < spans.size(); ++i) {
        const LineSpan& span = spans[i];
        if (span.paragraphBegin != paragraphBegin) {
            paragraphBegin = span.paragraphBegin;
            paragraph.emplace(text.substr(span.paragraphBegin, span.paragraphEnd - span.paragraphBegin));
        }
        TextLine& line = lines[i];
        line.text.assign(text.substr(span.begin, span.end - span.begin));
        line.rightToLeft = paragraph->rightToLeft();
        if (paragraph->leftToRightOnly()) {
            chain.splitRuns(line.text, line.runs);
            continue;
        }
        chain.splitRuns(line.text, fontRuns);
        paragraph->lineRuns(span.begin - paragraphBegin, span.end - paragraphBegin, levelRuns);
        for (BidiParagraph::LevelRun& run : levelRuns) {
            // Levels count bytes from the paragraph, font runs from the line: in a line starting 6
            // bytes in, a level run at 6 moves to 0.
            run.begin -= span.begin - paragraphBegin;
            run.end -= span.begin - paragraphBegin;
        }
        mergeRuns(fontRuns, levelRuns, line.runs);
        // Reordering comes last because the merge needs both lists in logical order.
        reorderRuns(line.runs);
    }
}

} // namespace eng
