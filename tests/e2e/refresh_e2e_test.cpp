// End-to-end: the same bot play at 60, 90, 120 and 144 frames a second (--refresh) comes out the same in
// game time, within a frame's motion: a scrolling board's end, a counted board's time, mini-games' worlds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "RunnerFixture.h"

using marovel::test::findFirst;
using marovel::test::Json;
using marovel::test::readFile;
namespace fs = std::filesystem;

namespace {

constexpr double kRates[] = {60, 90, 120, 144};

/// One frame at 60 Hz plus one at `hz`: each run lands its events on frames of its own.
double frameTolerance(double hz) { return 1.0 / 60 + 1.0 / hz; }

class RefreshRates : public marovel::test::Runner {
protected:
    /// Plays `mode` from the selection's `start` line with the bot (`botLine`) for `seconds`, at `hz`.
    void play(double hz, const std::string& mode, const std::string& botLine, double seconds) {
        fs::remove_all(file("data"));
        auto r = run({"--headless", "--size", "270x480", "--seed", "3", "--refresh", std::to_string(hz),
                      "--audio-log", file("audio.log").string(), "--script",
                      writeScript("wait 4\nstart " + mode + "\n" + botLine + "\nwait " + std::to_string(seconds) +
                                  "\ndump d.json\n")
                          .string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    /// The best stored for `mode` / `sub`; -1 when absent.
    long stored(int mode, int sub) const { return storedBest(mode, sub).value_or(-1); }
    /// Game time of the first and the last sound started (the audio log's frame numbers).
    std::pair<double, double> firstAndLastSound(double hz) {
        std::vector<long> frames;
        std::istringstream log(readFile(file("audio.log")));
        for (std::string line; std::getline(log, line);) frames.push_back(std::stol(line));
        EXPECT_FALSE(frames.empty());
        if (frames.empty()) return {0, 0};
        return {frames.front() / hz, frames.back() / hz};
    }
    /// Plays `mode` with the bot for `seconds` at each rate: the furthest coordinate (by `along`) of the
    /// visible sprites of `layerType` that `pick` chooses, taken back to game time 0 by the world's speed
    /// (`unitsPerSecond` along that coordinate, from the first sound: the tap that starts the world), lies
    /// alike within a frame's motion, and the score reads alike.
    void expectWorldAlike(const std::string& mode, const std::string& layerType, double seconds,
                          const std::function<bool(const Json& sprite, double top)>& pick,
                          const std::function<double(const Json& sprite)>& along, double unitsPerSecond) {
        double newestAt60 = 0;
        std::string scoreAt60;
        for (double hz : kRates) {
            play(hz, mode, "autoplay on", seconds);
            const double started = firstAndLastSound(hz).first;
            const Json dump = readJson(file("d.json"));
            const Json* layer = findFirst(dump["scene"], layerType);
            ASSERT_NE(layer, nullptr) << hz << " Hz";
            const double top = dump["design"].array[1].number;
            double newest = -1;
            std::string score;
            for (const Json& child : layer->object.at("children").array) {
                if (child.has("text")) score = child["text"].string;
                if (child["type"].string == "Sprite" && child["visible"].boolean && pick(child, top))
                    newest = std::max(newest, along(child));
            }
            ASSERT_GT(newest, 0) << hz << " Hz";
            const double aligned = newest + unitsPerSecond * started;
            if (hz == 60) newestAt60 = aligned, scoreAt60 = score;
            EXPECT_NEAR(aligned, newestAt60, std::abs(unitsPerSecond) * frameTolerance(hz)) << hz << " Hz";
            EXPECT_EQ(score, scoreAt60) << hz << " Hz";
        }
    }
};

TEST_F(RefreshRates, AnArcadeBoardEndsAtTheSameGameTime) {
    double endAt60 = 0;
    for (double hz : kRates) {
        play(hz, "Arcade 0", "autoplay miss 20", 20);
        EXPECT_EQ(stored(kModeArcade, 0), 20) << hz << " Hz";
        const double end = firstAndLastSound(hz).second; // the result screen's sound
        if (hz == 60) endAt60 = end;
        EXPECT_NEAR(end, endAt60, frameTolerance(hz)) << hz << " Hz";
    }
}

TEST_F(RefreshRates, AClassicBoardTakesTheSameTime) {
    long bestAt60 = 0;
    for (double hz : kRates) {
        play(hz, "Classic 0", "autoplay on", 8);
        const long best = stored(kModeClassic, 0); // milliseconds
        ASSERT_GT(best, 0) << hz << " Hz: the bot did not finish the 25 tiles";
        if (hz == 60) bestAt60 = best;
        // The bot keeps its rhythm in time: a tap every 7/60 s whatever the frame step (it tapped every
        // seventh frame, 2.4 times as fast at 144 Hz), each tap within a frame of its own. The clock is
        // exact though its label refreshes only every 0.05 s on this small frame: within a 60 Hz frame.
        EXPECT_NEAR(best, bestAt60, 1000.0 / 60) << hz << " Hz";
    }
}

TEST_F(RefreshRates, FlappysWorldScrollsAlikeAndScoresAlike) {
    // Upper pipes hang from the top edge; the newest lies furthest right. The world moves 300 units a second.
    expectWorldAlike(
        "Flappy 0", "GameFlappyBird", 20, [](const Json& s, double top) { return std::abs(s["y"].number - top) < 0.01; },
        [](const Json& s) { return s["x"].number; }, -300);
}

TEST_F(RefreshRates, SwingsBarsFallAlikeAndScoreAlike) {
    // Left bars stand at x = 0, 50 high; the newest is the highest. They fall 300 units a second.
    expectWorldAlike(
        "Swing 0", "GameSwing", 12, [](const Json& s, double) { return s["x"].number == 0 && s["h"].number == 50; },
        [](const Json& s) { return s["y"].number; }, 300);
}

} // namespace
