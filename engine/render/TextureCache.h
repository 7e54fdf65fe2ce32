#pragma once
// Pictures loaded once by full path and shared; the director's renderer must exist.
#include <string>
#include <unordered_map>

#include "render/Texture.h"

namespace eng {

class TextureCache {
public:
    /// Loads (or returns the cached) picture found through the search paths; null and one log line if missing.
    Texture* addImage(const std::string& fileName);
    Texture* getTextureForKey(const std::string& fileName) const;
    /// Drops textures that nothing else holds.
    void removeUnusedTextures();
    /// Drops the cached picture of `fileName`; sprites that use it keep their own reference.
    void removeTextureForKey(const std::string& fileName);
    void removeAllTextures();
    size_t size() const { return textures_.size(); }

private:
    std::unordered_map<std::string, RefPtr<Texture>> textures_; // by full path
};

} // namespace eng
