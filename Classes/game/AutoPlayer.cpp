#include "game/AutoPlayer.h"

#include "base/Director.h"
#include "game/BaseGameLayer.h"
#include "scene/Scene.h"
#include "ui/ModalLayer.h"

using namespace eng;

namespace {
BaseGameLayer* findModeLayerBelow(Node* node) {
    if (auto* layer = dynamic_cast<BaseGameLayer*>(node)) return layer;
    for (const auto& child : node->getChildren())
        if (BaseGameLayer* layer = findModeLayerBelow(child.get())) return layer;
    return nullptr;
}
} // namespace

BaseGameLayer* AutoPlayer::findModeLayer() {
    Scene* scene = Director::instance().getRunningScene();
    return scene ? findModeLayerBelow(scene) : nullptr;
}

void AutoPlayer::step() {
    // The step the frame about to run takes: the same as the last one's, as the platforms run fixed steps.
    if (input_.beginFrame(Director::instance().getDeltaTime())) return;
    BaseGameLayer* layer = findModeLayer();
    // The bot plays a running mode only: a dialog or an ad above it (the quit dialog's "End Game" sits
    // where tiles are) is the player's to answer, never the bot's.
    if (!layer || !layer->isRunning() || ModalLayer::isCoveredByModalLayer(nullptr)) {
        input_.releaseAll();
        return;
    }
    if (missAfter_ >= 0 && layer->autoplayScore() >= missAfter_) { // let the next target pass
        input_.releaseAll();
        return;
    }
    layer->autoplayStep(input_);
}
