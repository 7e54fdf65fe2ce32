#include "files/Files.h"

#include <sys/stat.h>

namespace eng {
namespace {
bool isRegularFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
} // namespace

Files& Files::instance() {
    static Files files;
    return files;
}

void Files::addSearchPath(const std::string& path, bool front) {
    if (front) {
        searchPaths_.insert(searchPaths_.begin(), path);
    } else {
        searchPaths_.push_back(path);
    }
}

std::string Files::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return {};
    if (name[0] == '/') return isRegularFile(name) ? name : std::string();
    for (const std::string& p : searchPaths_) {
        std::string candidate = root_ + "/" + p + "/" + name;
        if (isRegularFile(candidate)) return candidate;
    }
    std::string candidate = root_ + "/" + name;
    return isRegularFile(candidate) ? candidate : std::string();
}

} // namespace eng
