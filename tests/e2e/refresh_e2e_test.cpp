// End-to-end: the same bot play at 60, 90, 120 and 144 frames a second (--refresh) comes out the same in
// game time, within a frame's motion: a scrolling board's end, a counted board's time, a mini-game's world.
#include <gtest/gtest.h>

#include <cmath>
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
        const Json dump = readJson(file("d.json"));
        const Json* layer = findFirst(dump["scene"], "GameFlappyBird");
        ASSERT_NE(layer, nullptr);
        const double top = dump["design"].array[1].number;
        double newestPipe = -1;
        std::string score;
        for (const Json& child : layer->object.at("children").array) {
            if (child.has("text")) score = child["text"].string;
            // Upper pipes hang from the top edge; the newest lies furthest right.
            if (child["type"].string == "Sprite" && child["visible"].boolean && std::abs(child["y"].number - top) < 0.01)
                newestPipe = std::max(newestPipe, child["x"].number);
        }
        ASSERT_GT(newestPipe, 0) << hz << " Hz";
        // Where it would be had the world started at game time 0 (it moves 300 units a second).
        const double aligned = newestPipe - 300 * started;
        if (hz == 60) pipeAt60 = aligned, scoreAt60 = score;
        EXPECT_NEAR(aligned, pipeAt60, 300 * frameTolerance(hz)) << hz << " Hz";
        EXPECT_EQ(score, scoreAt60) << hz << " Hz";
    }
}

} // namespace
