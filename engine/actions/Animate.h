#pragma once
// Frame animation: a sprite shows a list of frames, each for the same delay.
#include <vector>

#include "actions/Action.h"
#include "render/SpriteFrame.h"

namespace eng {

class Texture;

/// The frames of an animation and how to play them; shared by any number of Animate actions.
class Animation : public Ref {
public:
    /// `delayPerFrame` seconds per frame, played `loops` times; null (logged) for a null frame.
    static Animation* create(const std::vector<SpriteFrame*>& frames, float delayPerFrame, unsigned loops = 1);
    bool init(const std::vector<SpriteFrame*>& frames, float delayPerFrame, unsigned loops);

    const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return frames_; }
    float getDelayPerUnit() const { return delay_; }
    unsigned getLoops() const { return loops_; }
    /// Seconds for every frame of every loop.
    float getDuration() const;
    /// Whether the sprite gets back the frame it showed before the animation when the action stops.
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }

private:
    std::vector<RefPtr<SpriteFrame>> frames_;
    float delay_ = 0;
    unsigned loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

/// Plays an Animation on a sprite (logged and ignored on a node that is not a sprite).
class Animate : public ActionInterval {
public:
    /// Null (logged) for a null animation.
    static Animate* create(Animation* animation);
    bool initWithAnimation(Animation* animation);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animate* clone() const override;
    /// The same frames backwards.
    Animate* reverse() const override;
    Animation* getAnimation() const { return animation_.get(); }

private:
    RefPtr<Animation> animation_;
    RefPtr<Texture> originalTexture_;
    Rect originalRect_;
    int shownFrame_ = -1;
};

} // namespace eng
