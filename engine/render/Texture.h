#pragma once
// A picture on the GPU (or in the software renderer). Content size is in design units: pixels divided by
// the texture's content scale (2 for the game's pictures, 1 for text and render targets).
#include <string>

#include "base/Ref.h"
#include "math/Geometry.h"

struct SDL_Texture;
struct SDL_Surface;

namespace eng {

class Texture : public Ref {
public:
    /// Takes ownership of `texture`. Null when texture is null.
    static Texture* createWithSDLTexture(SDL_Texture* texture, float contentScale);
    /// Uploads `surface` (not freed). Null on failure.
    static Texture* createWithSurface(SDL_Surface* surface, float contentScale);
    ~Texture() override;
    /// Copies the top-left `width` x `height` pixels of `surface` over the pixels when that is this texture's
    /// size and `surface` has its pixel format (a label's next text of the same extent), so that nothing new
    /// is made; false, changing nothing, otherwise.
    bool replacePixels(SDL_Surface* surface, int width, int height);

    SDL_Texture* getSDLTexture() const { return texture_; }
    int getPixelsWide() const { return pixelsWide_; }
    int getPixelsHigh() const { return pixelsHigh_; }
    float getContentScale() const { return contentScale_; }
    Size getContentSize() const { return {pixelsWide_ / contentScale_, pixelsHigh_ / contentScale_}; }
    const std::string& getPath() const { return path_; }
    void setPath(std::string path) { path_ = std::move(path); }
    /// Additive blending (particles) instead of alpha blending.
    void setAdditive(bool additive);
    bool isAdditive() const { return additive_; }
    /// A picture whose every pixel is one opaque colour (found at upload): the renderer fills it as a rectangle.
    bool isSolid() const { return solid_; }
    Color4B getSolidColor() const { return solidColor_; }
    /// Every pixel opaque (found at upload): a copy of it hides what is under it.
    bool isOpaque() const { return opaque_; }
    bool init() { return texture_ != nullptr; }

    /// Notes a copy of this picture in `frame` (counted by the renderer from 1), tinted or faded or not.
    void noteCopy(bool modulated, unsigned frame) { (modulated ? modulatedFrame_ : plainFrame_) = frame; }
    /// Copied both plain and modulated in `frame` and the one before.
    bool copiedBothWaysSince(unsigned frame) const {
        return plainFrame_ != 0 && modulatedFrame_ != 0 && plainFrame_ + 1 >= frame && modulatedFrame_ + 1 >= frame;
    }
    /// A second SDL texture of the same pixels, which the renderer draws the modulated copies from when the
    /// picture is copied both ways in a frame: one SDL texture switched between plain and modulated makes
    /// SDL's software renderer rebuild its blit mapping (a heap allocation) at every switch. Owned here.
    SDL_Texture* getModulatedTwin() const { return twin_; }
    void setModulatedTwin(SDL_Texture* twin);

private:
    Texture() = default;
    SDL_Texture* texture_ = nullptr;
    SDL_Texture* twin_ = nullptr;
    unsigned plainFrame_ = 0, modulatedFrame_ = 0; // 0: never
    int pixelsWide_ = 0;
    int pixelsHigh_ = 0;
    float contentScale_ = 1;
    bool additive_ = false;
    bool solid_ = false;
    bool opaque_ = false;
    Color4B solidColor_{};
    std::string path_;
};

} // namespace eng
