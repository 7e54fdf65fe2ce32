#pragma once
// Writes a window session as a runner script: every input the game received, in design units, at the frame
// it arrived before, so that the headless runner replays the session frame for frame.
#include <cstdio>
#include <string>

#include "math/Geometry.h"

namespace marovel {

class FrameStepper;

class SessionRecorder {
public:
    explicit SessionRecorder(const FrameStepper& frames) : frames_(frames) {}
    ~SessionRecorder();
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    /// Creates `path` and writes `header` (comment lines) into it; the problem as one line, or empty.
    std::string open(const std::string& path, const std::string& header);

    /// `command` is "down", "move" or "up".
    void touch(const char* command, int id, eng::Vec2 at);
    /// `key` 0 is the back key, else the character key.
    void key(char key, bool pressed);
    /// A line without arguments: "cancel", "background", "foreground".
    void event(const char* command);
    /// Runs the replay on to the last frame of the session and closes the file; false when writing failed.
    bool finish();

private:
    void catchUp();

    const FrameStepper& frames_;
    FILE* file_ = nullptr;
    unsigned long long written_ = 0; // frames the script has waited for so far
    bool failed_ = false;
};

} // namespace marovel
