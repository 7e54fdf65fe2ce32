#include "text/TextWrap.h"

#include "text/Utf8.h"

namespace eng {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t'; }

/// Marks drawn on the letter before them (Latin accents, Arabic vowels, Thai vowels and tones).
bool isCombiningMark(char32_t cp) {
    return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x064B && cp <= 0x065F) || cp == 0x0670 || cp == 0x0E31 ||
           (cp >= 0x0E34 && cp <= 0x0E3A) || (cp >= 0x0E47 && cp <= 0x0E4E);
}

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

std::string_view trimRight(std::string_view s) {
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

/// Pieces that a line may not split: runs of spaces, words, and single characters where breaks are free.
std::vector<std::string_view> tokenize(std::string_view paragraph, bool breakWithoutSpace) {
    std::vector<std::string_view> tokens;
    size_t start = 0;
    size_t i = 0;
    const auto cut = [&](size_t end) {
        if (end > start) tokens.push_back(paragraph.substr(start, end - start));
        start = end;
    };
    while (i < paragraph.size()) {
        const size_t at = i;
        const bool space = isSpace(paragraph[at]);
        const char32_t cp = nextCluster(paragraph, i);
        const bool prevSpace = at > start && isSpace(paragraph[at - 1]);
        if (at > start && space != prevSpace) cut(at);
        if (!space && (breakWithoutSpace || isBreakAnywhere(cp))) {
            cut(at);
            cut(i);
        }
    }
    cut(paragraph.size());
    return tokens;
}

void wrapParagraph(std::string_view paragraph, float maxWidth, bool breakWithoutSpace, const TextMeasure& measure,
                   size_t maxLines, std::vector<std::string>& lines) {
    std::string line;
    const auto finishLine = [&] {
        if (!trimRight(line).empty()) lines.emplace_back(trimRight(line));
        line.clear();
    };
    for (std::string_view token : tokenize(paragraph, breakWithoutSpace)) {
        if (lines.size() >= maxLines) return;
        if (isSpace(token.front())) {
            line += token;
            continue;
        }
        std::string candidate = line;
        candidate += token;
        if (measure(candidate) <= maxWidth) {
            line = std::move(candidate);
            continue;
        }
        finishLine();
        if (measure(token) <= maxWidth) {
            line = token;
            continue;
        }
        // A word longer than the line: break it between characters.
        for (size_t i = 0; i < token.size() && lines.size() < maxLines;) {
            const size_t at = i;
            nextCluster(token, i);
            std::string piece = line;
            piece += token.substr(at, i - at);
            if (!line.empty() && measure(piece) > maxWidth) {
                finishLine();
                line = token.substr(at, i - at);
            } else {
                line = std::move(piece);
            }
        }
    }
    lines.emplace_back(trimRight(line)); // an empty paragraph is still a line
}

} // namespace

std::vector<std::string> wrapText(std::string_view text, float maxWidth, bool breakWithoutSpace,
                                  const TextMeasure& measure, size_t maxLines) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (lines.size() < maxLines) {
        const size_t end = text.find('\n', start);
        std::string_view paragraph = text.substr(start, end == std::string_view::npos ? end : end - start);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1); // files saved on Windows
        if (maxWidth > 0) {
            wrapParagraph(paragraph, maxWidth, breakWithoutSpace, measure, maxLines, lines);
        } else {
            lines.emplace_back(paragraph);
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

} // namespace eng
