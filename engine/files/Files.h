#pragma once
// Finding and reading the game's files: search paths under a resource root, and the writable directory.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "files/Value.h"

namespace eng {

class Files {
public:
    static Files& instance();

    /// The folder that search paths are relative to (the runner's --resources). Purges the lookup cache.
    void setResourceRoot(const std::string& dir);
    const std::string& getResourceRoot() const { return resourceRoot_; }

    /// Adds a search path (relative to the root, or absolute) at the end, or at the front.
    void addSearchPath(const std::string& path, bool front = false);
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    /// root/p/name for each search path p in order, then root/name; an absolute name as it is.
    /// "" when no regular file is found. Found paths are cached until the paths change or a purge.
    std::string fullPathForFilename(const std::string& name);
    /// The full path an earlier fullPathForFilename() found for the relative `name`, or null: a lookup
    /// that builds no string. Valid until the next lookup or search-path change.
    const std::string* cachedFullPath(const std::string& name) const;
    void purgeCachedEntries() { cache_.clear(); }

    /// True when the name resolves to a regular file.
    bool isFileExist(const std::string& name);
    /// The whole file; "" (and one log line) when it is missing or unreadable.
    std::string getStringFromFile(const std::string& name);
    /// The whole file; empty (and one log line) when it is missing or unreadable.
    std::vector<uint8_t> getDataFromFile(const std::string& name);
    /// A plist whose root is a dict / an array; empty (and one log line) otherwise.
    ValueMap getValueMapFromFile(const std::string& name);
    ValueVector getValueVectorFromFile(const std::string& name);
    /// Writes a dictionary as an XML plist, atomically, to this path (not searched).
    bool writeValueMapToFile(const ValueMap& map, const std::string& path);

    /// The directory for saved data, with a trailing '/', created on demand. Default:
    /// $XDG_DATA_HOME/marovel/ or $HOME/.local/share/marovel/.
    std::string getWritablePath();
    /// Overrides the writable directory (the runner's --data-dir).
    void setWritablePath(const std::string& dir);

    /// Replaces the file at `path` with `bytes` so that a crash at any moment leaves the old or the new
    /// contents: writes path.tmp-<pid>, syncs it, renames it over the target, syncs the directory.
    /// On failure logs one line with the reason and returns false; the old file stays unless the failure
    /// came after the rename (the directory sync), when the new contents are already in place.
    bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);
    bool writeFileAtomically(const std::string& path, const std::string& text);

    /// Back to the start: the Resources folder beside the program, no search path, the default writable
    /// directory, an empty lookup cache.
    void resetToDefaults();

private:
    Files();
    /// Reads the resolved file; false with a log line naming `caller` when it cannot.
    bool readResolved(const std::string& name, const char* caller, std::string& out);

    std::string resourceRoot_;
    std::vector<std::string> searchPaths_;
    std::unordered_map<std::string, std::string> cache_;
    std::string writablePath_;
};

} // namespace eng
