#pragma once
// The picture cache: a file in the writable directory, downloaded again only when the address it came
// from has changed (the store remembers it under the file name), the file is missing, or a caller forces it.
// Main thread only.
#include "Helper/Share/NetWork/VNet/VHttpLib.h"
#include "base/Ref.h"

#include <string>

class FileGetter : public eng::Ref {
public:
    static constexpr unsigned kMaxRunningDownloads = 4;

    static FileGetter* create();
    bool init() { return true; }

    /// The writable directory followed by `name`; empty (logged) for a name that is not a plain file name.
    std::string getFullName(const std::string& name);
    /// Calls back with the name and the full path: at once (inside this call) on a cache hit, else when the
    /// download ends (an empty path on failure). An empty address does nothing; an unsafe name fails at once.
    void downloadImage(const std::string& url, const std::string& name, eng::Ref* target,
                       VHttpFileSelector callback, bool force = false);

    VHttpFileLib& getQueue() { return queue_; }
    /// A plain file name: not empty, no "/" or "\", not "." or "..", no NUL.
    static bool isPlainFileName(const std::string& name);

    FileGetter() : queue_(kMaxRunningDownloads) {}

private:
    VHttpFileLib queue_;
};
