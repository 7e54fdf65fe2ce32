#pragma once
// One printf-style log sink for the whole program; tests swap it to capture lines.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace eng {

enum class LogLevel { Debug, Info, Warn, Error };

/// Receives every finished log line (without trailing newline).
using LogSink = std::function<void(LogLevel level, const char* tag, const std::string& line)>;

/// Writes one line through the current sink. Never throws.
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logTagged(LogLevel level, const char* tag, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

/// The longest piece of outside text (a server's body, a stored value) that one log line quotes.
constexpr size_t kLoggedTextBytes = 256;

/// `text` made safe to quote in a log line: control bytes, DEL and backslash written as escapes (\n, \x1b,
/// \\), so no outside text can start a forged line; cut after `maxBytes` input bytes with its full length
/// told ("... (N bytes)").
std::string printable(std::string_view text, size_t maxBytes = kLoggedTextBytes);

/// True the first time `key` is asked for in this process, false after: a warning that a caller would
/// repeat on every frame or key press is logged once.
bool firstTimeFor(std::string_view key);

/// Replaces the sink; returns the previous one. An empty sink restores the default (stderr).
LogSink setLogSink(LogSink sink);

/// Also appends every line to this file (the runner's --log). Empty path stops it.
bool setLogFile(const std::string& path);

/// Captures log lines while alive (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::string& text() const { return text_; }
    bool contains(const std::string& needle) const { return text_.find(needle) != std::string::npos; }
    void clear() { text_.clear(); }

private:
    std::string text_;
    LogSink previous_;
};

} // namespace eng
