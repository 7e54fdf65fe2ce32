// Sound types, the piano song sequence and its steps, observed through the sounds the audio engine started.
#include <algorithm>
#include <cstring>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include <SDL.h>

#include "GameFixture.h"
#include "Sound.h"
#include "audio/AudioEngine.h"
#include "base/Log.h"

namespace {

using eng::KeyValueStore;

// 'C' gives "piano/soundC.m4a". The sample character sits at index 11, which other tests use to
// read it back from a file name.
std::string pianoFile(char sample) { return std::string("piano/sound") + sample + ".m4a"; }

/// What each tap of a song should sound, read from the note string independently of the player.
std::vector<std::vector<std::string>> expectedSteps(const std::string& notes) {
    // One entry per tap. "A(CE);" gives three: the file of A, the files of C and E together, and
    // an empty one for the rest.
    std::vector<std::vector<std::string>> steps;
    auto sampleOf = [](char c) -> std::string {
        // Subtracting 32 turns an ASCII lower-case letter into its capital: 'h' (104) becomes 'H'
        // (72).
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (c == '[') c = '0';
        if (c == '\\') c = '1';
        // An empty string marks a character that has no sample.
        return (c >= 'A' && c <= 'Z') || c == '0' || c == '1' ? pianoFile(c) : "";
    };
    for (size_t i = 0; i < notes.size(); ++i) {
        std::vector<std::string> step;
        // The inner loop stops on the closing bracket and the outer ++i steps past it. It needs
        // that bracket to exist, which SongsFollowTheStepFormat checks for every song.
        if (notes[i] == '(') {
            while (notes[++i] != ')') step.push_back(sampleOf(notes[i]));
        } else if (!sampleOf(notes[i]).empty()) {
            step.push_back(sampleOf(notes[i]));
        }
        // Silent steps are stored as well; leaving them out would shift the index of all later
        // steps against the taps.
        steps.push_back(step);
    }
    return steps;
}

// Fixture that plays through the static Sound interface and learns the outcome from the audio
// engine's records. seen_ marks how far those records have been read, so each takePlayed answers
// only what is new. Most tests pick a song with onlySong, call resetPiano to build the sequence,
// and compare each tap with expectedSteps.
class SoundTest : public eng::test::GameFixture {
protected:
    static eng::AudioEngine& audio() { return eng::AudioEngine::instance(); }
    void SetUp() override {
        GameFixture::SetUp();
        // The player's state is static and would otherwise carry over from the test before.
        Sound::resetPlayerForTesting();
        audio().clearRecords();
    }
    /// Names of the sounds started since the last call.
    std::vector<std::string> takePlayed() {
        std::vector<std::string> names;
        const auto& sounds = audio().getRecords();
        for (size_t i = seen_; i < sounds.size(); ++i) names.emplace_back(sounds[i].name);
        // Clearing the engine's records in the middle of a test without setting seen_ back to 0
        // would make the next sounds go unreported.
        seen_ = sounds.size();
        return names;
    }
    /// One correct tile tap, in its own frame; answers what it sounded.
    std::vector<std::string> tap() {
        // The frame advances before the sound, so the sound belongs to the new frame;
        // SongFeaturesSoundAsWritten counts on this.
        runFrames(1);
        Sound::playTouchEffect(true);
        return takePlayed();
    }
    void setType(int type) { Sharer::shareApp()->setSoundSettingType(type); }
    /// Leaves only `song` switched on (a built-in song), in index order.
    void onlySong(int song) {
        // One built-in song switched off is enough to drop the extra songs from the sequence too,
        // so just this song remains.
        for (int i = 0; i < kBuildInSongCount; ++i) Sound::setBuildInSongType(i, i == song);
        Sound::setSongSeqenceType(0);
    }
    size_t seen_ = 0;
};

TEST_F(SoundTest, LaunchBuildsAFullShuffledSequenceOfEverySongOnce) {
    Sound::resetPiano();
    std::vector<int> order;
    std::set<int> distinct;
    // resetPiano moves on to the next song, so the current one is noted before each call.
    for (int i = 0; i < kSongCount; ++i) {
        order.push_back(Sound::getCurrentMusic());
        distinct.insert(Sound::getCurrentMusic());
        Sound::resetPiano();
    }
    // 26 different values from 26 draws leave no room for a repeat.
    EXPECT_EQ(distinct.size(), 26u);
    EXPECT_EQ(*distinct.begin(), 0);
    EXPECT_EQ(*distinct.rbegin(), 25);
    std::vector<int> sorted(26);
    std::iota(sorted.begin(), sorted.end(), 0);
    EXPECT_NE(order, sorted) << "order setting 1 shuffles";
    // The 27th move starts a new sequence: a fresh shuffle of all 26 again.
    std::set<int> next;
    for (int i = 0; i < kSongCount; ++i) {
        next.insert(Sound::getCurrentMusic());
        Sound::resetPiano();
    }
    EXPECT_EQ(next.size(), 26u);
}

TEST_F(SoundTest, SwitchesAndOrderDecideTheSequence) {
    struct Case {
        const char* name;
        std::vector<int> off;
        int order;
        std::vector<int> expected; // empty with order 1: any order of `count` songs
        // How many songs one round has, and so how many moves the test makes before it expects the
        // first song again.
        size_t count;
    };
    std::vector<int> all(26), builtIn17;
    std::iota(all.begin(), all.end(), 0);
    // The 18 built-in songs without index 2, in order: what stays when song_03 is off.
    for (int i = 0; i < 18; ++i)
        if (i != 2) builtIn17.push_back(i);
    const Case cases[] = {
        {"all on, in order", {}, 0, all, 26},
        {"song_03 off: 17 built-in songs, no extras", {2}, 0, builtIn17, 17},
        {"song_03 off, shuffled", {2}, 1, {}, 17},
        {"two on", {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 0, {2, 17}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sound::resetPlayerForTesting();
        // The switches live in the store and outlast resetPlayerForTesting, so each case first
        // turns them all on.
        for (int i = 0; i < kBuildInSongCount; ++i) Sound::setBuildInSongType(i, 1);
        for (int i : c.off) Sound::setBuildInSongType(i, 0);
        Sound::setSongSeqenceType(c.order);
        Sound::resetPiano();
        std::vector<int> order;
        for (size_t i = 0; i < c.count; ++i) {
            order.push_back(Sound::getCurrentMusic());
            Sound::resetPiano();
        }
        if (!c.expected.empty()) {
            EXPECT_EQ(order, c.expected);
            EXPECT_EQ(Sound::getCurrentMusic(), order.front()) << "the sequence starts again after its last song";
        } else {
            // A shuffled order cannot be predicted, so only its content is compared. Another
            // shuffled case with different switches would need its own expected list in place of
            // builtIn17.
            std::vector<int> sorted = order;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(sorted, builtIn17);
        }
    }
}

TEST_F(SoundTest, EverySwitchOffLeavesNoSongAndTapsSilent) {
    for (int i = 0; i < kBuildInSongCount; ++i) Sound::setBuildInSongType(i, 0);
    Sound::resetPiano();
    // With nothing to play, the current song is -1, so it must not be used as an index into SONGS.
    EXPECT_EQ(Sound::getCurrentMusic(), -1);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(tap().empty());
    // Button taps still play a random note.
    Sound::playTouchEffect(false);
    EXPECT_EQ(takePlayed().size(), 1u);
}

// For a song of five steps the taps sound steps 1 to 4, then 0 to 4. The silent steps matter too:
// one that failed to advance would put all later taps out of line.
TEST_F(SoundTest, TheFirstStepIsSkippedAtLaunchButNotAfterASongEnds) {
    const int song = 3; // has silent steps
    onlySong(song);
    Sound::resetPiano();
    const auto steps = expectedSteps(SONGS[song]);
    // Launch: the first tap sounds the second step.
    for (size_t i = 1; i < steps.size(); ++i) ASSERT_EQ(tap(), steps[i]) << "step " << i;
    // The song ended; the next one (the same, alone in its sequence) starts from its first step.
    for (size_t i = 0; i < steps.size(); ++i) ASSERT_EQ(tap(), steps[i]) << "second round, step " << i;
}

TEST_F(SoundTest, SongFeaturesSoundAsWritten) {
    struct Case {
        const char* name;
        int song;
        char feature;
    };
    const Case cases[] = {
        {"';' is a silent step that still advances", 3, ';'},
        {"a chord sounds all its notes in one tap", 2, '('},
        {"lower case plays the upper-case sample", 1, 'h'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Guards against a changed song: without the feature in its string the case would prove
        // nothing.
        ASSERT_NE(std::strchr(SONGS[c.song], c.feature), nullptr);
        Sound::resetPlayerForTesting();
        // Drains the records, so the first tap of this case reports only its own sounds.
        takePlayed();
        onlySong(c.song);
        Sound::resetPiano();
        const auto steps = expectedSteps(SONGS[c.song]);
        bool sawFeature = false;
        for (size_t i = 1; i < steps.size(); ++i) {
            // Read before the tap, which runs one frame first; hence the + 1.
            const auto frame = eng::Director::instance().getTotalFrames() + 1;
            const auto played = tap();
            ASSERT_EQ(played, steps[i]) << "step " << i;
            for (size_t k = 0; k < played.size(); ++k) {
                // The sounds of this tap are the last ones recorded. With 10 records and a chord
                // of 3, these are the indices 7, 8 and 9.
                const auto& record = audio().getRecords()[audio().getRecords().size() - played.size() + k];
                EXPECT_EQ(record.frame, frame) << "a tap sounds in its own frame";
            }
            // Notes that the feature was really heard and not just written: silence for ';',
            // several sounds for '(', the capital's file for 'h'.
            sawFeature |= (c.feature == ';' && played.empty()) || (c.feature == '(' && played.size() > 1) ||
                          (c.feature == 'h' && played == std::vector<std::string>{pianoFile('H')});
        }
        EXPECT_TRUE(sawFeature);
    }
}

// A tile mode loads the samples of the song it plays and of the one after it, and no other; a mini-game's
// random notes may be any sample, so it loads them all. Expectations are read from the note strings.
TEST_F(SoundTest, PreloadsTheSongsSamplesOrEverySample) {
    const std::string samples = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01";
    // With one song in the sequence its successor is itself; with two, the samples of both must be
    // loaded.
    const std::vector<std::vector<int>> sequences = {{2}, {5}, {5, 7}};
    for (const auto& songs : sequences) {
        // Traces the pair 5, 7 as 507.
        SCOPED_TRACE(songs.size() == 1 ? songs[0] : songs[0] * 100 + songs[1]);
        audio().close(); // forgets every loaded sound
        ASSERT_TRUE(audio().open());
        for (int i = 0; i < kBuildInSongCount; ++i)
            Sound::setBuildInSongType(i, std::find(songs.begin(), songs.end(), i) != songs.end());
        Sound::setSongSeqenceType(0);
        Sound::resetPiano();
        Sound::preloadSongEffects();
        std::set<std::string> used;
        for (int song : songs)
            for (const auto& step : expectedSteps(SONGS[song])) used.insert(step.begin(), step.end());
        // If the songs used every sample, the test could not tell a selective load from a full
        // one.
        ASSERT_LT(used.size(), samples.size()) << "the songs must leave a sample out to show anything";
        // Compares both ways: a used sample must be loaded and an unused one must not.
        for (char sample : samples) EXPECT_EQ(audio().isLoaded(pianoFile(sample)), used.count(pianoFile(sample)) == 1) << sample;
        EXPECT_TRUE(audio().isLoaded("error_piano.m4a"));
        Sound::preloadEffects();
        for (char sample : samples) EXPECT_TRUE(audio().isLoaded(pianoFile(sample))) << sample;
    }
}

// A started song's successor loads on the audio engine's loader thread before its first tap, and what
// neither song plays is freed, but not a note still sounding, nor anything while every sample is wanted.
TEST_F(SoundTest, TheNextSongLoadsAheadAndUnusedSamplesAreFreed) {
    auto samplesOf = [](int song) {
        std::set<std::string> used;
        for (const auto& step : expectedSteps(SONGS[song])) used.insert(step.begin(), step.end());
        return used;
    };
    // Takes its first set by value, so the caller's set stays whole.
    auto without = [](std::set<std::string> a, const std::set<std::string>& b) {
        for (const auto& name : b) a.erase(name);
        return a;
    };
    // The loader thread works at its own pace, so this polls with 1 ms pauses, up to 10000 times,
    // before it gives up.
    auto loadedSoon = [](const std::string& file) {
        for (int waited = 0; waited < 10000 && !audio().isLoaded(file); ++waited) SDL_Delay(1);
        return audio().isLoaded(file);
    };
    const int first = 3, second = 5, third = 7; // in index order: the sequence plays them so
    // Samples that the first song alone uses. If the three songs used A B C, B and C, only A would
    // be left. A shared sample would have a second reason to stay loaded and blur the check.
    const std::set<std::string> firstOnly = without(without(samplesOf(first), samplesOf(second)), samplesOf(third));
    const std::set<std::string> thirdOnly = without(without(samplesOf(third), samplesOf(first)), samplesOf(second));
    // One of them is kept sounding, and at least one more is needed to see a sample freed.
    ASSERT_GE(firstOnly.size(), 2u);
    ASSERT_GE(thirdOnly.size(), 1u);
    audio().close(); // forgets every loaded sound
    ASSERT_TRUE(audio().open());
    for (int i = 0; i < kBuildInSongCount; ++i) Sound::setBuildInSongType(i, i == first || i == second || i == third);
    Sound::setSongSeqenceType(0);
    Sound::resetPiano();
    Sound::preloadSongEffects();
    // While the first song is current only the second is loaded ahead, so the third song's own
    // samples are still absent.
    for (const auto& file : thirdOnly) EXPECT_FALSE(audio().isLoaded(file)) << file;

    const std::string sounding = *firstOnly.begin();
    Sound::playPiano(sounding[11]); // still heard while the next song starts
    Sound::resetPiano();            // the second song starts
    // Nothing has been tapped since the song change, so the change itself must have asked for
    // these.
    for (const auto& file : thirdOnly) EXPECT_TRUE(loadedSoon(file)) << file << " (loads without being played)";
    // No waiting here: the preload above already brought in the second song's samples as those of
    // the successor.
    for (const auto& file : samplesOf(second)) EXPECT_TRUE(audio().isLoaded(file)) << file;
    EXPECT_TRUE(audio().isLoaded(sounding));
    for (const auto& file : firstOnly) {
        if (file == sounding) continue;
        EXPECT_FALSE(audio().isLoaded(file)) << file << " (played by neither song)";
    }

    // A mode that plays any note holds every sample through a song change.
    Sound::preloadEffects();
    // Another song change would normally free what the current and next song do not use; a request
    // for every sample overrides that.
    Sound::resetPiano();
    for (const auto& file : firstOnly) EXPECT_TRUE(audio().isLoaded(file)) << file;
}

TEST_F(SoundTest, SilentStepLogsItsCharacter) {
    eng::LogCapture log;
    onlySong(3);
    Sound::resetPiano();
    const std::string song = SONGS[3];
    // The search starts at 1 because the launch skips step 0. Song 3 has no chords, so the
    // position of a character is also its step number, and as many taps reach it.
    const size_t rest = song.find(';', 1);
    for (size_t i = 1; i <= rest; ++i) tap();
    EXPECT_TRUE(log.contains("NO CH = ;"));
}

TEST_F(SoundTest, EachSoundTypeHasItsTapAndErrorSound) {
    struct Case {
        int type;
        const char* tap;   // button tap; "" = nothing, "piano" = one random letter
        const char* error; // "" = nothing
    };
    const Case cases[] = {
        {0, "", ""},
        {1, "piano", "error_piano.m4a"},
        {2, "touch.m4a", "error.m4a"},
        {3, "typewriter.wav", "error_typewriter.m4a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        setType(c.type);
        Sound::playTouchEffect(false);
        const auto tapped = takePlayed();
        if (std::string(c.tap) == "piano") {
            ASSERT_EQ(tapped.size(), 1u);
            const std::string& name = tapped[0];
            EXPECT_EQ(name.substr(0, 11), "piano/sound");
            // Letters only: the samples 0 and 1 are not among the random notes.
            EXPECT_TRUE(name[11] >= 'A' && name[11] <= 'Z') << name;
        } else {
            // The first character is '\0' for "", which selects the empty list.
            EXPECT_EQ(tapped, (*c.tap ? std::vector<std::string>{c.tap} : std::vector<std::string>{}));
        }
        Sound::playErrorEffect();
        EXPECT_EQ(takePlayed(), (*c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{}));
    }
}

TEST_F(SoundTest, ButtonTapsDrawEveryLetterAndNeverTouchTheSong) {
    onlySong(0);
    Sound::resetPiano();
    std::set<std::string> heard;
    // If all letters are equally likely, 600 draws miss one of them with a chance of about two in
    // a billion.
    for (int i = 0; i < 600; ++i) {
        Sound::playTouchEffect(false);
        for (const auto& name : takePlayed()) heard.insert(name);
    }
    EXPECT_EQ(heard.size(), 26u) << "A to Z, never 0 or 1";
    // Still the first step after launch, so none of the 600 button taps moved the song on.
    EXPECT_EQ(tap(), expectedSteps(SONGS[0])[1]);
}

TEST_F(SoundTest, TypeOffSilencesEffectsButNotThePiano) {
    setType(0);
    Sound::playEffect("cheer.m4a");
    Sound::playTouchEffect(true);
    EXPECT_TRUE(takePlayed().empty());
    // playPiano sounds whatever the type is; the type only governs playEffect and playTouchEffect
    // here.
    Sound::playPiano('C');
    EXPECT_EQ(takePlayed(), std::vector<std::string>{pianoFile('C')});
    setType(1);
    Sound::playEffect("cheer.m4a");
    EXPECT_EQ(takePlayed(), std::vector<std::string>{"cheer.m4a"});
}

TEST_F(SoundTest, ChangingTheTypeKeepsTheSongPosition) {
    onlySong(0);
    Sound::resetPiano();
    const auto steps = expectedSteps(SONGS[0]);
    EXPECT_EQ(tap(), steps[1]);
    setType(2);
    EXPECT_EQ(tap(), std::vector<std::string>{"touch.m4a"});
    setType(1);
    // Step 2 and not step 3: the tap made under the other type did not advance the song.
    EXPECT_EQ(tap(), steps[2]);
}

// Calls playPiano with single characters. A bracket is silent here because chords are taken apart
// by the step reader and have no sample of their own.
TEST_F(SoundTest, StepCharactersMapToSamples) {
    struct Case {
        char step;
        const char* played; // "" = nothing
    };
    const Case cases[] = {{'A', "A"}, {'Z', "Z"}, {'a', "A"}, {'q', "Q"}, {'[', "0"},
                          {'\\', "1"}, {'0', "0"}, {';', ""},  {'(', ""},  {'2', ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.step));
        eng::LogCapture log;
        Sound::playPiano(c.step);
        if (*c.played) {
            EXPECT_EQ(takePlayed(), std::vector<std::string>{pianoFile(*c.played)});
        } else {
            EXPECT_TRUE(takePlayed().empty());
            EXPECT_TRUE(log.contains(std::string("NO CH = ") + c.step));
        }
    }
}

TEST_F(SoundTest, SettingsLiveInTheStore) {
    EXPECT_EQ(Sound::getBuildInSongType(0), 1);
    EXPECT_EQ(Sound::getBuildInSongType(17), 1);
    // The valid indices are 0 to 17; outside them the getter answers 0 and does not touch the
    // store's default of 1.
    EXPECT_EQ(Sound::getBuildInSongType(18), 0);
    EXPECT_EQ(Sound::getBuildInSongType(-1), 0);
    EXPECT_EQ(Sound::getSongSeqenceType(), 1);
    Sound::setBuildInSongType(18, 0);
    Sound::setBuildInSongType(-1, 0);
    // The key number is the index plus one, so writes to 18 and -1 would have created these two
    // keys.
    EXPECT_FALSE(KeyValueStore::instance().hasKey("song_19"));
    EXPECT_FALSE(KeyValueStore::instance().hasKey("song_00"));
    Sound::setBuildInSongType(2, 0);
    Sound::setSongSeqenceType(0);
    Sound::saveSetting();
    KeyValueStore::instance().reloadForTesting();
    // The default passed is 1, so a 0 can only come from the saved value.
    EXPECT_EQ(KeyValueStore::instance().getIntegerForKey("song_03", 1), 0);
    EXPECT_EQ(Sound::getBuildInSongType(2), 0);
    EXPECT_EQ(Sound::getSongSeqenceType(), 0);
}

// SetUp has reset the player and resetPiano has not been called, so there is no sequence to take a
// song from.
TEST_F(SoundTest, NothingPlaysBeforeTheFirstSequence) {
    EXPECT_EQ(Sound::getCurrentMusic(), -1);
    EXPECT_TRUE(tap().empty());
}

// Walks every note string once, tracking whether it is inside a chord. The other tests build on
// these rules, above all that each '(' has its ')' and that a chord never contains a rest.
TEST_F(SoundTest, SongsFollowTheStepFormat) {
    int lowerCase = 0, withRests = 0, withChords = 0;
    for (int s = 0; s < kSongCount; ++s) {
        SCOPED_TRACE(s);
        const std::string song = SONGS[s];
        EXPECT_GE(song.size(), 64u);
        EXPECT_LE(song.size(), 1000u);
        bool inChord = false, lower = true;
        size_t chordNotes = 0;
        for (char c : song) {
            if (c == '(') {
                EXPECT_FALSE(inChord) << "nested chord";
                inChord = true;
                chordNotes = 0;
            } else if (c == ')') {
                EXPECT_TRUE(inChord) << "')' without '('";
                EXPECT_GE(chordNotes, 2u) << "a chord has at least two notes";
                inChord = false;
            } else if (c == ';') {
                EXPECT_FALSE(inChord);
            } else {
                // pianoSampleOf answers 0 for a character without a sample, so this rejects stray
                // characters.
                EXPECT_NE(Sound::pianoSampleOf(c), 0) << "character '" << c << "'";
                // Adds 1 inside a chord and 0 outside it.
                chordNotes += inChord;
                // Stays true only for a song without a single capital; digits and signs do not
                // count against it.
                lower &= !(c >= 'A' && c <= 'Z');
            }
        }
        EXPECT_FALSE(inChord) << "unclosed chord";
        lowerCase += lower;
        withRests += song.find(';') != std::string::npos;
        withChords += song.find('(') != std::string::npos;
    }
    // The totals pin the song table: the tests for rests, chords and lower case need songs that
    // have them.
    EXPECT_EQ(lowerCase, 2);
    EXPECT_EQ(withRests, 4);
    EXPECT_EQ(withChords, 1);
}

} // namespace
