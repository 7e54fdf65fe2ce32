/*
 * Turns a sprite-sheet plist into named texture regions and keeps them for lookup by name. Loading
 * runs one way: the plist is found and parsed, its format number decides which keys are read, the
 * picture comes from the director's texture cache, and the frames are checked against the
 * picture's size in pixels. Only frames that pass are divided by the content scale into design
 * units and stored. The cache holds a reference to each stored frame, and a frame holds one to its
 * texture.
 */
#include "render/SpriteFrame.h"

#include <cstdio>

#include "base/Director.h"
#include "base/Log.h"
#include "files/Files.h"
#include "render/TextureCache.h"

namespace eng {
namespace {

/// Reads the numbers of "{{x,y},{w,h}}" or "{x,y}" in order; false when fewer than `count` are there.
bool parseNumbers(const std::string& text, float* out, int count) {
    // Characters that cannot begin a number are stepped over, so the nesting of braces does not
    // matter: "{{2,3},{10,20}}" gives 2, 3, 10, 20. Numbers after the first `count` are ignored,
    // and those read before a failure stay in `out`.
    int found = 0;
    const char* p = text.c_str();
    while (*p && found < count) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            out[found++] = std::strtof(p, &end);
            // A lone sign or dot converts to nothing and leaves `end` at `p`; without this exit
            // the loop would never advance.
            if (end == p) return false;
            p = end;
        } else {
            ++p;
        }
    }
    return found == count;
}

const Value* find(const ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

std::string text(const ValueMap& map, const char* key) {
    const Value* v = find(map, key);
    return v ? v->asString() : std::string();
}

float number(const ValueMap& map, const char* key) {
    const Value* v = find(map, key);
    return v ? v->asFloat() : 0.0f;
}

/// One frame in pixels; false when its description is unusable.
bool readFrame(const ValueMap& f, int format, Rect& rect, bool& rotated, Vec2& offset, Size& source) {
    float r[4] = {}, o[2] = {}, s[2] = {};
    rotated = false;
    // Format 0 keeps each value under its own key and has no rotation. A missing key reads as 0,
    // so a frame without a width or height is refused here.
    if (format == 0) {
        rect = {number(f, "x"), number(f, "y"), number(f, "width"), number(f, "height")};
        offset = {number(f, "offsetX"), number(f, "offsetY")};
        source = {number(f, "originalWidth"), number(f, "originalHeight")};
        return rect.size.width > 0 && rect.size.height > 0;
    }
    const bool v3 = format == 3;
    if (!parseNumbers(text(f, v3 ? "textureRect" : "frame"), r, 4)) return false;
    // Offset and source size may be absent: the results are ignored and the zeros from the
    // initialisers stay. Only the rectangle above is required.
    parseNumbers(text(f, v3 ? "spriteOffset" : "offset"), o, 2);
    parseNumbers(text(f, v3 ? "spriteSourceSize" : "sourceSize"), s, 2);
    if (const Value* rot = find(f, v3 ? "textureRotated" : "rotated")) rotated = rot->asBool();
    rect = {r[0], r[1], r[2], r[3]};
    offset = {o[0], o[1]};
    source = {s[0], s[1]};
    return true;
}

/// True when the frame's pixels lie inside the texture (a rotated frame lies on its side there).
bool insideTexture(const Rect& rect, bool rotated, int pixelsWide, int pixelsHigh) {
    // The rectangle keeps the upright size, so the sides are swapped to get the area covered in
    // the texture. A 30x10 frame at the origin of a 16x64 texture fits only when rotated, as
    // 10x30.
    const float w = rotated ? rect.size.height : rect.size.width;
    const float h = rotated ? rect.size.width : rect.size.height;
    // Written so that NaN fails every comparison.
    return rect.origin.x >= 0 && rect.origin.y >= 0 && w > 0 && h > 0 && rect.origin.x + w <= pixelsWide &&
           rect.origin.y + h <= pixelsHigh;
}

} // namespace

int SpriteFrameCache::sheetFormat(const ValueMap& sheet, const std::string& plist) {
    const Value* frames = find(sheet, "frames");
    if (!frames || frames->type() != Value::Type::Map) {
        log("SpriteFrameCache::addSpriteFramesWithFile() - no frames in %s", plist.c_str());
        return -1;
    }
    const Value* metadata = find(sheet, "metadata");
    const double format = metadata && metadata->type() == Value::Type::Map ? number(metadata->asValueMap(), "format") : 0;
    // The negated test also refuses NaN, which must not reach the cast to int below. Without
    // metadata the format counts as 0; a fraction is cut off, so 2.5 is read as 2.
    if (!(format >= 0 && format <= 3)) {
        log("SpriteFrameCache::addSpriteFramesWithFile() - unknown format %g in %s", format, plist.c_str());
        return -1;
    }
    return static_cast<int>(format);
}

std::vector<SpriteFrameCache::SheetFrame> SpriteFrameCache::readSheetFrames(const ValueMap& sheet, int format,
                                                                            int pixelsWide, int pixelsHigh,
                                                                            const std::string& plist) {
    std::vector<SheetFrame> frames;
    const Value* all = find(sheet, "frames");
    if (!all || all->type() != Value::Type::Map) return frames;
    int skipped = 0;
    for (const auto& [name, value] : all->asValueMap()) {
        SheetFrame frame{name, {}, false, {}, {}};
        if (value.type() != Value::Type::Map ||
            !readFrame(value.asValueMap(), format, frame.rect, frame.rotated, frame.offset, frame.source)) {
            // Unreadable frames are only counted, giving one log line for the sheet, while a frame
            // outside the texture is logged by name. Neither stops the frames that follow.
            ++skipped;
            continue;
        }
        if (!insideTexture(frame.rect, frame.rotated, pixelsWide, pixelsHigh)) {
            log("SpriteFrameCache::addSpriteFramesWithFile() - frame %s of %s lies outside its %dx%d texture",
                printable(name).c_str(), plist.c_str(), pixelsWide, pixelsHigh);
            continue;
        }
        frames.push_back(std::move(frame));
    }
    if (skipped > 0) log("SpriteFrameCache::addSpriteFramesWithFile() - %d unreadable frames in %s", skipped, plist.c_str());
    return frames;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    Files& files = Files::instance();
    const std::string fullPath = files.fullPathForFilename(plist);
    if (fullPath.empty()) {
        log("SpriteFrameCache::addSpriteFramesWithFile() - file not found: %s", plist.c_str());
        return false;
    }
    const ValueMap dict = files.getValueMapFromFile(fullPath);
    const int format = sheetFormat(dict, plist);
    if (format < 0) return false;
    const Value* metadataValue = find(dict, "metadata");
    // The conditional yields a temporary map, since one of its branches is one; binding it to a
    // const reference keeps it alive to the end of the function.
    const ValueMap& metadata = metadataValue && metadataValue->type() == Value::Type::Map ? metadataValue->asValueMap()
                                                                                         : ValueMap{};
    // The picture sits beside the plist: named in the metadata, else the plist's own name as .png.
    const std::string dir = fullPath.substr(0, fullPath.rfind('/') + 1);
    // For "a/b/hero.plist" `dir` is "a/b/" and the last fallback gives "hero.png". A path without
    // a slash gives an empty `dir`, because npos + 1 wraps to 0.
    std::string picture = text(metadata, "textureFileName");
    if (picture.empty()) picture = text(metadata, "realTextureFileName");
    if (picture.empty()) picture = fullPath.substr(dir.size(), fullPath.rfind('.') - dir.size()) + ".png";
    Texture* texture = Director::instance().getTextureCache().addImage(dir + picture);
    if (!texture) {
        log("SpriteFrameCache::addSpriteFramesWithFile() - no picture %s for %s", picture.c_str(), plist.c_str());
        return false;
    }
    const float scale = texture->getContentScale();
    // Frames are checked in pixels, so the division by the content scale comes afterwards: at
    // scale 2 a 64 pixel wide frame becomes 32 units wide. The result of the function tells that
    // plist and picture were loaded; single frames may still have been left out.
    for (const SheetFrame& f : readSheetFrames(dict, format, texture->getPixelsWide(), texture->getPixelsHigh(), plist)) {
        const Rect designRect{f.rect.origin.x / scale, f.rect.origin.y / scale, f.rect.size.width / scale,
                              f.rect.size.height / scale};
        addSpriteFrame(SpriteFrame::create(texture, designRect, f.rotated, f.offset * (1 / scale), f.source * (1 / scale)),
                       f.name);
    }
    return true;
}

// For a region that was not trimmed: no offset, and the original size equals the rectangle's.
SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect) {
    return create(texture, rect, false, {}, rect.size);
}

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect, bool rotated, Vec2 offset, Size originalSize) {
    if (!texture) return nullptr;
    SpriteFrame* frame = createAutoreleased<SpriteFrame>();
    frame->texture_ = texture;
    frame->rect_ = rect;
    frame->rotated_ = rotated;
    frame->offset_ = offset;
    frame->originalSize_ = originalSize;
    return frame;
}

// A null frame is ignored, and a name already present gets the new frame, so of two sheets that
// share a name the one loaded last wins.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame) frames_[name] = frame;
}

// The pointer is borrowed from the cache; a caller that keeps it past a replacement or
// removeSpriteFrames() needs its own reference.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::removeSpriteFrames() { frames_.clear(); }

} // namespace eng
