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
    int found = 0;
    const char* p = text.c_str();
    while (*p && found < count) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            out[found++] = std::strtof(p, &end);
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
    if (format == 0) {
        rect = {number(f, "x"), number(f, "y"), number(f, "width"), number(f, "height")};
        offset = {number(f, "offsetX"), number(f, "offsetY")};
        source = {number(f, "originalWidth"), number(f, "originalHeight")};
        return rect.size.width > 0 && rect.size.height > 0;
    }
    const bool v3 = format == 3;
    if (!parseNumbers(text(f, v3 ? "textureRect" : "frame"), r, 4)) return false;
    parseNumbers(text(f, v3 ? "spriteOffset" : "offset"), o, 2);
    parseNumbers(text(f, v3 ? "spriteSourceSize" : "sourceSize"), s, 2);
    if (const Value* rot = find(f, v3 ? "textureRotated" : "rotated")) rotated = rot->asBool();
    rect = {r[0], r[1], r[2], r[3]};
    offset = {o[0], o[1]};
    source = {s[0], s[1]};
    return true;
}

} // namespace

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    Files& files = Files::instance();
    const std::string fullPath = files.fullPathForFilename(plist);
    if (fullPath.empty()) {
        log("SpriteFrameCache::addSpriteFramesWithFile() - file not found: %s", plist.c_str());
        return false;
    }
    const ValueMap dict = files.getValueMapFromFile(fullPath);
    const Value* frames = find(dict, "frames");
    if (!frames || frames->type() != Value::Type::Map) {
        log("SpriteFrameCache::addSpriteFramesWithFile() - no frames in %s", plist.c_str());
        return false;
    }
    const ValueMap& metadata = dict.count("metadata") ? dict.at("metadata").asValueMap() : ValueMap{};
    const int format = static_cast<int>(number(metadata, "format"));
    if (format < 0 || format > 3) {
        log("SpriteFrameCache::addSpriteFramesWithFile() - unknown format %d in %s", format, plist.c_str());
        return false;
    }
    // The picture sits beside the plist: named in the metadata, else the plist's own name as .png.
    const std::string dir = fullPath.substr(0, fullPath.rfind('/') + 1);
    std::string picture = text(metadata, "textureFileName");
    if (picture.empty()) picture = text(metadata, "realTextureFileName");
    if (picture.empty()) picture = fullPath.substr(dir.size(), fullPath.rfind('.') - dir.size()) + ".png";
    Texture* texture = Director::instance().getTextureCache().addImage(dir + picture);
    if (!texture) {
        log("SpriteFrameCache::addSpriteFramesWithFile() - no picture %s for %s", picture.c_str(), plist.c_str());
        return false;
    }
    const float scale = texture->getContentScale();
    int skipped = 0;
    for (const auto& [name, value] : frames->asValueMap()) {
        Rect rect;
        bool rotated = false;
        Vec2 offset;
        Size source;
        if (!readFrame(value.asValueMap(), format, rect, rotated, offset, source)) {
            ++skipped;
            continue;
        }
        const Rect designRect{rect.origin.x / scale, rect.origin.y / scale, rect.size.width / scale, rect.size.height / scale};
        addSpriteFrame(SpriteFrame::create(texture, designRect, rotated, offset * (1 / scale), source * (1 / scale)), name);
    }
    if (skipped > 0) log("SpriteFrameCache::addSpriteFramesWithFile() - %d unreadable frames in %s", skipped, plist.c_str());
    return true;
}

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

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame) frames_[name] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::removeSpriteFrames() { frames_.clear(); }

} // namespace eng
