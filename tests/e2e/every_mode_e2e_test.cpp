// End-to-end: every mode line of tests/soak/modes.txt played by its bot for a minute of game time at 60, 90,
// 120 and 144 frames a second. The bot never loses (no wrong or missed tap: no error sound, no result screen
// unless the mode ends by its own rule, and never "Failed!"), and the game comes out alike at every rate:
// it ends or plays on alike, a result comes within a frame of the 60 Hz one, and every number on the screen
// lies where the 60 Hz game had it within a frame of the minute.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "RunnerFixture.h"

using marovel::test::collectVisibleTexts;
using marovel::test::findFirst;
using marovel::test::Json;
using marovel::test::readFile;

namespace {

constexpr double kRates[] = {60, 90, 120, 144};
/// Lines whose mode ends by its own rule within the minute: a tile count, a clock, a match won.
const std::set<std::string> kEndsByRule = {"classic-25", "timed-10", "frozen", "colorful", "vs"};

struct ModeLine {
    std::string name;  // the line's name, as the replay hashes have it
    std::string start; // the runner line that opens the mode
};

void PrintTo(const ModeLine& line, std::ostream* out) { *out << line.name; }

std::vector<ModeLine> modeLines() {
    std::vector<ModeLine> lines;
    std::ifstream in(MAROVEL_SOURCE_DIR "/tests/soak/modes.txt");
    for (std::string text; std::getline(in, text);) {
        if (text.empty() || text[0] == '#') continue;
        std::istringstream words(text);
        ModeLine line;
        words >> line.name;
        std::getline(words >> std::ws, line.start);
        if (!line.name.empty()) lines.push_back(line);
    }
    return lines;
}

/// Every number in the shown texts of a dump's scene, in drawing order.
std::vector<double> numbersOn(const Json& dump) {
    std::vector<std::string> texts;
    collectVisibleTexts(dump["scene"], texts);
    std::vector<double> numbers;
    for (const std::string& text : texts) {
        for (const char* at = text.c_str(); *at;) {
            const bool sign = (*at == '-' || *at == '+') && std::isdigit(static_cast<unsigned char>(at[1]));
            if (!sign && !std::isdigit(static_cast<unsigned char>(*at))) {
                ++at;
                continue;
            }
            char* end = nullptr;
            numbers.push_back(std::strtod(at, &end));
            at = end;
        }
    }
    return numbers;
}

/// What a minute of bot play left: its dumps a little before, at and a little after the minute.
struct Minute {
    std::vector<double> before, at, after;
    bool ended = false;
    bool failed = false;      // the result reads "Failed!"
    int errorSounds = 0;
    double lastSound = -1;    // game time of the last sound started, -1 for none
};

class EveryMode : public marovel::test::CaseRunner<ModeLine> {
protected:
    Minute play(double hz) {
        std::filesystem::remove_all(dir_ / "data");
        const std::string script = "wait 4\n" + GetParam().start +
                                   "\nautoplay on\nwait 59.95\ndump before.json\nwait 0.05\ndump at.json\n"
                                   "wait 0.05\ndump after.json\n";
        Minute minute;
        const int rc = runScript(script, "--seed 1 --refresh " + std::to_string(hz) + " --audio-log audio.log");
        EXPECT_EQ(rc, 0) << hz << " Hz: " << errors();
        if (rc != 0) return minute;
        const Json at = readJsonFile("at.json");
        minute.before = numbersOn(readJsonFile("before.json"));
        minute.at = numbersOn(at);
        minute.after = numbersOn(readJsonFile("after.json"));
        if (const Json* over = findFirst(at["scene"], "GameOver")) {
            minute.ended = true;
            std::vector<std::string> texts;
            collectVisibleTexts(*over, texts);
            minute.failed = std::find(texts.begin(), texts.end(), "Failed!") != texts.end();
        }
        std::istringstream sounds(readFile(dir_ / "audio.log"));
        for (std::string line; std::getline(sounds, line);) {
            if (line.find("error") != std::string::npos) ++minute.errorSounds;
            minute.lastSound = std::stol(line) / hz;
        }
        return minute;
    }
};

TEST_P(EveryMode, ItsBotPlaysAMinuteWithoutLosingAndAlikeAtEveryRate) {
    const bool endsByRule = kEndsByRule.count(GetParam().name) > 0;
    Minute at60;
    for (const double hz : kRates) {
        const Minute m = play(hz);
        if (HasFatalFailure()) return;
        EXPECT_EQ(m.errorSounds, 0) << hz << " Hz: the bot tapped a wrong tile or lost";
        EXPECT_FALSE(m.failed) << hz << " Hz";
        EXPECT_TRUE(endsByRule || !m.ended) << hz << " Hz: the bot lost within the minute";
        if (hz == 60) {
            at60 = m;
            continue;
        }
        const double frame = 1.0 / 60 + 1.0 / hz;
        ASSERT_EQ(m.ended, at60.ended) << hz << " Hz";
        if (m.ended && at60.lastSound >= 0) {
            EXPECT_NEAR(m.lastSound, at60.lastSound, frame) << hz << " Hz: the end";
        }
        // A finished game's time reads within a 60 Hz frame (its taps fall within a frame of their own, its
        // clock is exact); a running one's numbers lie between the 60 Hz game's a little before and a little
        // after the minute.
        const double slack = m.ended ? 1.0 / 60 : 0;
        // What shows may change within a frame of the minute (a countdown's last digit goes): the screen then
        // shows the numbers of the 60 Hz one a little before or a little after it.
        std::vector<const std::vector<double>*> alike;
        for (const std::vector<double>* screen : {&at60.before, &at60.at, &at60.after})
            if (screen->size() == m.at.size()) alike.push_back(screen);
        ASSERT_FALSE(alike.empty()) << hz << " Hz: the screens show other numbers";
        for (size_t i = 0; i < m.at.size(); ++i) {
            double lowest = (*alike.front())[i], highest = lowest;
            for (const std::vector<double>* screen : alike) {
                lowest = std::min(lowest, (*screen)[i]);
                highest = std::max(highest, (*screen)[i]);
            }
            EXPECT_GE(m.at[i], lowest - slack) << hz << " Hz, number " << i;
            EXPECT_LE(m.at[i], highest + slack) << hz << " Hz, number " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(RefreshRates, EveryMode, ::testing::ValuesIn(modeLines()), [](const auto& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

} // namespace
