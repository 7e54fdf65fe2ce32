#pragma once
// A named region of a texture (sprite sheets), with its trimmed offset and original size in design units.
#include <string>
#include <unordered_map>
#include <vector>

#include "files/Value.h"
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
    /// One frame as a sheet's plist gives it, in the texture's pixels.
    struct SheetFrame {
        std::string name;
        Rect rect;
        bool rotated = false;
        Vec2 offset;
        Size source;
    };

    /// Loads the frames of a sprite-sheet plist (format 0-3 "frames" dictionary); false if unreadable.
    bool addSpriteFramesWithFile(const std::string& plist);
    /// The format (0 to 3) of a parsed sheet plist; -1, logged for `plist`, when it has no frames or
    /// another format.
    static int sheetFormat(const ValueMap& sheet, const std::string& plist);
    /// The usable frames of a parsed sheet whose texture has `pixelsWide` x `pixelsHigh` pixels. A frame that
    /// cannot be read or that reaches outside the texture is left out, with a log line for `plist`.
    static std::vector<SheetFrame> readSheetFrames(const ValueMap& sheet, int format, int pixelsWide, int pixelsHigh,
                                                   const std::string& plist);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrames();

private:
    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
};

} // namespace eng
