#pragma once
// Writes a short sine tone as a 16-bit mono WAV file: the demo's tap sound and the audio tests' fixture,
// so neither needs a sound asset.
#include <string>

namespace marovel {

/// Writes `milliseconds` of a `hertz` tone at 48 kHz to `path`; false when the file cannot be written.
bool writeToneWav(const std::string& path, double hertz, int milliseconds);

} // namespace marovel
