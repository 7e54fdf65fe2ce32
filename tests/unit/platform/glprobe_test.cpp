// The GL probe runs in a child process: whatever the child meets, the caller gets an answer and its own
// process stays free of a video driver.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "GlProbe.h"

using marovel::GlKind;
using marovel::probeGl;

TEST(GlProbe, AChildWithoutGlOrOutOfTimeAnswersUnknown) {
    const char* saved = std::getenv("SDL_VIDEODRIVER");
    const std::optional<std::string> before = saved ? std::optional<std::string>(saved) : std::nullopt;
    // The dummy video driver has no GL: the child says so. A zero wait gives up on the child at once.
    ASSERT_EQ(setenv("SDL_VIDEODRIVER", "dummy", 1), 0);
    EXPECT_EQ(probeGl(10), GlKind::Unknown);
    EXPECT_EQ(probeGl(0), GlKind::Unknown);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "only the child started SDL's video";
    if (before) {
        setenv("SDL_VIDEODRIVER", before->c_str(), 1);
    } else {
        unsetenv("SDL_VIDEODRIVER");
    }
}
