/*
 * Finds which parts of a paragraph read right to left and hands them out line by line. The
 * constructor resolves the whole paragraph once, because a character's level can depend on text
 * outside its own line. lineRuns() then cuts out one wrapped line and groups it into runs, which
 * reorderRuns() can put into visual order. If nothing reads right to left, or fribidi fails,
 * `levels_` stays empty and each line is one run at level 0.
 */
#include "text/Bidi.h"

#include <cstddef>

#include <fribidi.h>

#include "base/Log.h"
#include "text/Utf8.h"

namespace eng {

// The vectors use plain integer types so that the header needs no fribidi; their data is passed to
// fribidi directly, which requires equal sizes.
static_assert(sizeof(FriBidiCharType) == sizeof(uint32_t) && sizeof(FriBidiLevel) == sizeof(int8_t));

namespace {
/// Types that can make any part of a paragraph right to left (R, AL, AN, RLE, RLO, RLI, FSI).
bool startsRightToLeft(FriBidiCharType type) {
    return FRIBIDI_IS_RTL(type) || FRIBIDI_IS_ARABIC(type) || type == FRIBIDI_TYPE_FSI;
}
} // namespace

BidiParagraph::BidiParagraph(std::string_view paragraph) {
    bool anyRightToLeft = false;
    for (size_t i = 0; i < paragraph.size() && !anyRightToLeft;)
        anyRightToLeft = startsRightToLeft(fribidi_get_bidi_type(nextCodePoint(paragraph, i)));
    if (!anyRightToLeft) return;
    std::vector<FriBidiChar> chars;
    for (size_t i = 0; i < paragraph.size();) {
        // The vectors run in step, one element per code point. For a one-byte letter followed by a
        // two-byte one the offsets become 0, 1 and, with the end added after the loop, 3.
        offsets_.push_back(i);
        chars.push_back(nextCodePoint(paragraph, i));
        types_.push_back(fribidi_get_bidi_type(chars.back()));
    }
    offsets_.push_back(paragraph.size());
    const auto length = static_cast<FriBidiStrIndex>(chars.size());
    std::vector<FriBidiBracketType> brackets(chars.size());
    fribidi_get_bracket_types(chars.data(), length, types_.data(), brackets.data());
    levels_.resize(chars.size());
    // ON leaves the direction open; fribidi writes the one it finds back into this variable, and
    // the base level is taken from it.
    FriBidiParType direction = FRIBIDI_PAR_ON;
    if (!fribidi_get_par_embedding_levels_ex(types_.data(), brackets.data(), length, &direction, levels_.data())) {
        log("BidiParagraph() - fribidi failed: the text stays left to right");
        levels_.clear();
        return;
    }
    baseLevel_ = FRIBIDI_IS_RTL(direction) ? 1 : 0;
}

void BidiParagraph::lineRuns(size_t begin, size_t end, std::vector<LevelRun>& runs) const {
    runs.clear();
    if (begin >= end) return;
    if (levels_.empty()) {
        runs.push_back({begin, end, 0});
        return;
    }
    // Turns byte offsets into code point indices. With offsets 0, 1, 3 the line [1, 3) gives first
    // 1 and last 2; the extra offset at the end is what lets a line reach the end of the
    // paragraph.
    const auto first = static_cast<size_t>(std::lower_bound(offsets_.begin(), offsets_.end(), begin) - offsets_.begin());
    const auto last = static_cast<size_t>(std::lower_bound(offsets_.begin(), offsets_.end(), end) - offsets_.begin());
    // The line's own copy: the line rule resets its trailing spaces to the paragraph's level.
    std::vector<FriBidiLevel> levels(levels_.begin() + static_cast<std::ptrdiff_t>(first),
                                     levels_.begin() + static_cast<std::ptrdiff_t>(last));
    const FriBidiParType direction = baseLevel_ == 1 ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    // With no text and no position map passed, only the levels are adjusted. The types start at
    // the line's first character to match the copied levels.
    if (!fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT, types_.data() + first, static_cast<FriBidiStrIndex>(levels.size()),
                              0, direction, levels.data(), nullptr, nullptr)) {
        // On failure the line is still shown, as a single run in the paragraph's direction.
        runs.push_back({begin, end, baseLevel_});
        return;
    }
    for (size_t k = first; k < last; ++k) {
        const int level = levels[k - first];
        if (!runs.empty() && runs.back().level == level) {
            // k + 1 stays in range for the last character because `offsets_` has one element more
            // than there are characters.
            runs.back().end = offsets_[k + 1];
        } else {
            runs.push_back({offsets_[k], offsets_[k + 1], level});
        }
    }
}

} // namespace eng
