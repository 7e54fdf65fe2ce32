#include "text/TextWrap.h"

#include "text/ThaiBreak.h"
#include "text/Utf8.h"

namespace eng {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t'; }

/// Moves `i` past one letter and the marks on it: a line never starts with a mark.
char32_t nextCluster(std::string_view text, size_t& i) {
    const char32_t cp = nextCodePoint(text, i);
    while (i < text.size()) {
        size_t next = i;
        if (!isCombiningMark(nextCodePoint(text, next))) break;
        i = next;
    }
    return cp;
}

size_t trimmedEnd(std::string_view s, size_t begin, size_t end) {
    while (end > begin && isSpace(s[end - 1])) --end;
    return end;
}

/// A piece that a line may not split: [begin, end) of the paragraph.
struct Token {
    size_t begin, end;
};

/// Cuts the word [begin, end) of `paragraph` at its Thai word boundaries.
void splitThaiWord(std::string_view paragraph, size_t begin, size_t end, std::vector<Token>& tokens) {
    size_t from = begin;
    for (size_t at : thaiWordBreaks(paragraph.substr(begin, end - begin))) {
        tokens.push_back({from, begin + at});
        from = begin + at;
    }
    tokens.push_back({from, end});
}

/// Pieces that a line may not split: runs of spaces, words (Thai ones cut into their words), and single
/// letters where breaks are free.
std::vector<Token> tokenize(std::string_view paragraph, bool breakWithoutSpace) {
    std::vector<Token> tokens;
    size_t start = 0;
    bool thai = false;
    const auto cut = [&](size_t end) {
        if (end > start) {
            if (thai && !isSpace(paragraph[start])) {
                splitThaiWord(paragraph, start, end, tokens);
            } else {
                tokens.push_back({start, end});
            }
        }
        start = end;
        thai = false;
    };
    for (size_t i = 0; i < paragraph.size();) {
        const size_t at = i;
        const bool space = isSpace(paragraph[at]);
        const char32_t cp = nextCluster(paragraph, i);
        const bool prevSpace = at > start && isSpace(paragraph[at - 1]);
        if (at > start && space != prevSpace) cut(at);
        if (!space && (breakWithoutSpace || isBreakAnywhere(cp))) {
            cut(at);
            cut(i);
        }
        thai = thai || isThai(cp);
    }
    cut(paragraph.size());
    return tokens;
}

/// Collects lines as spans, or as strings (no list of spans made for them).
struct SpanLines {
    std::vector<LineSpan>& lines;
    size_t size() const { return lines.size(); }
    void push_back(const LineSpan& line) { lines.push_back(line); }
};
struct StringLines {
    std::string_view text;
    std::vector<std::string>& lines;
    size_t size() const { return lines.size(); }
    void push_back(const LineSpan& line) { lines.emplace_back(text.substr(line.begin, line.end - line.begin)); }
};

template <class Lines>
void wrapParagraph(std::string_view text, size_t paragraphBegin, size_t paragraphEnd, float maxWidth,
                   bool breakWithoutSpace, const TextMeasure& measure, size_t maxLines, Lines& lines) {
    const std::string_view paragraph = text.substr(paragraphBegin, paragraphEnd - paragraphBegin);
    const auto width = [&](size_t begin, size_t end) { return measure(paragraph.substr(begin, end - begin)); };
    size_t lineBegin = 0, lineEnd = 0; // the line being filled, [lineBegin, lineEnd) of the paragraph
    const auto push = [&](size_t end) {
        lines.push_back({paragraphBegin + lineBegin, paragraphBegin + end, paragraphBegin, paragraphEnd});
    };
    const auto finishLine = [&](size_t next) {
        const size_t end = trimmedEnd(paragraph, lineBegin, lineEnd);
        if (end > lineBegin) push(end);
        lineBegin = lineEnd = next;
    };
    for (const Token& token : tokenize(paragraph, breakWithoutSpace)) {
        if (lines.size() >= maxLines) return;
        if (isSpace(paragraph[token.begin]) || width(lineBegin, token.end) <= maxWidth) {
            lineEnd = token.end;
            continue;
        }
        finishLine(token.begin);
        if (width(token.begin, token.end) <= maxWidth) {
            lineEnd = token.end;
            continue;
        }
        // A word longer than the line: break it between letters.
        for (size_t i = token.begin; i < token.end && lines.size() < maxLines;) {
            const size_t at = i;
            nextCluster(paragraph.substr(0, token.end), i);
            if (lineEnd > lineBegin && width(lineBegin, i) > maxWidth) finishLine(at);
            lineEnd = i;
        }
    }
    push(trimmedEnd(paragraph, lineBegin, lineEnd)); // an empty paragraph is still a line
}

template <class Lines>
void wrapInto(std::string_view text, float maxWidth, bool breakWithoutSpace, const TextMeasure& measure,
              size_t maxLines, Lines& lines) {
    size_t start = 0;
    while (lines.size() < maxLines) {
        const size_t newline = text.find('\n', start);
        const size_t next = newline == std::string_view::npos ? text.size() : newline;
        size_t end = next;
        if (end > start && text[end - 1] == '\r') --end; // files saved on Windows
        if (maxWidth > 0) {
            wrapParagraph(text, start, end, maxWidth, breakWithoutSpace, measure, maxLines, lines);
        } else {
            lines.push_back({start, end, start, end});
        }
        if (newline == std::string_view::npos) break;
        start = newline + 1;
    }
}

} // namespace

std::vector<LineSpan> wrapLines(std::string_view text, float maxWidth, bool breakWithoutSpace,
                                const TextMeasure& measure, size_t maxLines) {
    std::vector<LineSpan> lines;
    wrapLinesInto(text, maxWidth, breakWithoutSpace, measure, lines, maxLines);
    return lines;
}

void wrapLinesInto(std::string_view text, float maxWidth, bool breakWithoutSpace, const TextMeasure& measure,
                   std::vector<LineSpan>& lines, size_t maxLines) {
    lines.clear();
    SpanLines out{lines};
    wrapInto(text, maxWidth, breakWithoutSpace, measure, maxLines, out);
}

std::vector<std::string> wrapText(std::string_view text, float maxWidth, bool breakWithoutSpace,
                                  const TextMeasure& measure, size_t maxLines) {
    std::vector<std::string> lines;
    StringLines out{text, lines};
    wrapInto(text, maxWidth, breakWithoutSpace, measure, maxLines, out);
    return lines;
}

} // namespace eng
