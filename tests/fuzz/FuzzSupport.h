#pragma once
// Shared by the fuzz targets: silence the log (a line per bad input would dominate the run) and give each
// process one private scratch folder.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/Log.h"

namespace fuzz {

/// Drops every log line for the life of the process.
inline void quietLog() {
    static const bool done = [] {
        eng::setLogSink([](eng::LogLevel, const char*, const std::string&) {});
        return true;
    }();
    (void)done;
}

/// A folder of this process's own below the system temp folder, created once and removed at exit.
inline const std::filesystem::path& scratch() {
    static const std::filesystem::path path = [] {
        std::filesystem::path p =
            std::filesystem::temp_directory_path() / ("marovel-fuzz-" + std::to_string(::getpid()));
        std::filesystem::remove_all(p);
        std::filesystem::create_directories(p);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratch(), ignored);
        });
        return p;
    }();
    return path;
}

inline std::string text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

} // namespace fuzz
