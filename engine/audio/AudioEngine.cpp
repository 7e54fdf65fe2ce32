#include "audio/AudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/Clock.h"
#include "base/Director.h"
#include "base/Log.h"
#include "files/Files.h"

namespace eng {
namespace {

constexpr int kFrequency = 48000;
// A sound waits for the next mix: the smaller the mix, the sooner a tap is heard. 256 / 48000 s = 5.3 ms;
// the device may grant another size (SDL then mixes that much per call rather than buffering on top).
constexpr int kChunkFrames = 256;
constexpr int kAllowedChanges = SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE;
constexpr Uint32 kFirstMixWaitMs = 250;
constexpr int kChannels = 32;
constexpr size_t kRecordsReserved = 4096; // sounds of a long game before the list first grows
// The order matters: resolvePlayablePath() takes the first extension that yields a file.
constexpr const char* kReadableExtensions[] = {".ogg", ".wav", ".mp3", ".flac"};

bool hasReadableExtension(const std::string& path) {
    for (const char* ext : kReadableExtensions) {
        const size_t n = std::char_traits<char>::length(ext);
        // The size test keeps the subtraction from wrapping on short names. The comparison is
        // case-sensitive, so ".OGG" does not match.
        if (path.size() >= n && path.compare(path.size() - n, n, ext) == 0) return true;
    }
    return false;
}

/// The name without its extension (an extension is a dot after the last slash).
std::string stemOf(const std::string& file) {
    const size_t slash = file.find_last_of('/');
    const size_t dot = file.find_last_of('.');
    // "sfx/tap.caf" gives "sfx/tap", while the dot in "v1.2/tap" belongs to the directory and the
    // name is returned whole.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return file;
    return file.substr(0, dot);
}

void releaseFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

AudioEngine& AudioEngine::instance() {
    static AudioEngine* engine = new AudioEngine(); // outlives static destructors that may stop sounds
    return *engine;
}

AudioEngine::~AudioEngine() { close(); }

bool AudioEngine::openDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudioDevice(kFrequency, MIX_DEFAULT_FORMAT, 2, kChunkFrames, nullptr, kAllowedChanges) == 0) {
        return true;
    }
    // Gives back the reference taken above, so that open() can start the subsystem again with
    // another driver.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

void AudioEngine::noteMix(void* engine, Uint8*, int bytes) {
    auto* self = static_cast<AudioEngine*>(engine);
    self->mixBytes_.store(bytes, std::memory_order_relaxed);
    // The time goes in before the count: whoever sees mix N counted finds its time. One writer, this thread.
    const unsigned long long mix = self->mixes_.load(std::memory_order_relaxed) + 1;
    self->mixTimes_[mix % kMixTimes].store(SDL_GetPerformanceCounter(), std::memory_order_relaxed);
    self->mixes_.store(mix, std::memory_order_release);
}

double AudioEngine::mixedAt(unsigned long long mix) const {
    const unsigned long long done = mixCount();
    if (mix == 0 || mix > done || done - mix >= kMixTimes) return -1;
    return static_cast<double>(mixTimes_[mix % kMixTimes].load(std::memory_order_relaxed)) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

bool AudioEngine::setTimesFile(const std::string& path) {
    timesFile_ = path;
    if (path.empty()) return true;
    FILE* probe = fopen(path.c_str(), "w"); // an unwritable place is told at once, not at the end
    if (!probe) return false;
    fclose(probe);
    return true;
}

void AudioEngine::writeTimes() const {
    if (timesFile_.empty()) return;
    FILE* out = fopen(timesFile_.c_str(), "w");
    if (!out) {
        log("AudioEngine: cannot write \"%s\"", timesFile_.c_str());
        return;
    }
    for (const SoundRecord& r : records_) {
        const double mixed = mixedAt(r.mix);
        fprintf(out, "%llu %.*s %.6f ", r.frame, static_cast<int>(r.name.size()), r.name.data(), r.playedAt);
        if (mixed < 0) {
            fprintf(out, "-\n");
        } else {
            fprintf(out, "%.6f\n", mixed);
        }
    }
    fclose(out);
}

void AudioEngine::learnGrantedBuffer() {
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    rate_ = rate;
    // Two channels of 16 bits make 4 bytes per frame, so a mix of 1024 bytes is 256 frames.
    frameBytes_ = channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
    // SDL_mixer keeps the device's granted spec to itself, but every mix hands over exactly one device
    // buffer: its size is what was granted.
    mixBytes_.store(0, std::memory_order_relaxed);
    // Cleared before the callback is installed, so that mixes from an earlier open() cannot end
    // the wait below.
    mixes_.store(0, std::memory_order_relaxed);
    Mix_SetPostMix(&AudioEngine::noteMix, this);
    // Blocks the caller for kFirstMixWaitMs at most. The unsigned difference stays right even when
    // the tick counter wraps.
    const Uint32 start = SDL_GetTicks();
    while (mixCount() == 0 && SDL_GetTicks() - start < kFirstMixWaitMs) SDL_Delay(1);
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver && SDL_strcmp(driver, "dummy") == 0) return; // nothing is heard: its buffer tells no one anything
    if (framesPerMix() == 0) {
        log("AudioEngine: audio driver %s at %d Hz, %d frames per mix asked, no mix within %u ms",
            driver ? driver : "?", rate_, kChunkFrames, kFirstMixWaitMs);
        return;
    }
    log("AudioEngine: audio driver %s at %d Hz, %d frames per mix asked, %d granted (%.1f ms)",
        driver ? driver : "?", rate_, kChunkFrames, framesPerMix(), 1000.0 * framesPerMix() / rate_);
}

// Gives 0 while closed and until the first mix has arrived.
int AudioEngine::framesPerMix() const {
    return frameBytes_ > 0 ? mixBytes_.load(std::memory_order_relaxed) / frameBytes_ : 0;
}

unsigned long long AudioEngine::mixCount() const { return mixes_.load(std::memory_order_acquire); }

bool AudioEngine::open() {
    if (open_) return true;
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3 | MIX_INIT_FLAC);
    if (!openDevice()) {
        // A machine without a sound card still plays (silently), and its sounds are still recorded.
        log("AudioEngine::open() - no audio device (%s); sounds are recorded but not heard", SDL_GetError());
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        if (!openDevice()) {
            log("AudioEngine::open() - cannot open the audio device: %s", Mix_GetError());
            Mix_Quit();
            return false;
        }
    }
    Mix_AllocateChannels(kChannels);
    channelOwners_.assign(kChannels, 0);
    open_ = true;
    learnGrantedBuffer();
    setEffectsVolume(effectsVolume_);
    startLoader();
    return true;
}

void AudioEngine::close() {
    if (!open_) return;
    stopLoader();
    writeTimes(); // while the mix times are still those of this device
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [name, chunk] : chunks_) Mix_FreeChunk(chunk);
    chunks_.clear();
    unplayable_.clear(); // the files may be there by the next open
    paths_.clear();
    if (music_) Mix_FreeMusic(music_);
    music_ = nullptr;
    Mix_SetPostMix(nullptr, nullptr);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    channelOwners_.clear();
    frameBytes_ = 0;
    open_ = false;
}

std::string AudioEngine::resolvePlayablePath(const std::string& file) {
    Files& files = Files::instance();
    // A name with any other extension is never looked up as given, only by its stem. A listed one
    // that is missing falls back too: without "tap.wav", "tap.ogg" is tried first.
    if (hasReadableExtension(file)) {
        if (std::string path = files.fullPathForFilename(file); !path.empty()) return path;
    }
    const std::string stem = stemOf(file);
    for (const char* ext : kReadableExtensions) {
        if (std::string path = files.fullPathForFilename(stem + ext); !path.empty()) return path;
    }
    return {};
}

Mix_Chunk* AudioEngine::loadChunk(const std::string& file) {
    {
        std::lock_guard<std::mutex> lock(chunksMutex_);
        if (auto it = chunks_.find(file); it != chunks_.end()) return it->second;
        if (!open_ || unplayable_.count(file)) return nullptr;
    }
    std::string searched;
    const auto prepared = paths_.find(file);
    const std::string& path = prepared != paths_.end() ? prepared->second : (searched = resolvePlayablePath(file));
    if (path.empty()) {
        log("AudioEngine: sound \"%s\" not found (nor a .ogg/.wav/.mp3/.flac beside it)", file.c_str());
        std::lock_guard<std::mutex> lock(chunksMutex_);
        unplayable_.insert(file);
        return nullptr;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        log("AudioEngine: cannot decode \"%s\": %s", path.c_str(), Mix_GetError());
        std::lock_guard<std::mutex> lock(chunksMutex_);
        unplayable_.insert(file);
        return nullptr;
    }
    return keepChunk(file, chunk);
}

Mix_Chunk* AudioEngine::keepChunk(const std::string& file, Mix_Chunk* chunk) {
    std::lock_guard<std::mutex> lock(chunksMutex_);
    const auto [it, added] = chunks_.emplace(file, chunk);
    if (!added) Mix_FreeChunk(chunk);
    return it->second;
}

bool AudioEngine::preloadEffect(const std::string& file) {
    storedName(file);
    return loadChunk(file) != nullptr;
}

bool AudioEngine::prepareEffect(const std::string& file) {
    storedName(file);
    if (paths_.count(file)) return true;
    std::string path = resolvePlayablePath(file);
    if (path.empty()) return false;
    paths_.emplace(file, std::move(path));
    return true;
}

void AudioEngine::loadEffectAhead(const std::string& file) {
    if (!loader_) return;
    const auto prepared = paths_.find(file);
    if (prepared == paths_.end()) return;
    {
        std::lock_guard<std::mutex> lock(chunksMutex_);
        if (chunks_.count(file) || aheadCount_ == kAheadQueue) return;
        ahead_[(aheadFirst_ + aheadCount_) % kAheadQueue] = &*prepared;
        ++aheadCount_;
    }
    loaderWake_.notify_one();
}

// An SDL thread, as the texture decoder's: SDL frees what a thread keeps of its own when an SDL thread ends.
void AudioEngine::startLoader() {
    loaderStop_ = false;
    aheadFirst_ = aheadCount_ = 0;
    loader_ = SDL_CreateThread(&AudioEngine::runLoader, "sound loader", this);
    if (!loader_) log("AudioEngine: no loader thread (%s); effects load on their first play", SDL_GetError());
}

void AudioEngine::stopLoader() {
    if (!loader_) return;
    {
        std::lock_guard<std::mutex> lock(chunksMutex_);
        loaderStop_ = true;
    }
    loaderWake_.notify_one();
    SDL_WaitThread(loader_, nullptr);
    loader_ = nullptr;
}

int AudioEngine::runLoader(void* engine) {
    auto* self = static_cast<AudioEngine*>(engine);
    std::unique_lock<std::mutex> lock(self->chunksMutex_);
    bool loaded = false;
    for (;;) {
        if (loaded && self->aheadCount_ == 0) {
            // A batch is in (a song's samples, after those of the last were freed): the decoder's scratch and
            // the freed samples go back to the system rather than staying in this thread's heap.
            lock.unlock();
            releaseFreedMemory();
            lock.lock();
            loaded = false;
        }
        self->loaderWake_.wait(lock, [self] { return self->loaderStop_ || self->aheadCount_ > 0; });
        if (self->loaderStop_) return 0;
        const PreparedPath* job = self->ahead_[self->aheadFirst_];
        self->aheadFirst_ = (self->aheadFirst_ + 1) % kAheadQueue;
        --self->aheadCount_;
        if (self->chunks_.count(job->first) || self->unplayable_.count(job->first)) continue;
        lock.unlock();
        Mix_Chunk* chunk = Mix_LoadWAV(job->second.c_str());
        lock.lock();
        loaded = true;
        // A file that does not decode is left to its first play, which says why in the log.
        if (chunk && !self->chunks_.emplace(job->first, chunk).second) Mix_FreeChunk(chunk);
    }
}

bool AudioEngine::isLoaded(const std::string& file) const {
    std::lock_guard<std::mutex> lock(chunksMutex_);
    return chunks_.count(file) != 0;
}

void AudioEngine::unloadEffect(const std::string& file) {
    std::lock_guard<std::mutex> lock(chunksMutex_);
    auto it = chunks_.find(file);
    if (it == chunks_.end()) return;
    for (int channel = 0; channel < static_cast<int>(channelOwners_.size()); ++channel) {
        if (Mix_GetChunk(channel) == it->second) Mix_HaltChannel(channel);
    }
    Mix_FreeChunk(it->second);
    chunks_.erase(it);
}

bool AudioEngine::unloadEffectIfIdle(const std::string& file) {
    std::lock_guard<std::mutex> lock(chunksMutex_);
    auto it = chunks_.find(file);
    if (it == chunks_.end()) return true;
    for (int channel = 0; channel < static_cast<int>(channelOwners_.size()); ++channel) {
        if (Mix_Playing(channel) && Mix_GetChunk(channel) == it->second) return false;
    }
    Mix_FreeChunk(it->second);
    chunks_.erase(it);
    return true;
}

unsigned AudioEngine::playEffect(const std::string& file) {
    Mix_Chunk* chunk = loadChunk(file);
    if (!chunk) return 0;
    // -1 asks for a free channel, and 0 repeats plays the sound once.
    int channel = Mix_PlayChannel(-1, chunk, 0);
    if (channel < 0 && !channelOwners_.empty()) {
        // Every voice busy (fast taps of long notes): the oldest sound gives way, so a tap is never silent.
        const auto oldest = std::min_element(channelOwners_.begin(), channelOwners_.end());
        // Ids grow with each play, so the smallest marks the oldest sound. With owners 7, 3 and 9,
        // channel 1 is cut off and reused.
        channel = Mix_PlayChannel(static_cast<int>(oldest - channelOwners_.begin()), chunk, 0);
    }
    if (channel < 0 || channel >= static_cast<int>(channelOwners_.size())) {
        log("AudioEngine: cannot play \"%s\": %s", file.c_str(), Mix_GetError());
        return 0;
    }
    const unsigned id = nextEffectId_++;
    // 0 is both the failure result and the mark of an unowned channel, so the counter skips it
    // when it wraps.
    if (nextEffectId_ == 0) nextEffectId_ = 1;
    channelOwners_[static_cast<size_t>(channel)] = id;
    record(file, false);
    return id;
}

void AudioEngine::stopEffect(unsigned id) {
    // 0 would match every unowned slot.
    if (id == 0) return;
    // A finished sound leaves its id behind until the channel is reused. Once a newer effect has
    // overwritten it, the old id matches nothing and the call has no effect.
    for (size_t channel = 0; channel < channelOwners_.size(); ++channel) {
        if (channelOwners_[channel] != id) continue;
        // The channel may have moved on to a newer effect since; only stop it while it is still ours.
        if (Mix_Playing(static_cast<int>(channel))) Mix_HaltChannel(static_cast<int>(channel));
        channelOwners_[channel] = 0;
    }
}

void AudioEngine::stopAllEffects() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    std::fill(channelOwners_.begin(), channelOwners_.end(), 0u);
}

void AudioEngine::setEffectsVolume(float volume) {
    // NaN would pass straight through the clamp, so a value that is not finite becomes full
    // volume. 0.5 maps to 64 of the mixer's 128 steps. Music volume is not touched.
    effectsVolume_ = std::clamp(std::isfinite(volume) ? volume : 1.0f, 0.0f, 1.0f);
    if (open_) Mix_Volume(-1, static_cast<int>(std::lround(effectsVolume_ * MIX_MAX_VOLUME)));
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    if (!open_) return;
    // The old track stops before the new one is looked up, so a missing file leaves silence.
    stopBackgroundMusic();
    const std::string path = resolvePlayablePath(file);
    if (path.empty()) {
        log("AudioEngine: music \"%s\" not found (nor a .ogg/.wav/.mp3/.flac beside it)", file.c_str());
        return;
    }
    music_ = Mix_LoadMUS(path.c_str());
    if (!music_) {
        log("AudioEngine: cannot decode \"%s\": %s", path.c_str(), Mix_GetError());
        return;
    }
    // Here the count is the number of times to play, so 1 means once, unlike the repeat count of
    // Mix_PlayChannel().
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
        log("AudioEngine: cannot play \"%s\": %s", file.c_str(), Mix_GetError());
        return;
    }
    record(file, true);
}

void AudioEngine::stopBackgroundMusic() {
    if (!music_) return;
    Mix_HaltMusic();
    Mix_FreeMusic(music_);
    music_ = nullptr;
}

// Paused music still counts as playing.
bool AudioEngine::isBackgroundMusicPlaying() const { return open_ && music_ && Mix_PlayingMusic(); }

void AudioEngine::pauseAll() {
    if (!open_) return;
    Mix_Pause(-1);
    Mix_PauseMusic();
}

// Effects paused here come back through resumeAll(), as resumeBackgroundMusic() resumes the music
// alone.
void AudioEngine::pauseAllEffects() {
    if (open_) Mix_Pause(-1);
}

void AudioEngine::resumeBackgroundMusic() {
    if (open_) Mix_ResumeMusic();
}

void AudioEngine::resumeAll() {
    if (!open_) return;
    Mix_Resume(-1);
    Mix_ResumeMusic();
}

void AudioEngine::resetToDefaults() {
    close();
    effectsVolume_ = 1;
    clearRecords();
    setRecordFile("");
    timesFile_.clear();
}

// Closes the previous file first. An empty path just ends writing and succeeds; opening truncates
// an existing file. On failure sounds are still recorded in memory.
bool AudioEngine::setRecordFile(const std::string& path) {
    if (recordFile_) fclose(recordFile_);
    recordFile_ = nullptr;
    if (path.empty()) return true;
    recordFile_ = fopen(path.c_str(), "w");
    return recordFile_ != nullptr;
}

const std::string& AudioEngine::storedName(const std::string& name) {
    auto stored = recordedNames_.find(name);
    if (stored == recordedNames_.end()) stored = recordedNames_.insert(name).first;
    return *stored;
}

void AudioEngine::record(const std::string& name, bool music) {
    const unsigned long long frame = Director::instance().getTotalFrames();
    const std::string& stored = storedName(name);
    if (records_.capacity() == 0) records_.reserve(kRecordsReserved);
    // The sound is queued now; the next mix is the first that can play it.
    records_.push_back({frame, stored, music, Clock::monotonic(), mixCount() + 1});
    if (recordFile_) {
        // Written as it happens so that a run that dies still leaves its sounds behind.
        fprintf(recordFile_, "%llu %s\n", frame, name.c_str());
        fflush(recordFile_);
    }
}

} // namespace eng
