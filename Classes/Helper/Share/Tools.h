#pragma once
// Small shared helpers for strings and colours.
#include <string>
#include <vector>

#include "math/Geometry.h"

class Tools {
public:
    /// Splits `text` at every `separator`; an empty text gives an empty list, empty pieces are kept.
    static std::vector<std::string> splitString(const std::string& text, const std::string& separator);
    /// 0xRRGGBB to an RGB colour.
    static eng::Color3B convertColorFromInt(int rgb);
};
