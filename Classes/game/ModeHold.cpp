/*
 * Pauses one mode's node tree and the sound while a modal layer is on stage, by comparing on each
 * update() the mode to hold with the one held.
 */
#include "game/ModeHold.h"

#include "audio/AudioEngine.h"
#include "game/AutoPlayer.h"
#include "game/BaseGameLayer.h"
#include "scene/TreePause.h"
#include "ui/ModalLayer.h"

namespace {

struct Hold {
    eng::RefPtr<BaseGameLayer> mode;
    eng::TreePause tree;
};

Hold& hold() {
    static Hold h;
    return h;
}

BaseGameLayer* modeToHold() {
    if (!ModalLayer::anyOnStage()) return nullptr;
    BaseGameLayer* mode = AutoPlayer::findModeLayer();
    return mode && mode->isRunning() ? mode : nullptr;
}

} // namespace

void ModeHold::update() {
    Hold& h = hold();
    BaseGameLayer* mode = modeToHold();
    // Repeated calls on an unchanged stage end here, so each pause gets one resume.
    if (mode == h.mode.get()) return;
    if (h.mode) {
        // Resumed while the reference still keeps the mode alive.
        h.tree.resume();
        h.mode = nullptr;
        eng::AudioEngine::instance().resumeAll();
    }
    if (mode) {
        h.mode = mode;
        h.tree.pause(mode);
        eng::AudioEngine::instance().pauseAll();
    }
}

bool ModeHold::isHolding() { return hold().mode != nullptr; }
