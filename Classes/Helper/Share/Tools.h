#pragma once
// Small shared helpers for strings, files, colours and zip archives.
#include <cstdint>
#include <string>
#include <vector>

#include "math/Geometry.h"

class Tools {
public:
    /// Bounds that stop an archive from filling the disk.
    struct UnzipLimits {
        uint64_t maxEntryBytes = 64ull << 20;  ///< largest unpacked entry
        uint64_t maxTotalBytes = 512ull << 20; ///< all entries together
        uint64_t maxEntries = 10000;           ///< entries, folders included (each costs a file or folder)
    };

    /// Packs an RGB colour as red * 65536 + green * 256 + blue.
    static int convertColorToInt(unsigned char red, unsigned char green, unsigned char blue);
    /// 0xRRGGBB to an RGB colour.
    static eng::Color3B convertColorFromInt(int rgb);

    /// Replaces every `from` in `text` by `to`, never rescanning an inserted `to`; answers `text`.
    static std::string& replace_string(std::string& text, const std::string& from, const std::string& to);
    /// Appends the pieces of `text` between `separator`s to `pieces`; empty pieces are kept except a last
    /// one after a trailing separator; an empty text appends nothing.
    static void splitString(const std::string& text, const std::string& separator,
                            std::vector<std::string>& pieces);
    /// The same, answering the pieces.
    static std::vector<std::string> splitString(const std::string& text, const std::string& separator);
    /// Percent-escapes every byte except letters, digits and "-._~" (libcurl's escaping).
    static std::string urlEncode(const std::string& text);
    /// "first_second", cut to 255 characters; a null text counts as empty.
    static std::string make_key(const char* first, const char* second);
    /// The two texts joined; a null text counts as empty.
    static std::string getCategoryFileName(const char* first, const char* second);
    /// The first `limit` characters of `text` (all of it when shorter); null gives "".
    static std::string trimString(const char* text, int limit);

    /// Writes `size` bytes to `path`, replacing it; on failure removes the path, logs and answers false.
    static bool saveToFile(const char* data, int size, const char* path);
    /// Removes a file; answers whether that worked.
    static bool removeFile(const char* path);
    /// Creates one directory (permissions 0777 under the process umask); true when created or already there.
    static bool createDirectory(const char* path);
    /// Unpacks the zip archive at `archive` into `directory`. An entry that would land outside `directory`
    /// (absolute, "..", backslash, drive letter, symbolic link, a damaged name) is skipped with a log line
    /// and the rest is unpacked. An archive beyond `limits`, or holding an entry in a compression method
    /// this reader cannot decode, is refused before anything is written. Answers false (logged) on a
    /// refusal or error, true when every safe entry was unpacked.
    static bool uncompress(const char* archive, const char* directory, const UnzipLimits& limits);
    /// The same with the default limits (64 MiB per entry, 512 MiB and 10,000 entries in all).
    static bool uncompress(const char* archive, const char* directory);
};
