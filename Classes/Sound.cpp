#include "Sound.h"

#include "audio/AudioEngine.h"

// Until the songs and sound types arrive, taps click and errors buzz with the plain effects.
void Sound::playTouchEffect(bool) { eng::AudioEngine::instance().playEffect("touch.m4a"); }

void Sound::playErrorEffect() { eng::AudioEngine::instance().playEffect("error.m4a"); }

void Sound::resetPiano() {}

void Sound::playEffect(const char* file) { eng::AudioEngine::instance().playEffect(file); }
