#include "game/AutoPlayer.h"

#include "base/Director.h"
#include "game/BaseGameLayer.h"
#include "platform/PlatformHooks.h"
#include "scene/Scene.h"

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
    if (!layer) return;
    const int missAfter = launchOptions().autoplayMissAfter;
    if (missAfter >= 0 && layer->autoplayScore() >= missAfter) { // let the next target pass
        input_.releaseAll();
        return;
    }
    layer->autoplayStep(input_);
}
