/*
 * Turns printf-style calls into finished lines and hands each to a replaceable sink, or to stderr
 * when no sink is set, with an optional copy to a file. Both logging entry points wrap their
 * arguments in a va_list and meet in emit(), which formats first and takes the lock afterwards.
 * That one mutex also guards swapping the sink and the file, so neither changes while a line is
 * being written.
 */
#include "base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <unordered_set>

namespace eng {
namespace {

std::mutex& logMutex() {
    static std::mutex m;
    return m;
}
LogSink& currentSink() {
    static LogSink sink;
    return sink;
}
FILE*& logFile() {
    static FILE* f = nullptr;
    return f;
}

void emit(LogLevel level, const char* tag, const char* fmt, va_list args) {
    char stackBuffer[1024];
    va_list copy;
    // The first vsnprintf uses up the list it is given, so it gets a copy and args stays fresh for
    // the second pass on long lines.
    va_copy(copy, args);
    int needed = vsnprintf(stackBuffer, sizeof stackBuffer, fmt, copy);
    va_end(copy);
    // Kept per thread: a line of the usual length allocates nothing after the first (the ad calls of every
    // new level log). The sink is called under a lock it may not take again, so no line is built inside it.
    thread_local std::string line;
    if (line.capacity() < sizeof stackBuffer) line.reserve(sizeof stackBuffer);
    if (needed < 0) {
        line = fmt;
    } else if (static_cast<size_t>(needed) < sizeof stackBuffer) {
        line.assign(stackBuffer, static_cast<size_t>(needed));
    } else {
        // One extra byte holds the terminator vsnprintf writes; the second resize drops it again.
        line.resize(static_cast<size_t>(needed) + 1);
        vsnprintf(line.data(), line.size(), fmt, args);
        line.resize(static_cast<size_t>(needed));
    }
    // HTTP workers log too, so the sink is serialised.
    std::lock_guard<std::mutex> lock(logMutex());
    if (currentSink()) {
        currentSink()(level, tag, line);
    } else {
        fprintf(stderr, "%s%s%s\n", tag ? tag : "", tag ? ": " : "", line.c_str());
    }
    if (FILE* f = logFile()) {
        fprintf(f, "%s\n", line.c_str());
        fflush(f);
    }
    if (line.capacity() > 4 * sizeof stackBuffer) std::string().swap(line); // one huge line is not kept
}

} // namespace

void log(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    emit(LogLevel::Info, nullptr, fmt, args);
    va_end(args);
}

void logTagged(LogLevel level, const char* tag, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    emit(level, tag, fmt, args);
    va_end(args);
}

std::string printable(std::string_view text, size_t maxBytes) {
    static const char kHex[] = "0123456789abcdef";
    const std::string_view shown = text.substr(0, maxBytes);
    std::string out;
    out.reserve(shown.size() + 16);
    for (const char c : shown) {
        // Unsigned, so UTF-8 bytes from 0x80 up don't turn negative and pass for control bytes.
        // Byte 0x1b gives digits 1 and b.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\\': out += "\\\\"; break;
        default:
            if (byte < 0x20 || byte == 0x7f) {
                out += "\\x";
                out += kHex[byte >> 4];
                out += kHex[byte & 0xf];
            } else {
                out += c;
            }
        }
    }
    if (shown.size() < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

bool firstTimeFor(std::string_view key) {
    static std::mutex mutex;
    static std::unordered_set<std::string> seen;
    std::lock_guard<std::mutex> lock(mutex);
    return seen.emplace(key).second;
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(logMutex());
    LogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

bool setLogFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(logMutex());
    // The old file closes before the new one opens, so a failed open leaves file logging off.
    if (logFile()) {
        fclose(logFile());
        logFile() = nullptr;
    }
    if (path.empty()) return true;
    logFile() = fopen(path.c_str(), "a");
    return logFile() != nullptr;
}

LogCapture::LogCapture() {
    // The sink holds this object's address, so nested captures must end in reverse order, or a
    // dead one's sink is put back.
    previous_ = setLogSink([this](LogLevel, const char*, const std::string& line) {
        text_ += line;
        text_ += '\n';
    });
}

LogCapture::~LogCapture() { setLogSink(std::move(previous_)); }

} // namespace eng
