#pragma once
// A named region of a texture (sprite sheets), with its trimmed offset and original size in design units.
#include <string>
#include <unordered_map>

#include "render/Texture.h"

namespace eng {

class SpriteFrame : public Ref {
public:
    /// `rect` in design units of the texture (pixels / content scale).
    static SpriteFrame* create(Texture* texture, const Rect& rect);
    static SpriteFrame* create(Texture* texture, const Rect& rect, bool rotated, Vec2 offset, Size originalSize);
    bool init() { return true; }
    Texture* getTexture() const { return texture_.get(); }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    Vec2 getOffset() const { return offset_; }
    Size getOriginalSize() const { return originalSize_; }

private:
    RefPtr<Texture> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

class SpriteFrameCache {
public:
    /// Loads the frames of a sprite-sheet plist (format 0-3 "frames" dictionary); false if unreadable.
    bool addSpriteFramesWithFile(const std::string& plist);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrames();

private:
    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
};

} // namespace eng
