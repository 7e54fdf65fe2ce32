#pragma once
// Decodes a picture file into pixels in bounded work, on any thread. JPEG goes through libjpeg with a scan
// limit: a progressive file may hold hundreds of thousands of near-empty scans, each costing a pass over the
// whole picture, so decoding one unbounded takes minutes. PNG goes through SDL_image.
#include <string>

struct SDL_Surface;

namespace eng {

struct DecodeLimits {
    /// A JPEG with more scans is refused (a normal progressive one has about ten).
    int maxJpegScans = 100;
};

/// Readies the decoders on the engine's thread, before any other thread decodes (SDL_image starts its
/// format support lazily, and not thread-safely).
void prepareImageDecoding();

/// The picture at `path` as a new surface (the caller frees it), or null with the reason in `error`.
SDL_Surface* decodeImageFile(const std::string& path, const DecodeLimits& limits, std::string& error);

} // namespace eng
