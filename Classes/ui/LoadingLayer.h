#pragma once
// The busy indicator: five dots sweeping across the screen, over a full-screen dimmed blocker with a tips
// text and an optional cancel button, or as a thin strip along the top. At most one is shown at a time; it
// lives on the director's overlay node and takes every touch while shown.
#include <functional>

#include "base/Ref.h"
#include "ui/ModalLayer.h"

namespace eng {
class Label;
class Sprite;
class Touch;
} // namespace eng

class LoadingLayer : public ModalLayer {
public:
    static constexpr int kTag = 101;

    /// Shows the full-screen layer with `tips` and, when both are given, a cancel button that runs
    /// `callback` on `target`. False when one is already shown or there is no overlay node.
    template <class T>
    static bool show(const char* tips, T* target, void (T::*callback)()) {
        if (!_show(true)) return false;
        current()->setTips(tips);
        current()->setDelegate(target, callback);
        return true;
    }
    static bool show(const char* tips) { return show<LoadingLayer>(tips, nullptr, nullptr); }
    /// Shows the top strip.
    static bool unblockShow() { return _show(false); }
    /// Removes the current layer, if any.
    static void dismiss();
    /// The layer shown now, or null.
    static LoadingLayer* current();

    void setTips(const char* tips);
    /// Stores the cancel callback (the target is kept alive while the layer holds it) and, the first time
    /// both are set, adds the cancel button.
    template <class T>
    void setDelegate(T* target, void (T::*callback)()) {
        if (!target || !callback) return;
        setCancelCallback(target, [target, callback] { (target->*callback)(); });
    }

    eng::Label* getTipsLabel() const { return tipsLabel_; }
    eng::Sprite* getCancelButton() const { return cancelButton_; }
    bool isFullScreen() const { return fullScreen_; }

    ~LoadingLayer() override;
    explicit LoadingLayer(bool fullScreen) : fullScreen_(fullScreen) {}
    bool init() override;

private:
    static bool _show(bool fullScreen);
    void setCancelCallback(eng::Ref* target, std::function<void()> callback);
    void startDots();
    eng::Rect cancelHitArea() const;
    bool onTouchBegan(eng::Touch* touch);
    void onTouchEnded(eng::Touch* touch);

    eng::Label* tipsLabel_ = nullptr;      // child, full screen only
    eng::Sprite* cancelButton_ = nullptr;  // child, once a cancel callback is set
    eng::Sprite* dots_[5] = {};            // children
    eng::RefPtr<eng::Ref> cancelTarget_;   // retained: the callback must not outlive it
    std::function<void()> cancelCallback_;
    bool fullScreen_;
};
