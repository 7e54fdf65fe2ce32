/*
 * Each object owns one directory below the system temp folder: the constructor picks a path from
 * the test's name and the process id, clears it and creates it, and the destructor deletes the
 * whole tree. Files are put in with write(), or under a path from file(), and read back with
 * read().
 */
#pragma once
// A fresh directory per test, removed afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace testutil {

class TempDir {
public:
    TempDir() {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps test processes running side by side apart; outside a running test
        // the name falls back to "test".
        std::string name = std::string(info ? info->name() : "test") + "-" + std::to_string(::getpid());
        for (char& c : name) {
            // Parameterised tests have slashes in their names, which would otherwise turn into
            // nested folders.
            if (c == '/') c = '_';
        }
        path_ = std::filesystem::temp_directory_path() / ("marovel-" + name);
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // The overload taking an error code reports failure without throwing, as a destructor must
        // not throw.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string path() const { return path_.string(); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    /// Writes a file below the directory, creating folders on the way; returns its path.
    std::string write(const std::string& name, const std::string& content) const {
        std::filesystem::path target = path_ / name;
        std::filesystem::create_directories(target.parent_path());
        // The temporary stream closes at the end of this statement, so the content is on file
        // before the path is returned.
        std::ofstream(target, std::ios::binary) << content;
        return target.string();
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path path_;
};

} // namespace testutil
