#pragma once
// Interim file lookup (search paths under the resource root); the full service replaces this file.
#include <string>
#include <vector>

namespace eng {

class Files {
public:
    static Files& instance();
    void setResourceRoot(const std::string& dir) { root_ = dir; }
    const std::string& getResourceRoot() const { return root_; }
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }
    std::string getWritablePath() const { return writable_; }
    void setWritablePath(const std::string& dir) { writable_ = dir; }

private:
    std::string root_ = "Resources";
    std::vector<std::string> searchPaths_;
    std::string writable_ = "/tmp/";
};

} // namespace eng
