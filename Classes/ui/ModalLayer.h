#pragma once
// The base of the layers that take the screen over on the overlay node (popups, the busy indicator, the
// interstitial). The newest one shown owns every touch; while any is up, the running mode waits
// (ModeHold), as it does in the background.
#include "base/Ref.h"
#include "input/EventListener.h"
#include "scene/Scene.h"

class ModalLayer : public eng::LayerColor {
public:
    ~ModalLayer() override;
    void onEnter() override;
    void onExit() override;

    /// Whether a visible modal layer is drawn above `node` on the overlay; for a node that is not on the
    /// overlay (or null), whether any is shown.
    static bool isCoveredByModalLayer(const eng::Node* node);
    /// The newest visible modal layer on the overlay, or null.
    static ModalLayer* topmost();
    /// Whether a modal layer is on stage (visible or not, closing or not): the running mode waits.
    static bool anyOnStage();

protected:
    /// Registers the layer's swallowing touch listener, heard before anything else (fixed priority
    /// INT_MIN), and returns it for its callbacks. Its began callback declines unless ownsTouch().
    eng::EventListenerTouchOneByOne* listenToTouches();
    /// No touch is heard any more, even while something still holds the layer.
    void stopListening();
    /// Whether a touch beginning now is this layer's: on stage, visible, and no newer modal layer above.
    bool ownsTouch() const;

private:
    eng::RefPtr<eng::EventListenerTouchOneByOne> listener_;
};
