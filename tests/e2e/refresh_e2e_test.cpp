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
    /// The stored integer under `key`; -1 when absent.
    long stored(const std::string& key) {
        return marovel::test::storedInteger(readFile(file("data/UserDefault.xml")), key).value_or(-1);
    }
    /// Game time of the first and the last sound started (the audio log's frame numbers).
    std::pair<double, double> firstAndLastSound(double hz) {
        std::vector<long> frames;
        std::istringstream log(readFile(file("audio.log")));
        for (std::string line; std::getline(log, line);) frames.push_back(std::stol(line));
        EXPECT_FALSE(frames.empty());
        if (frames.empty()) return {0, 0};
        return {frames.front() / hz, frames.back() / hz};
    }
    /// The score text and the furthest coordinate (by `along`) of the visible sprites that `pick` chooses
    /// among `layerType`'s children, in the last dump.
    std::pair<double, std::string> newestAndScore(const std::string& layerType,
                                                  const std::function<bool(const Json&)>& pick,
                                                  const std::function<double(const Json&)>& along) {
        const Json dump = readJson(file("d.json"));
        const Json* layer = findFirst(dump["scene"], layerType);
        EXPECT_NE(layer, nullptr) << layerType;
        double newest = -1e9;
        std::string score;
        if (!layer) return {newest, score};
        for (const Json& child : layer->object.at("children").array) {
            if (child.has("text")) score = child["text"].string;
            if (child["type"].string == "Sprite" && child["visible"].boolean && pick(child))
                newest = std::max(newest, along(child));
        }
        return {newest, score};
    }
    double designHeight() { return readJson(file("d.json"))["design"].array[1].number; }
};

TEST_F(RefreshRates, AnArcadeBoardEndsAtTheSameGameTime) {
    double endAt60 = 0;
    for (double hz : kRates) {
        play(hz, "Arcade 0", "autoplay miss 20", 20);
        EXPECT_EQ(stored("bestArcadeNORMAL"), 20) << hz << " Hz";
        const double end = firstAndLastSound(hz).second; // the result screen's sound
        if (hz == 60) endAt60 = end;
        EXPECT_NEAR(end, endAt60, frameTolerance(hz)) << hz << " Hz";
    }
}

TEST_F(RefreshRates, AClassicBoardTakesTheSameTime) {
    long bestAt60 = 0;
    for (double hz : kRates) {
        play(hz, "Classic 0", "autoplay on", 8);
        const long best = stored("bestClassic25"); // milliseconds
        ASSERT_GT(best, 0) << hz << " Hz: the bot did not finish the 25 tiles";
        if (hz == 60) bestAt60 = best;
        // The bot keeps its rhythm in time: a tap every 7/60 s whatever the frame step (it tapped every
        // seventh frame, 2.4 times as fast at 144 Hz).
        EXPECT_NEAR(best, bestAt60, 1000 * frameTolerance(hz)) << hz << " Hz";
    }
}

TEST_F(RefreshRates, FlappysWorldScrollsAlikeAndScoresAlike) {
    double pipeAt60 = 0;
    std::string scoreAt60;
    for (double hz : kRates) {
        play(hz, "Flappy 0", "autoplay on", 20);
        const double started = firstAndLastSound(hz).first; // the first flap starts the world
        const double top = designHeight();
        // Upper pipes hang from the top edge; the newest lies furthest right.
        const auto [newestPipe, score] = newestAndScore(
            "GameFlappyBird", [top](const Json& s) { return std::abs(s["y"].number - top) < 0.01; },
            [](const Json& s) { return s["x"].number; });
        ASSERT_GT(newestPipe, 0) << hz << " Hz";
        // Where it would be had the world started at game time 0 (it moves 300 units a second).
        const double aligned = newestPipe - 300 * started;
        if (hz == 60) pipeAt60 = aligned, scoreAt60 = score;
        EXPECT_NEAR(aligned, pipeAt60, 300 * frameTolerance(hz)) << hz << " Hz";
        EXPECT_EQ(score, scoreAt60) << hz << " Hz";
    }
}

TEST_F(RefreshRates, SwingsBarsFallAlikeAndScoreAlike) {
    double barAt60 = 0;
    std::string scoreAt60;
    for (double hz : kRates) {
        play(hz, "Swing 0", "autoplay on", 12);
        const double started = firstAndLastSound(hz).first; // the first tap starts the fall
        // Left bars stand at x = 0, 50 high; the newest is the highest.
        const auto [newestBar, score] = newestAndScore(
            "GameSwing", [](const Json& s) { return s["x"].number == 0 && s["h"].number == 50; },
            [](const Json& s) { return s["y"].number; });
        ASSERT_GT(newestBar, 0) << hz << " Hz";
        // Where it would be had the fall started at game time 0 (300 units a second).
        const double aligned = newestBar + 300 * started;
        if (hz == 60) barAt60 = aligned, scoreAt60 = score;
        EXPECT_NEAR(aligned, barAt60, 300 * frameTolerance(hz)) << hz << " Hz";
        EXPECT_EQ(score, scoreAt60) << hz << " Hz";
    }
}

} // namespace
