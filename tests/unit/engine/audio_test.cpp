// The audio engine on SDL's dummy driver: sounds go through the real mixer and the recorder notes them.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "HeadlessFixture.h"
#include "ToneWav.h"
#include "audio/AudioEngine.h"
#include "base/Log.h"
#include "files/Files.h"

using namespace eng;
namespace fs = std::filesystem;

// Gives each test a scratch resource folder holding two short tones and an open audio engine. The
// folder name contains the process id, so test processes running side by side do not share files.
// Tests inside one process reuse the same name, which is why TearDown has to delete the folder.
class AudioTest : public test::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        root_ = fs::temp_directory_path() / ("marovel_audio_" + std::to_string(::getpid()));
        fs::create_directories(root_ / "piano");
        ASSERT_TRUE(marovel::writeToneWav((root_ / "piano" / "soundA.wav").string(), 440, 30));
        ASSERT_TRUE(marovel::writeToneWav((root_ / "click.wav").string(), 880, 30));
        // The short names the tests ask for, such as "click.wav", are looked up under this root.
        Files::instance().setResourceRoot(root_.string());
        // SDL reads this hint when its audio subsystem starts, so it has to be set before open().
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        ASSERT_TRUE(AudioEngine::instance().open());
        // The engine is a singleton that outlives the test, so old records would upset the counts
        // checked below.
        AudioEngine::instance().clearRecords();
    }
    void TearDown() override {
        HeadlessFixture::TearDown(); // closes the audio and puts the resource root back
        // Comes after the audio is closed, because SDL_mixer may stream music from its file for as
        // long as it plays.
        fs::remove_all(root_);
    }
    fs::path root_;
};

TEST_F(AudioTest, RecordsTheFrameAndTheNameAskedFor) {
    AudioEngine& audio = AudioEngine::instance();
    const fs::path log = root_ / "audio.log";
    ASSERT_TRUE(audio.setRecordFile(log.string()));
    runFrames(3);
    EXPECT_GT(audio.playEffect("click.wav"), 0u);
    runFrames(2);
    {
        // The record keeps its own copy of the name: the caller's string may change or go.
        std::string asked = "piano/soundA.m4a";
        EXPECT_GT(audio.playEffect(asked), 0u);
        asked.assign(64, 'x');
    }
    ASSERT_EQ(audio.getRecords().size(), 2u);
    EXPECT_EQ(audio.getRecords()[0].frame, 3u);
    EXPECT_EQ(audio.getRecords()[0].name, "click.wav");
    EXPECT_EQ(audio.getRecords()[1].frame, 5u);
    EXPECT_EQ(audio.getRecords()[1].name, "piano/soundA.m4a"); // the requested name, not the sibling played
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "3 click.wav\n5 piano/soundA.m4a\n");
}

TEST_F(AudioTest, FallsBackToASiblingTheDecoderReads) {
    // An .m4a beside the .wav must not be chosen: the desktop decoder cannot read it.
    std::ofstream(root_ / "piano" / "soundA.m4a") << "not decodable here";
    // The same .wav has to answer for a file that exists but cannot be decoded, for an extension
    // with no file, and for a name without an extension. A name with no usable sibling gives an
    // empty path.
    EXPECT_EQ(AudioEngine::resolvePlayablePath("piano/soundA.m4a"), (root_ / "piano" / "soundA.wav").string());
    EXPECT_EQ(AudioEngine::resolvePlayablePath("piano/soundA.ogg"), (root_ / "piano" / "soundA.wav").string());
    EXPECT_EQ(AudioEngine::resolvePlayablePath("piano/soundA"), (root_ / "piano" / "soundA.wav").string());
    EXPECT_EQ(AudioEngine::resolvePlayablePath("piano/soundB.m4a"), "");
    // The .m4a on disk is plain text, so success here means that the sibling was loaded.
    EXPECT_TRUE(AudioEngine::instance().preloadEffect("piano/soundA.m4a"));
}

TEST_F(AudioTest, MissingSoundLogsOneLineAndIsNotRecorded) {
    AudioEngine& audio = AudioEngine::instance();
    LogCapture capture;
    EXPECT_EQ(audio.playEffect("piano/nothing.m4a"), 0u);
    EXPECT_EQ(audio.playEffect("piano/nothing.m4a"), 0u); // asked again: not logged again
    audio.playBackgroundMusic("music/none.mp3", true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_TRUE(audio.getRecords().empty());
    EXPECT_TRUE(capture.contains("sound \"piano/nothing.m4a\" not found")) << capture.text();
    EXPECT_TRUE(capture.contains("music \"music/none.mp3\" not found")) << capture.text();
    // Three failing calls leave two lines: one for the effect, whose repeat is silent, and one for
    // the music.
    EXPECT_EQ(std::count(capture.text().begin(), capture.text().end(), '\n'), 2);
}

TEST_F(AudioTest, StopsOnlyTheEffectItWasAskedTo) {
    AudioEngine& audio = AudioEngine::instance();
    // The sound has to outlast the test, otherwise a channel that ended by itself would lower the
    // counts below.
    ASSERT_TRUE(marovel::writeToneWav((root_ / "long.wav").string(), 440, 2000));
    const unsigned first = audio.playEffect("long.wav");
    const unsigned second = audio.playEffect("long.wav");
    ASSERT_GT(first, 0u);
    // Ids belong to one playback and not to the file, so playing the same file twice gives two
    // ids.
    ASSERT_NE(first, second);
    // Channel -1 makes SDL_mixer count all playing channels, so this checks the mixer itself and
    // not the engine's own bookkeeping.
    EXPECT_EQ(Mix_Playing(-1), 2);
    audio.stopEffect(first);
    EXPECT_EQ(Mix_Playing(-1), 1);
    audio.stopEffect(first); // already stopped: the other keeps playing
    EXPECT_EQ(Mix_Playing(-1), 1);
    audio.stopAllEffects();
    EXPECT_EQ(Mix_Playing(-1), 0);
}

// Loading ahead: a prepared effect is decoded on the loader thread, in the order asked; one not prepared
// (or with no file) is left to its first play; a sounding effect is not freed; closing with loads still
// queued waits for the loader and frees everything.
TEST_F(AudioTest, PreparedEffectsLoadAheadOnTheLoaderThread) {
    AudioEngine& audio = AudioEngine::instance();
    auto loadedSoon = [&audio](const std::string& file) {
        for (int waited = 0; waited < 10000 && !audio.isLoaded(file); ++waited) SDL_Delay(1);
        return audio.isLoaded(file);
    };
    ASSERT_TRUE(marovel::writeToneWav((root_ / "long.wav").string(), 440, 2000));
    EXPECT_FALSE(audio.prepareEffect("none.wav"));
    audio.loadEffectAhead("none.wav");
    audio.loadEffectAhead("click.wav"); // not prepared: left to its first play
    ASSERT_TRUE(audio.prepareEffect("piano/soundA.m4a"));
    audio.loadEffectAhead("piano/soundA.m4a");
    EXPECT_TRUE(loadedSoon("piano/soundA.m4a"));
    EXPECT_FALSE(audio.isLoaded("click.wav")) << "the queue is served in order: nothing came before";
    EXPECT_GT(audio.playEffect("piano/soundA.m4a"), 0u);
    EXPECT_EQ(audio.getRecords().back().name, "piano/soundA.m4a");

    ASSERT_TRUE(audio.prepareEffect("long.wav"));
    audio.loadEffectAhead("long.wav");
    ASSERT_TRUE(loadedSoon("long.wav"));
    ASSERT_GT(audio.playEffect("long.wav"), 0u);
    EXPECT_FALSE(audio.unloadEffectIfIdle("long.wav"));
    EXPECT_TRUE(audio.isLoaded("long.wav"));
    audio.stopAllEffects();
    EXPECT_TRUE(audio.unloadEffectIfIdle("long.wav"));
    EXPECT_FALSE(audio.isLoaded("long.wav"));
    EXPECT_TRUE(audio.unloadEffectIfIdle("never-loaded.wav"));

    for (int i = 0; i < 100; ++i) audio.loadEffectAhead("long.wav"); // past the queue's room, then closed
    audio.close();
    EXPECT_FALSE(audio.isLoaded("long.wav"));
    ASSERT_TRUE(audio.open());
    audio.loadEffectAhead("long.wav"); // a new device forgets what was prepared for the old one
    SDL_Delay(50);
    EXPECT_FALSE(audio.isLoaded("long.wav"));
}

TEST_F(AudioTest, MusicStartsIsRecordedAndPausesWithEverything) {
    AudioEngine& audio = AudioEngine::instance();
    ASSERT_TRUE(marovel::writeToneWav((root_ / "theme.wav").string(), 330, 2000));
    // Only theme.wav exists, so music has to fall back to a sibling just as effects do.
    audio.playBackgroundMusic("theme.ogg", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    ASSERT_EQ(audio.getRecords().size(), 1u);
    EXPECT_TRUE(audio.getRecords()[0].music);
    audio.pauseAll();
    EXPECT_EQ(Mix_PausedMusic(), 1);
    audio.resumeAll();
    EXPECT_EQ(Mix_PausedMusic(), 0);
    audio.stopBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
}

TEST_F(AudioTest, LearnsAndLogsTheGrantedMixBuffer) {
    AudioEngine& audio = AudioEngine::instance();
    // SetUp has already opened the device. Closing it first lets the capture see everything that a
    // fresh open() logs.
    audio.close();
    LogCapture capture;
    ASSERT_TRUE(audio.open());
    // The dummy driver grants what is asked: 256 frames at 48 kHz, learnt from the mixes themselves; it is
    // not logged there (the headless runner's output stays its own).
    EXPECT_EQ(audio.outputRate(), 48000);
    EXPECT_EQ(audio.framesPerMix(), 256);
    EXPECT_FALSE(capture.contains("granted")) << capture.text();
    const unsigned long long mixes = audio.mixCount();
    // One mix of 256 frames at 48000 Hz lasts about 5.3 ms, so 30 ms leaves time for about five
    // more mixes.
    SDL_Delay(30);
    EXPECT_GT(audio.mixCount(), mixes); // the device keeps mixing
    audio.close();
    EXPECT_EQ(audio.framesPerMix(), 0);
    EXPECT_EQ(audio.outputRate(), 0);
}

// Each sound's play call and the end of the first mix that has it, written when the device closes: the
// mix comes after the call and within a few mixes of it; a mix still to come has no time.
TEST_F(AudioTest, WritesThePlayAndMixTimesOfEverySoundOnClose) {
    AudioEngine& audio = AudioEngine::instance();
    const fs::path times = root_ / "times.txt";
    ASSERT_TRUE(audio.setTimesFile(times.string()));
    ASSERT_GT(audio.playEffect("click.wav"), 0u);
    const unsigned long long mix = audio.getRecords().back().mix;
    while (audio.mixCount() < mix) SDL_Delay(1);
    EXPECT_LT(audio.mixedAt(audio.mixCount() + 1), 0);
    EXPECT_LT(audio.mixedAt(0), 0);
    audio.close();
    std::ifstream in(times);
    std::string name, rest;
    unsigned long long frame = 9;
    double played = 0, mixed = 0;
    ASSERT_TRUE(in >> frame >> name >> played >> mixed);
    EXPECT_EQ(frame, 0u);
    EXPECT_EQ(name, "click.wav");
    EXPECT_GT(mixed, played);
    const double mixSeconds = 256.0 / 48000;
    EXPECT_LT(mixed - played, 20 * mixSeconds); // generous: a loaded machine delays the audio thread
    EXPECT_FALSE(in >> rest) << "one line per sound";
    EXPECT_FALSE(audio.setTimesFile((root_ / "no" / "such" / "dir" / "t.txt").string()));
}
