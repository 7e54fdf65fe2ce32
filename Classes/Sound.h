#pragma once
// Sound effects by sound type, and the piano songs whose notes the correct taps play one step at a time.

inline constexpr int kSongCount = 26;
/// Songs 0..17 can be switched off one by one; the others join only while all of these are on.
inline constexpr int kBuildInSongCount = 18;

/// The note strings of the songs (see assets/sound/songs.inc for the step format).
extern const char* const SONGS[kSongCount];

class Sound {
public:
    /// The tap sound: the next song step when `songStep` (correct tile taps), else a random piano note
    /// (piano type) or the type's click.
    static void playTouchEffect(bool songStep);
    /// The wrong-tap sound of the current type.
    static void playErrorEffect();
    /// Plays `file` once unless the sound type is off.
    static void playEffect(const char* file);
    /// Plays the piano sample of one step character, whatever the sound type; other characters log.
    static void playPiano(char step);
    /// Plays the next step (note, chord or silent step) of the current song.
    static void playPiano();
    /// Moves on to the next song of the sequence, building a new sequence after the last one.
    static void resetPiano();
    /// Builds a new sequence of the switched-on songs, shuffled or in order as the setting says.
    static void productSequence();
    /// The song index at the current position of the sequence; -1 when the sequence is empty or unset.
    static int getCurrentMusic();

    /// The switch of built-in song `index` (0..17): 1 on (default), 0 off; other indices read 0.
    static int getBuildInSongType(int index);
    /// Sets a built-in song switch in the store (not flushed; see saveSetting). Other indices write nothing.
    static void setBuildInSongType(int index, int on);
    /// The order setting: 1 (default) shuffled, anything else in index order.
    static int getSongSeqenceType();
    static void setSongSeqenceType(int type);
    /// Flushes the store.
    static void saveSetting();

    /// Loads the effects and the 28 piano samples into the audio player ahead of their first play (what the
    /// mini-games' random notes may ask for).
    static void preloadEffects();
    /// Loads the effects and the samples of the current song's notes and of the next song's (when known
    /// without a reshuffle): what a tile mode plays, without the memory of the samples it does not use.
    static void preloadSongEffects();

    /// The sample character ('A'..'Z', '0', '1') of a step character, or 0 when the step is silent.
    static constexpr char pianoSampleOf(char step) {
        if (step >= 'a' && step <= 'z') return static_cast<char>(step - 'a' + 'A');
        if (step == '[') return '0';
        if (step == '\\') return '1';
        if ((step >= 'A' && step <= 'Z') || step == '0' || step == '1') return step;
        return 0;
    }

    /// Puts the player back to its launch state (tests).
    static void resetPlayerForTesting();
};
