#include "ShelfPacker.h"

#include <algorithm>
#include <numeric>

namespace bmfont {

namespace {

int nextPowerOfTwo(int value) {
  int p = 1;
  while (p < value) p *= 2;
  return p;
}

/// Lays the rectangles out in shelves of the given width; answers the used height, or nothing when a
/// rectangle is wider than the page.
std::optional<int> layoutShelves(const std::vector<PackSize>& sizes, const std::vector<size_t>& order, int spacing,
                                 int pageWidth, std::vector<PackPlacement>& placements) {
  int x = spacing;
  int y = spacing;
  int shelfHeight = 0;
  for (size_t i : order) {
    const PackSize& s = sizes[i];
    if (s.width + 2 * spacing > pageWidth) return std::nullopt;
    if (x + s.width + spacing > pageWidth) {
      y += shelfHeight + spacing;
      x = spacing;
      shelfHeight = 0;
    }
    placements[i] = {x, y};
    x += s.width + spacing;
    shelfHeight = std::max(shelfHeight, s.height);
  }
  return y + shelfHeight + spacing;
}

}  // namespace

std::optional<PackResult> packShelves(const std::vector<PackSize>& sizes, int spacing, int maxSide) {
  std::vector<size_t> order(sizes.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return sizes[a].height > sizes[b].height; });

  for (int width = 64; width <= maxSide; width *= 2) {
    PackResult result;
    result.placements.resize(sizes.size());
    const std::optional<int> used = layoutShelves(sizes, order, spacing, width, result.placements);
    if (!used) continue;
    const int height = nextPowerOfTwo(*used);
    // Prefer square-ish pages: a page taller than wide is retried one width up.
    if (height > width && width * 2 <= maxSide) continue;
    if (height > maxSide) return std::nullopt;
    result.pageWidth = width;
    result.pageHeight = height;
    return result;
  }
  return std::nullopt;
}

}  // namespace bmfont
