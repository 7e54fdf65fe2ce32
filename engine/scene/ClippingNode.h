#pragma once
// Draws its children only inside its stencil's shape (or, inverted, only outside it).
//
// The renderer has no stencil buffer, so the children are drawn into an off-screen target the size of the
// output and copied back through the stencil:
//  - an axis-aligned rectangle (LayerColor, or a DrawNode holding one solid rectangle) clips directly;
//  - shapes made of triangles (DrawNode, LayerColor, Sprite quads with threshold 1) are erased from the
//    target (inverted) or used as the textured triangles that copy the target back (normal);
//  - anything else (a picture whose alpha is the shape) is drawn into a mask target and combined with the
//    children's pixels on the CPU; pixels of the stencil with alpha above the threshold count as inside.
#include <vector>

#include "render/Renderer.h"
#include "render/Texture.h"
#include "scene/Node.h"

namespace eng {

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    /// `stencil` is drawn in this node's space; it is retained, not a child.
    static ClippingNode* create(Node* stencil);
    bool init() override;

    Node* getStencil() const { return stencil_.get(); }
    void setStencil(Node* stencil);
    /// Inverted: children show only outside the stencil.
    void setInverted(bool inverted) { inverted_ = inverted; }
    bool isInverted() const { return inverted_; }
    /// Stencil pixels count as inside when their alpha exceeds this (0..1); 1 means the stencil's whole
    /// geometry counts, whatever its alpha.
    void setAlphaThreshold(float threshold) { alphaThreshold_ = threshold; }
    float getAlphaThreshold() const { return alphaThreshold_; }

    void visit(Renderer& renderer, const DrawState& parent) override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;

private:
    bool stencilWorldRect(const AffineTransform& world, Rect& out) const;
    bool collectTriangles(Node* node, const AffineTransform& parentWorld);
    bool ensureTarget(Renderer& renderer, RefPtr<Texture>& target);
    void composeThroughTriangles(Renderer& renderer);
    void composeWithMask(Renderer& renderer, const DrawState& parent, const AffineTransform& world);
    void drawTargetFullScreen(Renderer& renderer);

    RefPtr<Node> stencil_;
    bool inverted_ = false;
    float alphaThreshold_ = 1;
    RefPtr<Texture> content_;
    RefPtr<Texture> mask_;
    // Reused every frame so that steady clipping does not allocate.
    std::vector<RenderVertex> triangles_;
    std::vector<int> indices_;
    std::vector<uint32_t> contentPixels_;
    std::vector<uint32_t> maskPixels_;
};

} // namespace eng
