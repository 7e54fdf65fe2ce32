#pragma once
// The shown interstitial: its picture fitted to the screen on a dark backdrop, a pulsing badge and a close
// button, above everything on the overlay node. It claims every touch while it is the newest modal layer:
// the picture opens the ad, the close button (or the back key) dismisses it.
#include "ui/ModalLayer.h"

class VAdsInterstitial;

namespace eng {
class Sprite;
class Texture;
class Touch;
} // namespace eng

inline constexpr int kVAdsInterstitialLayerTag = 999;

class VAdsInterstitialLayer : public ModalLayer {
public:
    /// Which of the four fitting rules applied (1 to 4) and the displayed width in design units.
    struct Fit {
        int rule;
        float width;
    };
    /// The displayed width of a picture of `texels` on a screen of `win` design units with `scaleX` device
    /// pixels per unit: at its natural size up to 1.75 times, else as wide as the screen (less 40) allows,
    /// and never taller than the screen less 40.
    static Fit fitWidth(eng::Size texels, float scaleX, eng::Size win);

    /// The layer for a loaded picture, already on the overlay node; null without an overlay node or picture.
    static VAdsInterstitialLayer* create(VAdsInterstitial* interstitial, eng::Texture* picture);
    ~VAdsInterstitialLayer() override;

    /// Slides in from below (animated) or appears at once.
    void show(bool animated);
    /// Reports the dismissal, then slides out (animated) or goes after 0.02 s. A second call does nothing.
    void dismiss(bool animated);
    void removeSelf();
    /// The interstitial is gone: the layer no longer reports to it.
    void forgetInterstitial() { interstitial_ = nullptr; }

    eng::Sprite* getPicture() const { return picture_; }
    eng::Sprite* getCloseButton() const { return closeButton_; }
    eng::Sprite* getBadge() const { return badge_; }

    VAdsInterstitialLayer() = default;

private:
    bool initLayer(VAdsInterstitial* interstitial, eng::Texture* picture);
    bool onTouchBegan(eng::Touch* touch);
    void onTouchEnded(eng::Touch* touch);
    bool hits(const eng::Sprite* sprite, eng::Touch* touch) const;

    VAdsInterstitial* interstitial_ = nullptr; // not owned
    eng::Sprite* picture_ = nullptr;           // children
    eng::Sprite* closeButton_ = nullptr;
    eng::Sprite* badge_ = nullptr;
    bool dismissing_ = false;
};
