#pragma once
// The engine's nine-slice sprite, made from a rectangle of a picture. The engine draws the nine slices of
// one node with its displayed (cascaded) opacity, so fades of a parent reach every slice.
#include <string>

#include "ui/Scale9Sprite.h"

class NineSliceSprite : public eng::Scale9Sprite {
public:
    /// `rect` in design units of the picture, origin top-left; null (logged) when the picture cannot be loaded.
    static NineSliceSprite* create(const std::string& file, const eng::Rect& rect);
    /// The same cut with `capInsets` (relative to `rect`).
    static NineSliceSprite* create(const std::string& file, const eng::Rect& rect, const eng::Rect& capInsets);
};
