/*
 * Draws a node's children only where a stencil node covers them, or only where it does not when
 * inverted. visit() picks the cheapest of three ways: a clip rectangle for an upright rectangular
 * stencil, triangles for a stencil made of plain shapes, and a per-pixel mask for the rest. The
 * last two first draw the children into an off-screen target as large as the output, which the
 * compose methods take off the renderer's target stack and draw to the screen. The stencil is not
 * a child, so enter, exit and cleanup calls are passed on to it by hand.
 */
#include "scene/ClippingNode.h"

#include <typeinfo>

#include "base/Log.h"
#include "scene/DrawNode.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"

namespace eng {
namespace {

constexpr Color4B kTransparent{0, 0, 0, 0};

/// A quad's two triangles, appended in world units.
void appendQuad(const AffineTransform& world, Size size, std::vector<RenderVertex>& vertices, std::vector<int>& indices) {
    // Indices count from the vertices already there: with 4 present, the quad adds 4, 5, 6 and 4,
    // 6, 7.
    const int base = static_cast<int>(vertices.size());
    const Vec2 corners[4] = {{0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}};
    for (Vec2 c : corners) vertices.push_back({world.apply(c), {}, {255, 255, 255, 255}});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

} // namespace

ClippingNode* ClippingNode::create() { return createAutoreleased<ClippingNode>(); }

ClippingNode* ClippingNode::create(Node* stencil) {
    ClippingNode* node = create();
    node->setStencil(stencil);
    return node;
}

bool ClippingNode::init() { return Node::init(); }

void ClippingNode::setStencil(Node* stencil) {
    // Setting the same stencil again must not send it through exit and enter, which would disturb
    // its running actions.
    if (stencil_ == stencil) return;
    // The old stencil has to exit while the member still refers to it, and the new one catches up
    // on the enter calls it missed because this node is already running.
    if (stencil_ && isRunning()) {
        stencil_->onExitTransitionDidStart();
        stencil_->onExit();
    }
    stencil_ = stencil;
    if (stencil_ && isRunning()) {
        stencil_->onEnter();
        stencil_->onEnterTransitionDidFinish();
    }
}

// The stencil lives outside the tree but runs its actions with the node.
void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_) stencil_->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (stencil_) stencil_->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
    // Leaving mirrors entering: the stencil goes first here and last in onEnter().
    if (stencil_) stencil_->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (stencil_) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (stencil_) stencil_->cleanup();
    Node::cleanup();
}

bool ClippingNode::stencilWorldRect(const AffineTransform& world, Rect& out) const {
    // Children could draw outside the one rectangle, so a stencil that has some is left to the
    // other ways. The caller must have made sure that a stencil is set.
    if (!stencil_->getChildren().empty()) return false;
    const AffineTransform stencilWorld = world * stencil_->getNodeToParentTransform();
    // A clip rectangle cannot be turned, so a rotated or skewed stencil is refused.
    if (!stencilWorld.isAxisAligned()) return false;
    Rect local;
    if (auto* draw = dynamic_cast<DrawNode*>(stencil_.get())) {
        if (!draw->getSingleRect(local)) return false;
    } else if (dynamic_cast<LayerColor*>(stencil_.get())) {
        local = {{0, 0}, stencil_->getContentSize()};
    } else {
        return false;
    }
    out = stencilWorld.applyToRect(local);
    return true;
}

bool ClippingNode::collectTriangles(Node* node, const AffineTransform& parentWorld) {
    // A hidden node adds no shape, nor do its children, yet the stencil as a whole can still be
    // expressed as triangles.
    if (!node->isVisible()) return true;
    const AffineTransform world = parentWorld * node->getNodeToParentTransform();
    if (auto* draw = dynamic_cast<DrawNode*>(node)) {
        const int base = static_cast<int>(triangles_.size());
        for (const RenderVertex& v : draw->getVertices()) triangles_.push_back({world.apply(v.position), {}, v.color});
        for (int index : draw->getIndices()) indices_.push_back(base + index);
    } else if (dynamic_cast<LayerColor*>(node) || (dynamic_cast<Sprite*>(node) && alphaThreshold_ >= 1)) {
        appendQuad(world, node->getContentSize(), triangles_, indices_);
    } else if (typeid(*node) != typeid(Node)) {
        return false; // draws something whose shape is not triangles
    }
    for (const auto& child : node->getChildren())
        if (!collectTriangles(child.get(), world)) return false;
    return true;
}

bool ClippingNode::ensureTarget(Renderer& renderer, RefPtr<Texture>& target) {
    const int w = renderer.getOutputWidth(), h = renderer.getOutputHeight();
    // The target is kept from frame to frame and made anew only when the output size changes. Its
    // content scale of 1 makes its units equal to output pixels.
    if (target && target->getPixelsWide() == w && target->getPixelsHigh() == h) return true;
    target = Texture::createWithSDLTexture(
        SDL_CreateTexture(renderer.getSDLRenderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h), 1);
    if (!target) log("ClippingNode::visit() - cannot create a %dx%d target: %s", w, h, SDL_GetError());
    return target != nullptr;
}


void ClippingNode::drawTargetFullScreen(Renderer& renderer) {
    const float w = static_cast<float>(renderer.getOutputWidth()), h = static_cast<float>(renderer.getOutputHeight());
    // The source is given in pixels and the destination in design units: an output 1920 wide at
    // scale 2 is drawn 960 units wide, which fills it again.
    renderer.drawTexturedQuad(content_.get(), {0, 0, w, h}, {w / renderer.getScaleX(), h / renderer.getScaleY()},
                              AffineTransform::identity(), {255, 255, 255, 255});
}

void ClippingNode::composeThroughTriangles(Renderer& renderer) {
    // Erasing has to happen while the content target is still current, so this branch pops it
    // after the erase and the other one before drawing. Each branch pops exactly once.
    if (inverted_) {
        renderer.eraseTriangles(triangles_.data(), static_cast<int>(triangles_.size()), indices_.data(),
                                static_cast<int>(indices_.size()));
        renderer.popTarget();
        drawTargetFullScreen(renderer);
        return;
    }
    renderer.popTarget();
    // The target is aligned with the output, so a vertex's texture coordinate is its own pixel position.
    const float w = static_cast<float>(renderer.getOutputWidth()), h = static_cast<float>(renderer.getOutputHeight());
    for (RenderVertex& v : triangles_) {
        // World y grows upwards and texture y downwards, hence the flip: with h 1000 and scale 2,
        // y 100 lies 200 pixels up and gives 0.8. White keeps the stencil's own colours from
        // tinting the content.
        v.uv = {v.position.x * renderer.getScaleX() / w, (h - v.position.y * renderer.getScaleY()) / h};
        v.color = {255, 255, 255, 255};
    }
    renderer.drawTriangles(content_.get(), triangles_.data(), static_cast<int>(triangles_.size()), indices_.data(),
                           static_cast<int>(indices_.size()));
}

void ClippingNode::composeWithMask(Renderer& renderer, const DrawState& parent, const AffineTransform& world) {
    // Popped before anything can fail, so an early return leaves the target stack balanced;
    // nothing is drawn in that case.
    renderer.popTarget();
    if (!ensureTarget(renderer, mask_)) return;
    renderer.pushTarget(mask_.get(), kTransparent, true);
    DrawState stencilState = parent;
    // The stencil is placed as if it were a child, so it gets this node's world transform as its
    // parent's.
    stencilState.world = world;
    stencil_->visit(renderer, stencilState);
    SDL_Renderer* sdl = renderer.getSDLRenderer();
    const int w = renderer.getOutputWidth(), h = renderer.getOutputHeight();
    maskPixels_.resize(static_cast<size_t>(w) * h);
    contentPixels_.resize(maskPixels_.size());
    // Drawing still held back by the renderer must reach the mask before its pixels are read.
    renderer.flush();
    const bool readMask = SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, maskPixels_.data(), w * 4) == 0;
    renderer.popTarget();
    // The children drawn by visit() must still be there to be read, hence false where visit()
    // passed true.
    renderer.pushTarget(content_.get(), kTransparent, false);
    const bool readContent =
        SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, contentPixels_.data(), w * 4) == 0;
    renderer.popTarget();
    if (!readMask || !readContent) {
        log("ClippingNode::visit() - cannot read back the clipping targets: %s", SDL_GetError());
        return;
    }
    // Alpha must exceed the threshold: 0.5 gives 127, so 128 and up is inside. With 1 or more, or
    // a negative value, the threshold is 0 and each pixel that is not fully transparent is inside.
    const uint32_t threshold = alphaThreshold_ >= 1 ? 0 : static_cast<uint32_t>(std::max(0.0f, alphaThreshold_) * 255);
    for (size_t i = 0; i < contentPixels_.size(); ++i) {
        const bool inside = (maskPixels_[i] >> 24) > threshold;
        // One comparison serves both modes: normally it clears the pixels outside the stencil, and
        // when inverted those inside.
        if (inside == inverted_) contentPixels_[i] = 0;
    }
    SDL_UpdateTexture(content_->getSDLTexture(), nullptr, contentPixels_.data(), w * 4);
    drawTargetFullScreen(renderer);
}

void ClippingNode::visit(Renderer& renderer, const DrawState& parent) {
    if (!visible_) return;
    if (!stencil_) {
        Node::visit(renderer, parent);
        return;
    }
    const AffineTransform world = parent.world * getNodeToParentTransform();
    Rect clip;
    // A clip rectangle keeps what is inside it, so it cannot serve an inverted stencil.
    if (!inverted_ && stencilWorldRect(world, clip)) {
        renderer.pushClipRect(clip);
        Node::visit(renderer, parent);
        renderer.popClipRect();
        return;
    }
    triangles_.clear();
    indices_.clear();
    const bool geometric = collectTriangles(stencil_.get(), world);
    if (!ensureTarget(renderer, content_)) return;
    renderer.pushTarget(content_.get(), kTransparent, true);
    Node::visit(renderer, parent);
    if (geometric) {
        composeThroughTriangles(renderer);
    } else {
        composeWithMask(renderer, parent, world);
    }
}

} // namespace eng
