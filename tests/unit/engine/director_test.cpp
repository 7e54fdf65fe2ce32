// The director's reset: whatever a run or a test changed in the engine is back to its start value, so that
// tests sharing one process do not depend on their order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DrawablesHelpers.h"
#include "HeadlessFixture.h"
#include "TempDir.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "files/Files.h"
#include "render/SpriteFrame.h"
#include "scene/Scene.h"
#include "text/FontLocator.h"

namespace {

using namespace eng;

// Redirects the data folder for the length of one test. The environment belongs to the whole
// process, so the old value has to be put back for later tests.
class DirectorReset : public test::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        // The default writable folder lives under XDG_DATA_HOME: point it into the scratch folder.
        const char* previous = std::getenv("XDG_DATA_HOME");
        // The value is copied because a later setenv() may invalidate the pointer from getenv().
        // An empty optional records that the variable was not set.
        previousDataHome_ = previous ? std::optional<std::string>(previous) : std::nullopt;
        setenv("XDG_DATA_HOME", dataHome().c_str(), 1);
    }
    void TearDown() override {
        if (previousDataHome_) {
            setenv("XDG_DATA_HOME", previousDataHome_->c_str(), 1);
        } else {
            // A variable that was unset is removed again, since setting it to an empty string
            // would not restore the same state.
            unsetenv("XDG_DATA_HOME");
        }
        HeadlessFixture::TearDown();
    }
    std::string dataHome() const { return dir_.path() + "/data"; }
    testutil::TempDir dir_;
    std::optional<std::string> previousDataHome_;
};

TEST_F(DirectorReset, PutsBackEverySettingATestMayChange) {
    Director& d = Director::instance();
    Files& files = Files::instance();
    AudioEngine& audio = AudioEngine::instance();
    // Taken before any change is made, because this start value depends on the fixture and cannot
    // be written as a constant in the table.
    const std::string defaultRoot = files.getResourceRoot();
    // Pairs one change with a check for the start value. The name appears in the failure message,
    // so a broken row can be told from the others.
    struct Setting {
        const char* name;
        std::function<void()> change;
        std::function<bool()> isAtStart;
    };
    // The lambdas capture locals by reference, which is fine as long as they run inside this test.
    // Font fallbacks work the other way round from the other lists: they start filled, so the
    // change empties them and the check wants them filled again.
    const std::vector<Setting> settings = {
        {"content scale", [&] { d.setContentScaleFactor(2); }, [&] { return d.getContentScaleFactor() == 1; }},
        {"language", [&] { d.setLanguageCode("zh-CN"); }, [&] { return d.getLanguageCode() == "en"; }},
        {"clear colour", [&] { d.setClearColor({9, 8, 7, 255}); },
         [&] { return d.getClearColor() == Color4B{0, 0, 0, 255}; }},
        {"time scale", [&] { d.getScheduler().setTimeScale(3); }, [&] { return d.getScheduler().getTimeScale() == 1; }},
        {"running scene", [&] { d.runWithScene(Scene::create()); }, [&] { return d.getRunningScene() == nullptr; }},
        {"sprite frames",
         [&] {
             d.getSpriteFrameCache().addSpriteFrame(
                 SpriteFrame::create(test::solidTexture(4, 4, {255, 0, 0, 255}), Rect(0, 0, 4, 4)), "red.png");
         },
         [&] { return d.getSpriteFrameCache().getSpriteFrameByName("red.png") == nullptr; }},
        {"resource root", [&] { files.setResourceRoot(dir_.path()); },
         [&] { return files.getResourceRoot() == defaultRoot; }},
        {"search paths", [&] { files.setSearchPaths({"res", "res/fonts"}); },
         [&] { return files.getSearchPaths().empty(); }},
        {"writable folder", [&] { files.setWritablePath(dir_.path()); },
         [&] { return files.getWritablePath() == dataHome() + "/marovel/"; }},
        {"font fallbacks", [&] { FontLocator::instance().setFallbackFonts({}); },
         [&] { return !FontLocator::instance().getFallbackFonts().empty(); }},
        {"audio device", [&] { audio.open(); }, [&] { return !audio.isOpen(); }},
        {"effects volume", [&] { audio.setEffectsVolume(0.25f); }, [&] { return audio.getEffectsVolume() == 1; }},
    };
    // Every change is made before any check, so a single reset has to undo them all together and
    // no change may cancel another.
    for (const Setting& s : settings) s.change();
    // Without this pass a setter that did nothing would look like a successful reset, because its
    // value would be at the start all along.
    for (const Setting& s : settings) EXPECT_FALSE(s.isAtStart()) << s.name << " did not change";
    d.reset();
    for (const Setting& s : settings) EXPECT_TRUE(s.isAtStart()) << s.name << " is not back after reset";
}

} // namespace
