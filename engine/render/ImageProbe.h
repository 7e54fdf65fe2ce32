#pragma once
// Reads a picture's pixel size from its header without decoding it, so that a small file that would decode
// to gigabytes can be refused first. PNG and baseline/progressive JPEG only.
#include <string>

namespace eng {

struct ImageDimensions {
    int width = 0;
    int height = 0;
};

/// The dimensions written in the header of the PNG or JPEG file at `path`; false for another format, a
/// truncated or damaged header, or a file that cannot be read.
bool probeImageDimensions(const std::string& path, ImageDimensions& out);

} // namespace eng
