#pragma once
// Pictures loaded once by full path and shared; the director's renderer must exist.
#include <functional>
#include <string>
#include <unordered_map>

#include "render/ImageDecoder.h"
#include "render/Texture.h"

namespace eng {

class TextureCache {
public:
    /// Loads (or returns the cached) picture found through the search paths; null and one log line if missing.
    Texture* addImage(const std::string& fileName);
    /// Called on the engine's thread with the cached texture, or with null and the reason it was refused.
    using DecodeDone = std::function<void(Texture*, const std::string& error)>;
    /// Decodes the picture at `fullPath` on a worker thread within `limits`, so frames keep coming however
    /// long it takes, then caches it and calls `done` at the start of a later frame. Logs nothing.
    void addImageAsync(const std::string& fullPath, const DecodeLimits& limits, DecodeDone done);
    /// Decodes started and not yet handed to their callbacks.
    size_t pendingDecodes() const { return pending_.size(); }
    Texture* getTextureForKey(const std::string& fileName) const;
    /// Drops textures that nothing else holds.
    void removeUnusedTextures();
    /// Drops the cached picture of `fileName`; sprites that use it keep their own reference.
    void removeTextureForKey(const std::string& fileName);
    void removeAllTextures();
    size_t size() const { return textures_.size(); }

private:
    /// Caches a decoded picture (freeing the surface); the one already cached under the path wins.
    Texture* adopt(const std::string& fullPath, SDL_Surface* surface);
    void decoded(unsigned ticket, const std::string& fullPath, SDL_Surface* surface, const std::string& error);
    struct DecodeJob;
    static int runDecode(void* job);

    std::unordered_map<std::string, RefPtr<Texture>> textures_; // by full path
    // The callbacks stay on the engine's thread (they hold references, which are not thread-safe); a worker
    // carries only its ticket.
    std::unordered_map<unsigned, DecodeDone> pending_;
    unsigned nextTicket_ = 0;
};

} // namespace eng
