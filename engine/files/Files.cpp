/*
 * Resolves file names against an ordered list of folders, reads whole files as text, bytes or
 * parsed plists, and replaces files atomically. The read calls share one path: the name is
 * resolved through the search paths and the lookup cache, the file is read in blocks, and plist
 * text is then parsed and its root type checked. Changing the root or the search paths empties the
 * cache, since an earlier hit may no longer be the first match. Writes skip the search and go
 * through the replaceable call table, while reads use the system calls directly.
 */
#include "files/Files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "base/Log.h"
#include "files/FileOps.h"
#include "files/Plist.h"

namespace eng {
namespace {

// stat() follows symbolic links, so a link to a file counts; a folder of the same name does not,
// and the search moves on.
bool isRegularFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// An empty path stays empty: a slash added to it would turn it into the file system root.
std::string withTrailingSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return withTrailingSlash(dir) + name;
}

std::string executableDir() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // Without a readable link the current directory stands in, so the default resource root
    // becomes "./../Resources".
    return error ? std::string(".") : exe.parent_path().string();
}

std::string homeDir() {
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset and falls through to the user database.
    if (home && *home) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/tmp";
}

std::string defaultWritablePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are invalid in XDG and would depend on the current directory.
    std::string base = (xdg && xdg[0] == '/') ? std::string(xdg) : homeDir() + "/.local/share";
    return withTrailingSlash(base) + "marovel/";
}

void ensureDirectory(const std::string& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) log("Files::getWritablePath() - cannot create %s: %s", dir.c_str(), error.message().c_str());
}

// "/a/b.txt" gives "/a", "/b.txt" gives "/", and a bare "b.txt" gives "." because it lies in the
// current directory.
std::string parentDirectory(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

/// Writes all bytes, resuming after short writes and interruptions.
bool writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t written = fileOps().write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // After a short write only the rest is sent: with 100 bytes and 60 written, the next call
        // gets the last 40.
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

/// Makes the rename durable; some file systems refuse fsync on directories, which is no failure.
bool syncDirectory(const std::string& dir) {
    int fd = fileOps().open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return false;
    bool ok = fileOps().fsync(fd) == 0 || errno == EINVAL;
    // close() may overwrite errno, which the caller reports.
    int savedErrno = errno;
    fileOps().close(fd);
    errno = savedErrno;
    return ok;
}

} // namespace

Files& Files::instance() {
    static Files files;
    return files;
}

Files::Files() { resetToDefaults(); }

void Files::resetToDefaults() {
    resourceRoot_ = executableDir() + "/../Resources";
    searchPaths_.clear();
    // Empty means not chosen yet: the next getWritablePath() works out the default from the
    // environment.
    writablePath_.clear();
    purgeCachedEntries();
}

void Files::setResourceRoot(const std::string& dir) {
    resourceRoot_ = dir;
    purgeCachedEntries();
}

void Files::addSearchPath(const std::string& path, bool front) {
    if (front) {
        searchPaths_.insert(searchPaths_.begin(), path);
    } else {
        searchPaths_.push_back(path);
    }
    purgeCachedEntries();
}

void Files::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_ = paths;
    purgeCachedEntries();
}

std::string Files::fullPathForFilename(const std::string& name) {
    if (name.empty()) return std::string();
    // Absolute names bypass both the search paths and the cache, so cachedFullPath() gives null
    // for them.
    if (name.front() == '/') return isRegularFile(name) ? name : std::string();
    // A hit is returned without looking at the disk again, so a file deleted since still resolves
    // until a purge.
    if (auto cached = cache_.find(name); cached != cache_.end()) return cached->second;
    for (const std::string& path : searchPaths_) {
        // With root "/game" and search path "hd", "a.png" is tried as "/game/hd/a.png"; an empty
        // search path means the root itself.
        std::string dir = (!path.empty() && path.front() == '/') ? path : joinPath(resourceRoot_, path);
        std::string candidate = joinPath(dir, name);
        if (isRegularFile(candidate)) return cache_[name] = candidate;
    }
    std::string candidate = joinPath(resourceRoot_, name);
    // Misses are not cached: the file may be created later.
    if (isRegularFile(candidate)) return cache_[name] = candidate;
    return std::string();
}

const std::string* Files::cachedFullPath(const std::string& name) const {
    auto cached = cache_.find(name);
    return cached == cache_.end() ? nullptr : &cached->second;
}

bool Files::isFileExist(const std::string& name) { return !fullPathForFilename(name).empty(); }

bool Files::readResolved(const std::string& name, const char* caller, std::string& out) {
    std::string path = fullPathForFilename(name);
    if (path.empty()) {
        log("Files::%s() - file not found: %s", caller, name.c_str());
        return false;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        log("Files::%s() - cannot open %s: %s", caller, path.c_str(), std::strerror(errno));
        return false;
    }
    out.clear();
    char buffer[16384];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            log("Files::%s() - cannot read %s: %s", caller, path.c_str(), std::strerror(errno));
            ::close(fd);
            // A partial read is dropped, so callers that ignore the result still get an empty
            // string.
            out.clear();
            return false;
        }
        if (got == 0) break;
        out.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return true;
}

std::string Files::getStringFromFile(const std::string& name) {
    std::string text;
    readResolved(name, "getStringFromFile", text);
    return text;
}

std::vector<uint8_t> Files::getDataFromFile(const std::string& name) {
    std::string bytes;
    if (!readResolved(name, "getDataFromFile", bytes)) return {};
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

ValueMap Files::getValueMapFromFile(const std::string& name) {
    std::string text;
    if (!readResolved(name, "getValueMapFromFile", text)) return {};
    Value value = plistFromString(text);
    // Malformed text parses to an empty map, so it passes this check and comes back as an empty
    // dictionary.
    if (value.type() != Value::Type::Map) {
        log("Files::getValueMapFromFile() - %s does not hold a dictionary", name.c_str());
        return {};
    }
    return value.asValueMap();
}

ValueVector Files::getValueVectorFromFile(const std::string& name) {
    std::string text;
    if (!readResolved(name, "getValueVectorFromFile", text)) return {};
    Value value = plistFromString(text);
    if (value.type() != Value::Type::Vector) {
        log("Files::getValueVectorFromFile() - %s does not hold an array", name.c_str());
        return {};
    }
    return value.asValueVector();
}

bool Files::writeValueMapToFile(const ValueMap& map, const std::string& path) {
    return writeFileAtomically(path, plistToString(map));
}

std::string Files::getWritablePath() {
    if (writablePath_.empty()) writablePath_ = defaultWritablePath();
    // Runs on every call, so a folder removed in the meantime is made again; a failure is only
    // logged and the path is still returned.
    ensureDirectory(writablePath_);
    return writablePath_;
}

// An empty `dir` stays empty and so brings back the default directory.
void Files::setWritablePath(const std::string& dir) { writablePath_ = withTrailingSlash(dir); }

bool Files::writeFileAtomically(const std::string& path, const std::string& text) {
    return writeFileAtomically(path, std::vector<uint8_t>(text.begin(), text.end()));
}

bool Files::writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
    const FileOps& ops = fileOps();
    // The temporary sits beside the target because rename() cannot cross file systems; the process
    // id keeps two running programs from sharing one.
    std::string temporary = path + ".tmp-" + std::to_string(::getpid());
    auto fail = [&](const char* step, bool removeTemporary) {
        // Taken first, since unlink() and the logging may change errno before the reason is
        // printed.
        int savedErrno = errno;
        if (removeTemporary) ops.unlink(temporary.c_str());
        log("Files::writeFileAtomically() - %s failed for %s: %s", step, path.c_str(), std::strerror(savedErrno));
        return false;
    };
    int fd = ops.open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("open", false);
    if (!writeAll(fd, bytes.data(), bytes.size())) {
        int savedErrno = errno;
        ops.close(fd);
        errno = savedErrno;
        return fail("write", true);
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on
    // incomplete contents.
    if (ops.fsync(fd) != 0) {
        int savedErrno = errno;
        ops.close(fd);
        errno = savedErrno;
        return fail("fsync", true);
    }
    // A failing close can report a deferred write error, so it counts.
    if (ops.close(fd) != 0) return fail("close", true);
    if (ops.rename(temporary.c_str(), path.c_str()) != 0) return fail("rename", true);
    // The temporary name is gone after the rename, so there is nothing to unlink here.
    if (!syncDirectory(parentDirectory(path))) return fail("directory sync", false);
    return true;
}

} // namespace eng
