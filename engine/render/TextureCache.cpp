/*
 * Keeps one texture per full path and hands out borrowed pointers to it. A picture is decoded
 * either at once in addImage() or on a worker thread through addImageAsync(), and both routes meet
 * in adopt(), which uploads the surface, frees it and stores the texture. The worker touches only
 * its own job; the result travels back through MainThread::post() to decoded(), so the texture map
 * and the waiting callbacks are not used from the worker. A ticket links a finished decode to its
 * callback.
 */
#include "render/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <memory>

#include "base/Director.h"
#include "base/Log.h"
#include "base/MainThread.h"
#include "files/Files.h"

namespace eng {

Texture* TextureCache::addImage(const std::string& fileName) {
    // A picture asked for again by its name (sprites made during play) is found without building its path.
    if (const std::string* known = Files::instance().cachedFullPath(fileName)) {
        if (auto it = textures_.find(*known); it != textures_.end()) return it->second.get();
    }
    const std::string fullPath = Files::instance().fullPathForFilename(fileName);
    if (fullPath.empty()) {
        log("TextureCache::addImage() - file not found: %s", fileName.c_str());
        return nullptr;
    }
    // Different names can resolve to the same path, so the map is searched again before the costly
    // decode.
    if (auto it = textures_.find(fullPath); it != textures_.end()) return it->second.get();
    SDL_Surface* surface = IMG_Load(fullPath.c_str());
    if (!surface) {
        log("TextureCache::addImage() - cannot decode %s: %s", fullPath.c_str(), IMG_GetError());
        return nullptr;
    }
    return adopt(fullPath, surface);
}

Texture* TextureCache::adopt(const std::string& fullPath, SDL_Surface* surface) {
    // The same path may have been cached while a worker was decoding it. The existing texture is
    // kept, as others may already use it, and the surface is freed here as on the other paths.
    if (auto it = textures_.find(fullPath); it != textures_.end()) {
        SDL_FreeSurface(surface);
        return it->second.get();
    }
    Texture* texture = Texture::createWithSurface(surface, Director::instance().getContentScaleFactor());
    SDL_FreeSurface(surface);
    if (!texture) return nullptr;
    texture->setPath(fullPath);
    textures_[fullPath] = texture;
    return texture;
}

/// What a decode worker needs; it owns the job.
struct TextureCache::DecodeJob {
    TextureCache* cache; // lives as long as the director: the worker may hand back to it however late
    unsigned ticket;
    std::string fullPath;
    DecodeLimits limits;
};

// An SDL thread, not a std::thread: SDL frees what a thread keeps of its own (its error text) when an SDL
// thread ends, and only then.
int TextureCache::runDecode(void* data) {
    std::unique_ptr<DecodeJob> job(static_cast<DecodeJob*>(data));
    std::string error;
    SDL_Surface* surface = decodeImageFile(job->fullPath, job->limits, error);
    // The job dies when this function returns, so the lambda copies what it needs. The surface
    // travels as a bare pointer, and decoded() must run for it to be freed.
    MainThread::post([cache = job->cache, ticket = job->ticket, path = job->fullPath, surface, error] {
        cache->decoded(ticket, path, surface, error);
    });
    return 0;
}

void TextureCache::addImageAsync(const std::string& fullPath, const DecodeLimits& limits, DecodeDone done) {
    const unsigned ticket = ++nextTicket_;
    pending_[ticket] = std::move(done);
    prepareImageDecoding();
    auto job = std::make_unique<DecodeJob>(DecodeJob{this, ticket, fullPath, limits});
    if (SDL_Thread* worker = SDL_CreateThread(runDecode, "decode", job.get())) {
        // Released only once the thread exists; if creation failed, the unique_ptr still frees the
        // job.
        job.release(); // the worker's now
        SDL_DetachThread(worker);
        return;
    }
    // Failure is reported through the same queue as success. The error text is captured now
    // because SDL's may have changed by the time the lambda runs.
    MainThread::post([this, ticket, fullPath, reason = std::string("no worker thread: ") + SDL_GetError()] {
        decoded(ticket, fullPath, nullptr, reason);
    });
}

void TextureCache::decoded(unsigned ticket, const std::string& fullPath, SDL_Surface* surface, const std::string& error) {
    // The entry leaves the map before the callback runs, so the callback may start another decode
    // and no longer counts as pending.
    auto waiting = pending_.extract(ticket);
    // Runs even when no callback is set, so the picture is still cached and its surface freed.
    Texture* texture = surface ? adopt(fullPath, surface) : nullptr;
    if (!waiting || !waiting.mapped()) return;
    if (texture) {
        waiting.mapped()(texture, {});
    } else {
        waiting.mapped()(nullptr, surface ? std::string("no texture: ") + SDL_GetError() : error);
    }
}

Texture* TextureCache::getTextureForKey(const std::string& fileName) const {
    const std::string fullPath = Files::instance().fullPathForFilename(fileName);
    // A name that no longer resolves to a file is tried as the key itself, so a texture can still
    // be reached by its full path.
    auto it = textures_.find(fullPath.empty() ? fileName : fullPath);
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeUnusedTextures() {
    // A count of 1 is the map's own reference.
    std::erase_if(textures_, [](const auto& entry) { return entry.second->refCount() == 1; });
}

void TextureCache::removeTextureForKey(const std::string& fileName) {
    const std::string fullPath = Files::instance().fullPathForFilename(fileName);
    textures_.erase(fullPath.empty() ? fileName : fullPath);
}

void TextureCache::removeAllTextures() { textures_.clear(); }

} // namespace eng
