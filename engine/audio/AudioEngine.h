#pragma once
// Sound effects and background music over SDL2_mixer. The game names sounds as its content lists them
// ("piano/soundA.m4a"); a name the desktop decoder cannot play falls back to a sibling file with the same
// stem (.ogg, .wav, .mp3, .flac). Every sound actually started is recorded (frame, requested name) for tests
// and the runner's --audio-log. Failures log one line and play nothing; they never stop the game.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct Mix_Chunk;
struct SDL_Thread;
typedef struct _Mix_Music Mix_Music;

namespace eng {

/// One sound started: the director's frame number and the file name the game asked for.
struct SoundRecord {
    unsigned long long frame;
    std::string_view name; ///< stored once per name by the engine, for the process
    bool music;
    double playedAt = 0;         ///< Clock::monotonic() of the play call
    unsigned long long mix = 0;  ///< the number (mixCount()) of the first mix that has the sound in it
};

class AudioEngine {
public:
    static AudioEngine& instance();

    /// Opens the output device, asking for 48 kHz and 256-frame mixes (a sound is mixed within 5.3 ms);
    /// the device may grant another rate or size, logged with the driver once the first mix is done.
    /// Uses whatever SDL audio driver is selected (headless callers pick "dummy" first); without a usable
    /// device it falls back to the dummy driver (logged). False when not even that opens.
    bool open();
    /// Stops everything, frees every sound and closes the device.
    void close();
    bool isOpen() const { return open_; }
    /// The output as granted: sample rate, and frames per mix (0 while closed or before the first mix).
    int outputRate() const { return open_ ? rate_ : 0; }
    int framesPerMix() const;
    /// Mixes done since the device opened (counted on the audio thread).
    unsigned long long mixCount() const;
    /// Clock::monotonic() at the end of mix number `mix` (the first is 1); negative when that mix has not
    /// happened yet or is too long ago to be remembered.
    double mixedAt(unsigned long long mix) const;

    /// Loads an effect ahead of its first play; false (logged) when no playable file is found.
    bool preloadEffect(const std::string& file);
    /// Finds the file behind `file` now without decoding it, so that loadEffectAhead() can hand it to the
    /// loader thread, and stores the name for the records. False when there is none (its play logs that).
    bool prepareEffect(const std::string& file);
    /// Decodes a prepared effect on the engine's loader thread, so that a later first play finds it loaded
    /// (a play that comes first loads it itself, as without this). Allocates nothing on the calling
    /// thread; an effect not prepared, already loaded, or beyond the queue's room is left to its first play.
    void loadEffectAhead(const std::string& file);
    /// Whether `file` is loaded (preloaded or played before): its next play decodes nothing.
    bool isLoaded(const std::string& file) const;
    /// Drops a preloaded effect (stopping it where it plays).
    void unloadEffect(const std::string& file);
    /// Drops a loaded effect unless it is sounding (or paused); true when it is not loaded afterwards.
    bool unloadEffectIfIdle(const std::string& file);
    /// Starts an effect once; returns its id (> 0), or 0 when nothing was started. A name that cannot be
    /// played is logged the first time only (a game asks for the same sound on every tap).
    unsigned playEffect(const std::string& file);
    /// Stops the effect `id` if it is still playing.
    void stopEffect(unsigned id);
    void stopAllEffects();
    /// Effect volume in [0, 1] (values outside are clamped).
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return effectsVolume_; }

    /// Starts background music (replacing any); `loop` repeats it forever.
    void playBackgroundMusic(const std::string& file, bool loop);
    void stopBackgroundMusic();
    bool isBackgroundMusicPlaying() const;

    /// Pauses / resumes every effect and the music (the app went to the background and back).
    void pauseAll();
    void resumeAll();
    /// Pauses every effect and leaves the music alone. Paused effects are never resumed by the game: a new
    /// effect takes a paused voice when no voice is free, as it takes the oldest playing one.
    void pauseAllEffects();
    /// Resumes the background music only.
    void resumeBackgroundMusic();

    /// Sounds started so far, oldest first.
    const std::vector<SoundRecord>& getRecords() const { return records_; }
    void clearRecords() { records_.clear(); }
    /// Also appends "FRAME NAME" per sound started to `path` (empty closes it). False if it cannot be opened.
    bool setRecordFile(const std::string& path);
    /// Writes "FRAME NAME PLAYED_AT MIXED_AT" (Clock::monotonic seconds; MIXED_AT "-" when unknown) per sound
    /// recorded to `path` when the device closes: the delay from an input to its sound, measured outside.
    /// False if it cannot be written.
    bool setTimesFile(const std::string& path);

    /// The file that would be played for `file`: the name itself when the decoder reads its format, else
    /// the first existing sibling with a readable extension; empty when none exists.
    static std::string resolvePlayablePath(const std::string& file);

    /// Closes the device (every sound stops and is freed), puts the volume back to 1 and forgets the
    /// sounds recorded, closing the record file.
    void resetToDefaults();

private:
    AudioEngine() = default;
    ~AudioEngine();
    bool openDevice();
    void learnGrantedBuffer();
    static void noteMix(void* engine, std::uint8_t* stream, int bytes);
    Mix_Chunk* loadChunk(const std::string& file);
    /// Keeps `chunk` as `file`'s unless the other thread loaded it first (then `chunk` is freed); the one kept.
    Mix_Chunk* keepChunk(const std::string& file, Mix_Chunk* chunk);
    void startLoader();
    void stopLoader();
    static int runLoader(void* engine);
    /// The stored copy of `name` that records point at.
    const std::string& storedName(const std::string& name);
    void record(const std::string& name, bool music);
    void writeTimes() const;

    bool open_ = false;
    int rate_ = 0;
    int frameBytes_ = 0;
    std::atomic<int> mixBytes_{0};
    std::atomic<unsigned long long> mixes_{0};
    static constexpr size_t kMixTimes = 4096; // 22 s of 256-frame mixes at 48 kHz
    std::array<std::atomic<std::uint64_t>, kMixTimes> mixTimes_{}; // performance counter, by mix number
    std::string timesFile_;
    float effectsVolume_ = 1;
    // The loader thread decodes effects asked for ahead and adds them to chunks_; the lock guards chunks_,
    // unplayable_ and the queue. Prepared paths are written on the calling thread only, and the loader
    // reads the entries it was handed, which never move while it runs.
    using PreparedPath = std::pair<const std::string, std::string>; // name, file to decode
    mutable std::mutex chunksMutex_;
    std::condition_variable loaderWake_;
    SDL_Thread* loader_ = nullptr;
    bool loaderStop_ = false;
    static constexpr size_t kAheadQueue = 64; // two songs' samples, twice over
    std::array<const PreparedPath*, kAheadQueue> ahead_{};
    size_t aheadFirst_ = 0;
    size_t aheadCount_ = 0;
    std::unordered_map<std::string, std::string> paths_;  // prepared: the file behind each name
    std::unordered_map<std::string, Mix_Chunk*> chunks_; // by requested name
    std::unordered_set<std::string> unplayable_;         // names already logged as missing or undecodable
    std::vector<unsigned> channelOwners_;                // effect id playing on each channel, 0 = none
    unsigned nextEffectId_ = 1;
    Mix_Music* music_ = nullptr;
    std::vector<SoundRecord> records_;
    std::unordered_set<std::string> recordedNames_; // what records_ point at: a name is stored once, not per sound
    FILE* recordFile_ = nullptr;
};

} // namespace eng
