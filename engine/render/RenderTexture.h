#pragma once
// An off-screen picture that nodes are drawn into between begin() and end(), shown through its sprite
// and savable as PNG or JPEG in the writable directory.
#include <string>

#include "render/Texture.h"
#include "scene/Sprite.h"

namespace eng {

class Renderer;

class RenderTexture : public Node {
public:
    enum class Format { PNG, JPEG };

    /// `width` x `height` design units (pixels: times the view scale); null without a renderer.
    static RenderTexture* create(int width, int height);
    bool initWithSize(int width, int height);

    /// Redirects drawing into the texture (keeping what is there) until end().
    void begin();
    /// Like begin() but clears to the colour first.
    void beginWithClear(Color4B color);
    void end();
    /// Clears to the colour now (outside begin/end).
    void clear(Color4B color);
    /// Draws `node` (as if it were a root) into the texture; call between begin() and end().
    void visitNode(Node* node);

    /// Writes the picture to writable path + `fileName`; false, logged, on failure.
    bool saveToFile(const std::string& fileName, Format format = Format::PNG);

    Sprite* getSprite() const { return sprite_; }
    Texture* getTexture() const { return texture_.get(); }

private:
    Renderer* renderer_ = nullptr; // the director's, while drawing
    RefPtr<Texture> texture_;
    Sprite* sprite_ = nullptr; // a child
    int depth_ = 0;
};

} // namespace eng
