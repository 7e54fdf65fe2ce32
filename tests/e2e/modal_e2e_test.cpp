// End-to-end: a run under the quit dialog. The back key raises the dialog in the middle of a run played by
// the bot; while the dialog is up the run waits (nothing on the board moves, no clock runs, no sound
// starts) and the bot leaves the dialog alone; back again closes it and the run goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "RunnerFixture.h"

using marovel::test::CaseRunner;
using marovel::test::collectVisibleTexts;
using marovel::test::findFirst;
using marovel::test::Json;
using marovel::test::readFile;

namespace {

struct HeldRun {
    const char* name;
    const char* start; // the runner line that opens the mode
    const char* layer; // the mode's class in a dump
};

void PrintTo(const HeldRun& run, std::ostream* out) { *out << run.name; }

class RunUnderDialog : public CaseRunner<HeldRun> {
protected:
    /// The scene part of a dump's text: everything the mode draws, the overlay left out.
    std::string sceneText(const std::string& name) {
        const std::string text = readFile(dir_ / name);
        const size_t from = text.find("\"scene\""), to = text.find("\"overlay\"");
        return from == std::string::npos || to == std::string::npos ? std::string() : text.substr(from, to - from);
    }
    /// The frames of the sounds started after `first` and up to `last`, from the audio log.
    std::vector<long> soundsBetween(double first, double last) {
        std::istringstream lines(readFile(dir_ / "audio.log"));
        std::vector<long> frames;
        long frame;
        std::string name;
        while (lines >> frame >> name)
            if (frame > first && frame <= last) frames.push_back(frame);
        return frames;
    }
};

TEST_P(RunUnderDialog, TheRunWaitsWhileTheDialogIsUpAndGoesOnAfter) {
    const HeldRun& run = GetParam();
    const std::string script = std::string("wait 3\n") + run.start + "\nwait 1\nautoplay on\nwait 1.5\n"
                               "key back\ndump raised.json\nwait 3\ndump later.json\n"
                               "key back\nwait 1.5\ndump closed.json\n";
    ASSERT_EQ(runScript(script, "--seed 3 --audio-log audio.log"), 0) << errors();

    const Json raised = readJsonFile("raised.json"), later = readJsonFile("later.json");
    ASSERT_NE(findFirst(raised["scene"], run.layer), nullptr) << "the mode is on screen";
    for (const Json* dump : {&raised, &later}) {
        std::vector<std::string> texts;
        collectVisibleTexts((*dump)["overlay"], texts);
        EXPECT_NE(std::find(texts.begin(), texts.end(), "Are you sure to quit?"), texts.end())
            << "the dialog is still up at frame " << (*dump)["frame"].number << ": the bot left it alone";
    }
    EXPECT_EQ(later["frame"].number - raised["frame"].number, 180) << "frames kept coming";
    // The dialog comes up in the middle of the bot's play: a tile sliding, a bird falling, a clock running.
    EXPECT_TRUE(sceneText("raised.json") == sceneText("later.json")) << "nothing of the run moved under the dialog";
    EXPECT_TRUE(soundsBetween(raised["frame"].number, later["frame"].number).empty()) << "no sound started";

    const Json closed = readJsonFile("closed.json");
    EXPECT_EQ(closed["overlay"]["children"].array.size(), 0u) << "back closed the dialog";
    EXPECT_TRUE(sceneText("later.json") != sceneText("closed.json")) << "the run went on";
}

INSTANTIATE_TEST_SUITE_P(Modes, RunUnderDialog,
                         ::testing::Values(HeldRun{"TileMode", "start Arcade 0", "GameArcade"},
                                           HeldRun{"TimedMode", "start Timed 0", "GameZen"},
                                           HeldRun{"MiniGame", "start Flappy 0", "GameFlappyBird"},
                                           HeldRun{"VS", "start VS 0", "GameVS"}),
                         [](const ::testing::TestParamInfo<HeldRun>& info) { return std::string(info.param.name); });

} // namespace
