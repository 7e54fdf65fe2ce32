#pragma once

#include <optional>
#include <vector>

namespace bmfont {

struct PackSize {
  int width = 0;
  int height = 0;
};

struct PackPlacement {
  int x = 0;
  int y = 0;
};

struct PackResult {
  int pageWidth = 0;
  int pageHeight = 0;
  std::vector<PackPlacement> placements;  ///< same order as the input sizes
};

/// Packs rectangles into one power-of-two page with `spacing` pixels between them, trying the smallest page
/// first. Rows ("shelves") are filled tallest first; ties keep input order, so the layout is deterministic.
/// Answers nothing when the rectangles do not fit a page of `maxSide` x `maxSide`.
std::optional<PackResult> packShelves(const std::vector<PackSize>& sizes, int spacing, int maxSide);

}  // namespace bmfont
