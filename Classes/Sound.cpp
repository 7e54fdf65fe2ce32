#include "Sound.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Helper/Share/Sharer.h"
#include "audio/AudioEngine.h"
#include "base/Log.h"
#include "math/Random.h"
#include "storage/KeyValueStore.h"

// The songs are game content kept with the sound assets; they are compiled in, not loaded.
#define SONG(title, notes) notes,
// The SONG macro keeps the notes of each entry and drops its title. An entry's place in the
// included list is its song index.
const char* const SONGS[kSongCount] = {
#include "../assets/sound/songs.inc"
};
#undef SONG

namespace {

// These numbers are the stored setting, so changing them would change the meaning of saved
// choices.
enum SoundType { kSoundOff = 0, kSoundPiano = 1, kSoundDefault = 2, kSoundTypewriter = 3 };

// The player state lives for the process. The launch values put the position past the end, so that the
// first resetPiano() builds the first sequence.
struct Player {
    int songCount = kSongCount;
    std::array<int, kSongCount> songOrder{};
    int currentSong = kSongCount;
    int notePosition = -1;
    bool everySample = false; // the mode plays random notes of any sample (preloadEffects): none is freed
};
Player player;

constexpr const char* kSequenceKey = "kSoundSeqence";

int soundType() { return Sharer::shareApp()->getSoundSettingType(); }

// Keys count from one: index 0 gives "song_01" and index 17 gives "song_18". A new format would
// lose the switches already stored.
std::string songKey(int index) {
    char key[24];
    std::snprintf(key, sizeof key, "song_%02d", index + 1);
    return key;
}

bool isBuildInSong(int index) { return index >= 0 && index < kBuildInSongCount; }

// False at launch, when the position is 26 of 26, and also for an empty sequence, where it is 0 of
// 0.
bool hasCurrentSong() { return player.currentSong >= 0 && player.currentSong < player.songCount; }

constexpr const char* kPianoSamples = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01";
constexpr int kPianoSampleCount = 28;

// "piano/sound?.m4a" for a sample character, built once so that a tap does not allocate.
const std::string& pianoFile(char sample) {
    static const std::array<std::string, kPianoSampleCount> files = [] {
        std::array<std::string, kPianoSampleCount> names;
        for (int i = 0; i < kPianoSampleCount; ++i) names[i] = std::string("piano/sound") + kPianoSamples[i] + ".m4a";
        return names;
    }();
    return files[std::strchr(kPianoSamples, sample) - kPianoSamples];
}

/// The piano samples the song at `position` of the sequence plays, one bit per character of kPianoSamples;
/// none past the sequence's end (the next sequence is drawn only when it starts).
std::uint32_t samplesOfSong(int position) {
    if (position < 0 || position >= player.songCount) return 0;
    std::uint32_t samples = 0;
    for (const char* step = SONGS[player.songOrder[position]]; *step; ++step) {
        if (const char sample = Sound::pianoSampleOf(*step))
            samples |= 1u << (std::strchr(kPianoSamples, sample) - kPianoSamples);
    }
    return samples;
}

/// A song has started: the samples of it and of the one after it that are not loaded yet load on the audio
/// engine's loader thread, well before their first tap, and the samples neither song plays are freed (one
/// still sounding stays until a later song), so that a tile mode holds about two songs' worth.
void loadSongsAhead() {
    eng::AudioEngine& audio = eng::AudioEngine::instance();
    const std::uint32_t wanted = samplesOfSong(player.currentSong) | samplesOfSong(player.currentSong + 1);
    for (int i = 0; i < kPianoSampleCount; ++i) {
        const std::string& file = pianoFile(kPianoSamples[i]);
        if (wanted & (1u << i)) {
            audio.loadEffectAhead(file);
        } else if (!player.everySample) {
            audio.unloadEffectIfIdle(file);
        }
    }
}

void preloadNonPianoEffects() {
    for (const char* file : {"tick.m4a", "beep.m4a", "touch.m4a", "cheer.m4a", "error.m4a", "error_typewriter.m4a",
                             "error_piano.m4a", "typewriter.wav", "sfx_point.mp3"})
        eng::AudioEngine::instance().preloadEffect(file);
}

// Starts an effect once (pitch 1, pan 0, gain 1 are the audio player's defaults).
void play(const std::string& file) { eng::AudioEngine::instance().playEffect(file); }

} // namespace

void Sound::playTouchEffect(bool songStep) {
    switch (soundType()) {
    case kSoundPiano:
        if (songStep) {
            playPiano();
        } else {
            playPiano(static_cast<char>('A' + eng::Random::shared().below(26)));
        }
        break;
    case kSoundDefault:
        play("touch.m4a");
        break;
    case kSoundTypewriter:
        play("typewriter.wav");
        break;
    default:
        break;
    }
}

void Sound::playErrorEffect() {
    switch (soundType()) {
    case kSoundPiano:
        playEffect("error_piano.m4a");
        break;
    case kSoundDefault:
        playEffect("error.m4a");
        break;
    case kSoundTypewriter:
        playEffect("error_typewriter.m4a");
        break;
    default:
        break;
    }
}

void Sound::playEffect(const char* file) {
    if (!file) {
        eng::log("Sound::playEffect() - no file");
        return;
    }
    if (soundType() == kSoundOff) return;
    play(file);
}

void Sound::playPiano(char step) {
    const char sample = pianoSampleOf(step);
    // Silent steps end here. In a song they still use up a tap, because the position has already
    // moved.
    if (!sample) {
        eng::log("NO CH = %c", step);
        return;
    }
    play(pianoFile(sample));
}

void Sound::playPiano() {
    if (!hasCurrentSong()) return;
    int length = static_cast<int>(std::strlen(SONGS[getCurrentMusic()]));
    // The position moves before the note is read. Past the end, resetPiano() picks the next song
    // and sets position 0, so the same tap plays that song's first step.
    if (++player.notePosition >= length) {
        resetPiano();
        // Switches changed since the last sequence may have left it empty.
        if (!hasCurrentSong()) return;
        length = static_cast<int>(std::strlen(SONGS[getCurrentMusic()]));
    }
    const char* song = SONGS[getCurrentMusic()];
    const char c = song[player.notePosition % length];
    if (c != '(') {
        playPiano(c);
        return;
    }
    // A chord sounds in one tap; the bound keeps a chord without ")" from looping forever.
    for (int read = 1; read < length; ++read) {
        // The position stops on ")", so the next tap goes on behind it. In "a(bc)d" the taps give
        // a, then b and c together, then d. The modulo wraps the reading when a chord has no end.
        const char note = song[++player.notePosition % length];
        if (note == ')') return;
        playPiano(note);
    }
    eng::log("Sound::playPiano() - chord without end in song %d", getCurrentMusic());
}

void Sound::resetPiano() {
    player.currentSong += 1;
    if (player.currentSong < 0 || player.currentSong >= player.songCount) {
        productSequence();
        player.currentSong = 0;
    }
    player.notePosition = 0;
    loadSongsAhead();
}

void Sound::productSequence() {
    std::array<int, kSongCount> list{};
    int count = 0;
    for (int i = 0; i < kBuildInSongCount; ++i) {
        if (getBuildInSongType(i) != 0) list[count++] = i;
    }
    if (count == kBuildInSongCount) {
        for (int i = kBuildInSongCount; i < kSongCount; ++i) list[count++] = i;
    }
    player.songCount = count;
    if (getSongSeqenceType() == 1) {
        // Draw each position from what is left: a uniform shuffle.
        int left = count;
        for (int p = 0; p < count; ++p) {
            const int pick = static_cast<int>(eng::Random::shared().below(left));
            player.songOrder[p] = list[pick];
            --left;
            for (int k = pick; k < left; ++k) list[k] = list[k + 1];
        }
    } else {
        player.songOrder = list;
    }
    player.currentSong = 0;
    player.notePosition = 0;
}

// The -1 is not a valid index into SONGS, so callers must check for it or for a current song
// first.
int Sound::getCurrentMusic() { return hasCurrentSong() ? player.songOrder[player.currentSong] : -1; }

int Sound::getBuildInSongType(int index) {
    if (!isBuildInSong(index)) return 0;
    // A switch that was never stored reads as on.
    return eng::KeyValueStore::instance().getIntegerForKey(songKey(index), 1);
}

void Sound::setBuildInSongType(int index, int on) {
    if (!isBuildInSong(index)) return;
    eng::KeyValueStore::instance().setIntegerForKey(songKey(index), on);
}

int Sound::getSongSeqenceType() { return eng::KeyValueStore::instance().getIntegerForKey(kSequenceKey, 1); }

void Sound::setSongSeqenceType(int type) { eng::KeyValueStore::instance().setIntegerForKey(kSequenceKey, type); }

void Sound::saveSetting() { eng::KeyValueStore::instance().flush(); }

void Sound::preloadEffects() {
    player.everySample = true;
    preloadNonPianoEffects();
    for (const char* sample = kPianoSamples; *sample; ++sample) eng::AudioEngine::instance().preloadEffect(pianoFile(*sample));
}

void Sound::preloadSongEffects() {
    player.everySample = false;
    preloadNonPianoEffects();
    eng::AudioEngine& audio = eng::AudioEngine::instance();
    // The song after this one too, where it is known before a reshuffle: a mode often reaches it. Every
    // sample's file is found now (no decoding), so that later songs load ahead without a search.
    const std::uint32_t wanted = samplesOfSong(player.currentSong) | samplesOfSong(player.currentSong + 1);
    for (int i = 0; i < kPianoSampleCount; ++i) {
        const std::string& file = pianoFile(kPianoSamples[i]);
        audio.prepareEffect(file);
        if (wanted & (1u << i)) audio.preloadEffect(file);
    }
}

void Sound::resetPlayerForTesting() { player = Player{}; }
