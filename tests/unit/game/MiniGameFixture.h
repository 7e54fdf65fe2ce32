#pragma once
// An action mini-game built by the factory and running alone in its scene, fed by fingers through the real
// touch path, stepped frame by frame; with the sounds it started and its result screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "GameOver.h"
#include "audio/AudioEngine.h"
#include "game/BaseGameLayer.h"
#include "scene/Scene.h"

namespace eng::test {

class MiniGameFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        KeyValueStore::instance().setIntegerForKey("SOUND", 2); // the plain click: "touch.m4a", "error.m4a"
        scene_ = Scene::create();
        Director::instance().runWithScene(scene_);
        step(1, 0); // the scene is running: listeners of added layers hear touches
    }
    /// Builds `mode` through the factory, alone in the scene, and answers it as `T` (null on a wrong class).
    template <class T>
    T* start(GameMode mode, int subMode = 0) {
        if (layer_) layer_->removeFromParent();
        auto* layer = dynamic_cast<T*>(BaseGameLayer::create(mode, subMode));
        EXPECT_NE(layer, nullptr) << "mode " << mode << " is not the expected class";
        if (layer) scene_->addChild(layer);
        layer_ = layer;
        AudioEngine::instance().clearRecords();
        return layer;
    }
    /// Frame steps of common displays and an odd one: a course laid out the same on each does not depend
    /// on the refresh rate.
    static constexpr float kFrameSteps[] = {1.0f / 60, 1.0f / 90, 1.0f / 120, 1.0f / 144, 1.0f / 47};
    /// Fingers landing in one event (ids from 200 on), left down.
    void downAtOnce(const std::vector<Vec2>& points) {
        EventTouch event = touchesAtOnce(points, 200);
        send(event, EventTouch::Phase::Began);
    }
    /// How many times `name` was started since the mode was built.
    int played(const std::string& name) const {
        const auto& records = AudioEngine::instance().getRecords();
        return static_cast<int>(
            std::count_if(records.begin(), records.end(), [&](const SoundRecord& r) { return r.name == name; }));
    }
    /// The result screens on the layer (a run must show exactly one).
    std::vector<GameOver*> results() const {
        std::vector<GameOver*> found;
        if (layer_)
            for (const auto& child : layer_->getChildren())
                if (auto* screen = dynamic_cast<GameOver*>(child.get())) found.push_back(screen);
        return found;
    }
    GameOver* result() const {
        auto found = results();
        return found.empty() ? nullptr : found.front();
    }
    Size winSize() const { return Director::instance().getWinSize(); }

    Scene* scene_ = nullptr;
    BaseGameLayer* layer_ = nullptr;
};

} // namespace eng::test
