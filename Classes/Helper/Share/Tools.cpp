#include "Helper/Share/Tools.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "base/Log.h"

// Colours -----------------------------------------------------------------------------------------------------

int Tools::convertColorToInt(unsigned char red, unsigned char green, unsigned char blue) {
    return red * 65536 + green * 256 + blue;
}

eng::Color3B Tools::convertColorFromInt(int rgb) {
    return {static_cast<uint8_t>((rgb >> 16) & 0xFF), static_cast<uint8_t>((rgb >> 8) & 0xFF),
            static_cast<uint8_t>(rgb & 0xFF)};
}

// Strings -----------------------------------------------------------------------------------------------------

std::string& Tools::replace_string(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return text; // an empty pattern matches everywhere and would never end
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

void Tools::splitString(const std::string& text, const std::string& separator, std::vector<std::string>& pieces) {
    if (text.empty()) return;
    if (separator.empty()) {
        pieces.push_back(text);
        return;
    }
    size_t start = 0;
    while (start < text.size()) {
        const size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            pieces.push_back(text.substr(start));
            return;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

std::vector<std::string> Tools::splitString(const std::string& text, const std::string& separator) {
    std::vector<std::string> pieces;
    splitString(text, separator, pieces);
    return pieces;
}

std::string Tools::urlEncode(const std::string& text) {
    if (text.size() > static_cast<size_t>(INT_MAX)) {
        eng::log("Tools::urlEncode() - text too long");
        return {};
    }
    // The handle argument has been ignored by libcurl's escaping since 7.82.
    char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    if (!escaped) {
        eng::log("Tools::urlEncode() - escaping failed");
        return {};
    }
    std::string result(escaped);
    curl_free(escaped);
    return result;
}

std::string Tools::make_key(const char* first, const char* second) {
    char buffer[256];
    snprintf(buffer, sizeof buffer, "%s_%s", first ? first : "", second ? second : "");
    return buffer;
}

std::string Tools::getCategoryFileName(const char* first, const char* second) {
    return std::string(first ? first : "") + (second ? second : "");
}

std::string Tools::trimString(const char* text, int limit) {
    if (!text || limit <= 0) return {};
    return std::string(text, strnlen(text, static_cast<size_t>(limit)));
}

// Files -------------------------------------------------------------------------------------------------------

bool Tools::saveToFile(const char* data, int size, const char* path) {
    if (!path) return false;
    bool ok = false;
    if (size >= 0 && (data || size == 0)) {
        if (FILE* file = fopen(path, "wb")) {
            ok = fwrite(data, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
            ok = (fclose(file) == 0) && ok;
        }
    }
    if (!ok) {
        remove(path);
        eng::log("save file(%s) error. and remove file", path);
    }
    return ok;
}

bool Tools::removeFile(const char* path) { return path && remove(path) == 0; }

bool Tools::createDirectory(const char* path) {
    if (!path || !*path) return false;
    // The process umask stays in force: clearing it would also open up files that other threads create
    // meanwhile, and a world-writable folder lets anyone plant files in it.
    if (mkdir(path, 0777) == 0) return true;
    struct stat st;
    return errno == EEXIST && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Archives ----------------------------------------------------------------------------------------------------

namespace {

constexpr size_t kMaxNameBytes = 512;
constexpr size_t kChunkBytes = 8192;

struct ZipEntry {
    std::string name;     // as stored, for messages
    std::string relative; // normalised path below the target directory
    bool isDirectory = false;
    bool skipped = false; // unsafe: left out
};

// What the zip reader decodes: stored and deflated data. Anything else would be copied still compressed.
constexpr unsigned long kStored = 0;
constexpr unsigned long kDeflated = 8;

/// The reason a name could land outside the target, or null when it is safe; fills the normalised path.
const char* checkEntryName(const std::string& name, std::string& relative) {
    if (name.empty()) return "empty name";
    if (name.find('\\') != std::string::npos) return "backslash in name";
    if (name[0] == '/') return "absolute name";
    if (name.size() >= 2 && name[1] == ':' && isalpha(static_cast<unsigned char>(name[0])))
        return "drive letter";
    relative.clear();
    for (const std::string& part : Tools::splitString(name, "/")) {
        if (part.empty() || part == ".") continue;
        if (part == "..") return "parent component";
        if (!relative.empty()) relative += '/';
        relative += part;
    }
    if (relative.empty() && name.back() != '/') return "empty name";
    return nullptr;
}

/// Reads the current entry's description; false (logged) when the reader fails.
bool readEntryInfo(unzFile zip, unz_file_info64& info, std::string& name) {
    char buffer[kMaxNameBytes + 1];
    if (unzGetCurrentFileInfo64(zip, &info, buffer, sizeof buffer, nullptr, 0, nullptr, 0) != UNZ_OK) {
        eng::log("can not read file info");
        return false;
    }
    name.assign(buffer, strnlen(buffer, sizeof buffer - 1));
    return true;
}

/// The reason an entry could land outside the target (it is then skipped), or null when it is safe.
const char* unsafeEntry(const unz_file_info64& info, ZipEntry& entry) {
    if (info.size_filename > kMaxNameBytes) return "name too long";
    if (entry.name.size() != info.size_filename) return "zero byte in name";
    if (const char* reason = checkEntryName(entry.name, entry.relative)) return reason;
    if (((info.external_fa >> 16) & S_IFMT) == S_IFLNK) return "symbolic link";
    return nullptr;
}

/// Adds the folders that unpacking `entry` creates (each part of its path but a file's own name) to
/// `folders`; false once they are more than `room`. Deep names make many folders from few entries.
bool countFolders(const ZipEntry& entry, std::set<std::string>& folders, uint64_t room) {
    const size_t end = entry.isDirectory ? entry.relative.size() : entry.relative.rfind('/');
    if (end == std::string::npos || end == 0) return folders.size() <= room;
    for (size_t slash = entry.relative.find('/'); ; slash = entry.relative.find('/', slash + 1)) {
        folders.insert(entry.relative.substr(0, std::min(slash, end)));
        if (folders.size() > room) return false;
        if (slash == std::string::npos || slash >= end) return true;
    }
}

/// Walks the central directory once. Unsafe entries are marked skipped (logged); an archive beyond the
/// limits or with data the reader cannot decode is refused whole, before anything is written.
bool scanEntries(unzFile zip, uint64_t count, const char* archive, const Tools::UnzipLimits& limits,
                 std::vector<ZipEntry>& entries) {
    auto refuse = [&](const std::string& name, const char* why) {
        eng::log("Tools::uncompress() - refused %s: entry \"%s\" (%s)", archive, eng::printable(name).c_str(), why);
        return false;
    };
    if (count > limits.maxEntries) {
        eng::log("Tools::uncompress() - refused %s: %llu entries (too many entries)", archive,
                 static_cast<unsigned long long>(count));
        return false;
    }
    uint64_t total = 0;
    uint64_t files = 0;
    std::set<std::string> folders;
    for (uint64_t i = 0; i < count; ++i) {
        unz_file_info64 info;
        ZipEntry entry;
        if (!readEntryInfo(zip, info, entry.name)) return false;
        if (const char* reason = unsafeEntry(info, entry)) {
            eng::log("Tools::uncompress() - skipped entry \"%s\" of %s (%s)", eng::printable(entry.name).c_str(), archive,
                     reason);
            entry.skipped = true;
        } else {
            if (info.compression_method != kStored && info.compression_method != kDeflated) {
                return refuse(entry.name, ("unsupported compression method " +
                                           std::to_string(info.compression_method)).c_str());
            }
            if (info.uncompressed_size > limits.maxEntryBytes) return refuse(entry.name, "entry too large");
            total += info.uncompressed_size;
            if (total > limits.maxTotalBytes) return refuse(entry.name, "archive too large");
            entry.isDirectory = entry.name.back() == '/';
            files += entry.isDirectory ? 0 : 1;
            if (!countFolders(entry, folders, limits.maxEntries - std::min(files, limits.maxEntries))) {
                return refuse(entry.name, "too many folders");
            }
        }
        entries.push_back(std::move(entry));
        if (i + 1 < count && unzGoToNextFile(zip) != UNZ_OK) {
            eng::log("can not read next file");
            return false;
        }
    }
    return true;
}

/// Creates `relative`'s folders below `root` (all, or all but the last part), refusing any that exists as
/// a symbolic link, which could lead outside; false (logged) on failure.
bool makeFolders(const std::string& root, const std::string& relative, bool includeLast) {
    std::vector<std::string> parts = Tools::splitString(relative, "/");
    if (!includeLast && !parts.empty()) parts.pop_back();
    std::string path = root;
    for (const std::string& part : parts) {
        path += '/';
        path += part;
        struct stat st;
        if (!Tools::createDirectory(path.c_str()) || lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            eng::log("can not create directory %s", eng::printable(path).c_str());
            return false;
        }
    }
    return true;
}

/// Writes all of `data` to `fd`.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

/// Copies the current (opened) entry into `fd`, keeping within the limits; false when logged as failed.
bool copyEntry(unzFile zip, int fd, const ZipEntry& entry, const std::string& target, const char* archive,
               const Tools::UnzipLimits& limits, uint64_t& total) {
    char buffer[kChunkBytes];
    uint64_t written = 0;
    while (true) {
        const int n = unzReadCurrentFile(zip, buffer, sizeof buffer);
        if (n < 0) {
            eng::log("can not read zip file %s, error code is %d", eng::printable(entry.name).c_str(), n);
            return false;
        }
        if (n == 0) return true;
        written += static_cast<uint64_t>(n);
        total += static_cast<uint64_t>(n);
        // The declared sizes were checked already; this catches an entry whose data says otherwise.
        if (written > limits.maxEntryBytes || total > limits.maxTotalBytes) {
            eng::log("Tools::uncompress() - refused %s: entry \"%s\" (entry too large)", archive,
                     eng::printable(entry.name).c_str());
            return false;
        }
        if (!writeAll(fd, buffer, static_cast<size_t>(n))) {
            eng::log("can not write destination file %s", eng::printable(target).c_str());
            return false;
        }
    }
}

/// Unpacks the current entry (a file) below `root`; removes any partial output on failure.
bool extractFile(unzFile zip, const ZipEntry& entry, const std::string& root, const char* archive,
                 const Tools::UnzipLimits& limits, uint64_t& total) {
    if (!makeFolders(root, entry.relative, false)) return false;
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        eng::log("can not open file %s", eng::printable(entry.name).c_str());
        return false;
    }
    const std::string target = root + '/' + entry.relative;
    // O_NOFOLLOW: a link already sitting at the target must not redirect the write.
    const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        eng::log("can not open destination file %s", eng::printable(target).c_str());
        unzCloseCurrentFile(zip);
        return false;
    }
    bool ok = copyEntry(zip, fd, entry, target, archive, limits, total);
    const int closed = unzCloseCurrentFile(zip); // reports a checksum mismatch
    if (ok && closed != UNZ_OK) {
        eng::log("can not read zip file %s, error code is %d", eng::printable(entry.name).c_str(), closed);
        ok = false;
    }
    ok = (close(fd) == 0) && ok;
    if (!ok) unlink(target.c_str());
    return ok;
}

/// Unpacks the current entry, a folder or a file; false when logged as failed.
bool extractEntry(unzFile zip, const ZipEntry& entry, const std::string& root, const char* archive,
                  const Tools::UnzipLimits& limits, uint64_t& total) {
    if (entry.isDirectory) return makeFolders(root, entry.relative, true);
    return extractFile(zip, entry, root, archive, limits, total);
}

bool extractEntries(unzFile zip, const std::vector<ZipEntry>& entries, const std::string& root,
                    const char* archive, const Tools::UnzipLimits& limits) {
    if (unzGoToFirstFile(zip) != UNZ_OK) {
        eng::log("can not read file info");
        return false;
    }
    uint64_t total = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const ZipEntry& entry = entries[i];
        if (!entry.skipped && !extractEntry(zip, entry, root, archive, limits, total)) return false;
        if (i + 1 < entries.size() && unzGoToNextFile(zip) != UNZ_OK) {
            eng::log("can not read next file");
            return false;
        }
    }
    return true;
}

/// The target directory without trailing separators, created when missing; "" (logged) when that fails.
std::string prepareRoot(const char* directory) {
    std::string root = directory;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    std::error_code error;
    std::filesystem::create_directories(root, error);
    if (error || !std::filesystem::is_directory(root, error)) {
        eng::log("can not create directory %s", eng::printable(root).c_str());
        return {};
    }
    return root;
}

} // namespace

bool Tools::uncompress(const char* archive, const char* directory, const UnzipLimits& limits) {
    if (!archive || !directory || !*directory) {
        eng::log("Tools::uncompress() - missing archive or directory");
        return false;
    }
    unzFile zip = unzOpen64(archive);
    if (!zip) {
        eng::log("can not open downloaded zip file %s", archive);
        return false;
    }
    unz_global_info64 global;
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) {
        eng::log("can not read file global info of %s", archive);
        unzClose(zip);
        return false;
    }
    std::vector<ZipEntry> entries;
    bool ok = scanEntries(zip, global.number_entry, archive, limits, entries);
    std::string root;
    if (ok) {
        root = prepareRoot(directory);
        ok = !root.empty();
    }
    if (ok) {
        eng::log("start uncompressing");
        ok = extractEntries(zip, entries, root, archive, limits);
        if (ok) eng::log("end uncompressing");
    }
    unzClose(zip);
    return ok;
}

bool Tools::uncompress(const char* archive, const char* directory) {
    return uncompress(archive, directory, UnzipLimits{});
}
