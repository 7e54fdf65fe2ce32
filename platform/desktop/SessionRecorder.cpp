#include "SessionRecorder.h"

#include <cerrno>
#include <cstring>

#include "FrameStepper.h"

namespace marovel {

SessionRecorder::~SessionRecorder() {
    if (file_) fclose(file_);
}

std::string SessionRecorder::open(const std::string& path, const std::string& header) {
    file_ = fopen(path.c_str(), "w");
    if (!file_) return "--record: cannot write \"" + path + "\": " + std::strerror(errno);
    failed_ = fputs(header.c_str(), file_) < 0 || fflush(file_) != 0;
    return {};
}

void SessionRecorder::catchUp() {
    const unsigned long long now = frames_.frames();
    if (now == written_) return;
    // Enough digits that the runner rounds the wait back to exactly this many frames.
    if (fprintf(file_, "wait %.17g\n", static_cast<double>(now - written_) / frames_.refresh()) < 0) failed_ = true;
    written_ = now;
}

void SessionRecorder::touch(const char* command, int id, eng::Vec2 at) {
    if (!file_) return;
    catchUp();
    // Nine digits give back the very same float.
    if (fprintf(file_, "%s %d %.9g %.9g\n", command, id, static_cast<double>(at.x), static_cast<double>(at.y)) < 0)
        failed_ = true;
    fflush(file_); // a session that ends in a crash is the one to report
}

void SessionRecorder::key(char key, bool pressed) {
    if (!file_) return;
    catchUp();
    const char* name = key == 0 ? "back" : key == ' ' ? "space" : nullptr;
    const int written = name ? fprintf(file_, "%s %s\n", pressed ? "press" : "release", name)
                             : fprintf(file_, "%s %c\n", pressed ? "press" : "release", key);
    if (written < 0) failed_ = true;
    fflush(file_);
}

void SessionRecorder::event(const char* command) {
    if (!file_) return;
    catchUp();
    if (fprintf(file_, "%s\n", command) < 0) failed_ = true;
    fflush(file_);
}

bool SessionRecorder::finish() {
    if (!file_) return true;
    catchUp();
    const bool ok = !failed_ && fclose(file_) == 0;
    file_ = nullptr;
    return ok;
}

} // namespace marovel
