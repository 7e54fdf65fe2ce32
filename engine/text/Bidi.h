#pragma once
// Right-to-left text: the embedding levels of a paragraph by the Unicode bidirectional algorithm (fribidi),
// and the visual order of each of its lines once they are wrapped, so that numbers and Latin words inside
// Arabic show where a reader expects them.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace eng {

class BidiParagraph {
public:
    /// A run of one embedding level: bytes [begin, end) of the paragraph; an odd level reads right to left.
    struct LevelRun {
        size_t begin, end;
        int level;
    };

    /// Resolves `paragraph` (no line breaks; its direction is that of its first strong letter). Text without
    /// right-to-left letters is left to right at level 0 without asking fribidi.
    explicit BidiParagraph(std::string_view paragraph);

    bool rightToLeft() const { return baseLevel_ == 1; }
    /// Everything at level 0: the lines need no reordering.
    bool leftToRightOnly() const { return levels_.empty(); }
    /// The runs of the line [begin, end) of the paragraph in logical order; spaces ending the line take the
    /// paragraph's level.
    void lineRuns(size_t begin, size_t end, std::vector<LevelRun>& runs) const;

private:
    std::vector<size_t> offsets_; // byte offset of each code point, and the paragraph's size last
    std::vector<uint32_t> types_;
    std::vector<int8_t> levels_; // empty: everything at level 0
    int baseLevel_ = 0;
};

/// Puts runs that carry an embedding `level` from logical into visual order, left to right: from the highest
/// level down to the lowest odd one, every stretch of runs at that level or higher is reversed.
template <class Run>
void reorderRuns(std::vector<Run>& runs) {
    if (runs.empty()) return;
    int highest = 0, lowestOdd = 127;
    for (const Run& run : runs) {
        highest = std::max(highest, run.level);
        if (run.level % 2 == 1) lowestOdd = std::min(lowestOdd, run.level);
    }
    for (int level = highest; level >= lowestOdd; --level) {
        for (auto it = runs.begin(); it != runs.end();) {
            if (it->level < level) {
                ++it;
                continue;
            }
            auto stretchEnd = std::find_if(it, runs.end(), [level](const Run& run) { return run.level < level; });
            std::reverse(it, stretchEnd);
            it = stretchEnd;
        }
    }
}

} // namespace eng
