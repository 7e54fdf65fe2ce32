// Fault injection under the store: one flush's k-th write, fsync or rename fails with ENOSPC or EIO, for
// every k that flush makes. Each time flush answers false and logs why; a failure before the new file is
// in place leaves the old contents, one after it (the folder's fsync) leaves the new ones, and in no case
// is the file damaged or a temporary left behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/Log.h"
#include "files/FileOps.h"
#include "storage/KeyValueStore.h"

namespace {

namespace fs = std::filesystem;

enum class Op { Write, Fsync, Rename };
const char* opName(Op op) { return op == Op::Write ? "write" : op == Op::Fsync ? "fsync" : "rename"; }

/// Counts the calls of each kind, fails the chosen one, and notes when the rename has happened.
struct Injector {
    static inline Op failOp = Op::Write;
    static inline int failAt = 0; // 1-based; 0: fail nothing
    static inline int failErrno = EIO;
    static inline int counts[3] = {0, 0, 0};
    static inline bool renamed = false;
    static inline bool failedAfterRename = false;

    static void reset(Op op, int at, int err) {
        failOp = op, failAt = at, failErrno = err;
        counts[0] = counts[1] = counts[2] = 0;
        renamed = failedAfterRename = false;
    }
    static bool fail(Op op) {
        if (++counts[static_cast<int>(op)] != failAt || op != failOp) return false;
        failedAfterRename = renamed;
        errno = failErrno;
        return true;
    }
    // Short writes, so that one flush makes many write calls.
    static ssize_t write(int fd, const void* data, size_t size) {
        return fail(Op::Write) ? -1 : eng::systemFileOps().write(fd, data, size > 64 ? 64 : size);
    }
    static int fsync(int fd) { return fail(Op::Fsync) ? -1 : eng::systemFileOps().fsync(fd); }
    static int rename(const char* from, const char* to) {
        if (fail(Op::Rename)) return -1;
        const int result = eng::systemFileOps().rename(from, to);
        renamed = result == 0;
        return result;
    }
};

class StoreFaults : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("marovel-store-faults-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        store().setFilePath((dir_ / "UserDefault.xml").string());
        const eng::FileOps& real = eng::systemFileOps();
        saved_ = eng::setFileOps({real.open, Injector::write, Injector::fsync, Injector::rename, real.close, real.unlink});
    }
    void TearDown() override {
        eng::setFileOps(saved_);
        store().setFilePath("");
        fs::remove_all(dir_);
    }
    static eng::KeyValueStore& store() { return eng::KeyValueStore::instance(); }

    /// The scores and settings of one generation; large enough for many short writes.
    static void fill(int generation) {
        for (int mode = 0; mode < 20; ++mode) store().setIntegerForKey("best_" + std::to_string(mode), generation * 100 + mode);
        store().setStringForKey("colors", std::string(300, static_cast<char>('a' + generation)));
        store().setBoolForKey("sound", generation % 2 == 1);
    }
    /// Which generation the file holds after a fresh load; -1 when it is not one whole generation.
    static int generationOnDisk() {
        store().reloadForTesting();
        const int generation = store().getIntegerForKey("best_0", -100) / 100;
        for (int mode = 0; mode < 20; ++mode) {
            if (store().getIntegerForKey("best_" + std::to_string(mode)) != generation * 100 + mode) return -1;
        }
        if (store().getStringForKey("colors") != std::string(300, static_cast<char>('a' + generation))) return -1;
        return generation;
    }
    size_t filesInFolder() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }

    fs::path dir_;
    eng::FileOps saved_{};
};

TEST_F(StoreFaults, EveryFailedWriteFsyncOrRenameOfAFlushKeepsAWholeFileAndIsLogged) {
    fill(1);
    Injector::reset(Op::Write, 0, 0);
    ASSERT_TRUE(store().flush());
    const int perFlush[3] = {Injector::counts[0], Injector::counts[1], Injector::counts[2]};
    ASSERT_GT(perFlush[0], 10) << "the flush should need many short writes";
    ASSERT_EQ(perFlush[1], 2) << "the file and its folder";
    ASSERT_EQ(perFlush[2], 1);

    int cases = 0;
    for (Op op : {Op::Write, Op::Fsync, Op::Rename}) {
        for (int err : {ENOSPC, EIO}) {
            for (int k = 1; k <= perFlush[static_cast<int>(op)]; ++k) {
                SCOPED_TRACE(std::string(opName(op)) + " #" + std::to_string(k) + " fails with " + std::strerror(err));
                ASSERT_EQ(generationOnDisk(), 1);
                fill(2);
                Injector::reset(op, k, err);
                eng::LogCapture log;
                EXPECT_FALSE(store().flush());
                EXPECT_TRUE(log.contains(std::strerror(err))) << log.text();
                // Only the folder's fsync comes after the rename: then the new file is already in place.
                const int expected = Injector::failedAfterRename ? 2 : 1;
                Injector::reset(op, 0, 0);
                EXPECT_EQ(generationOnDisk(), expected);
                EXPECT_EQ(filesInFolder(), 1u) << "a temporary was left behind";
                fill(1);
                ASSERT_TRUE(store().flush());
                ++cases;
            }
        }
    }
    EXPECT_EQ(cases, 2 * (perFlush[0] + perFlush[1] + perFlush[2]));
}

/// Notes every call of a flush in order, with the path behind each descriptor, so the test can tell what
/// was synced when.
struct Recorder {
    struct Call {
        std::string op;   // open, write, fsync, close, rename
        std::string path; // the file or folder the call concerned (rename: its target)
        int flags = 0;    // open's flags
    };
    static inline std::vector<Call> calls;
    static inline std::map<int, std::string> paths;

    static int open(const char* path, int flags, mode_t mode) {
        const int fd = eng::systemFileOps().open(path, flags, mode);
        if (fd >= 0) paths[fd] = path;
        calls.push_back({"open", path, flags});
        return fd;
    }
    static ssize_t write(int fd, const void* data, size_t size) {
        calls.push_back({"write", paths[fd]});
        return eng::systemFileOps().write(fd, data, size);
    }
    static int fsync(int fd) {
        calls.push_back({"fsync", paths[fd]});
        return eng::systemFileOps().fsync(fd);
    }
    static int close(int fd) {
        calls.push_back({"close", paths[fd]});
        paths.erase(fd);
        return eng::systemFileOps().close(fd);
    }
    static int rename(const char* from, const char* to) {
        calls.push_back({"rename", to});
        renamedFrom = from;
        return eng::systemFileOps().rename(from, to);
    }
    static inline std::string renamedFrom;

    /// Index of the first call `op` on `path` at or after `from`; calls.size() when there is none.
    static size_t find(const std::string& op, const std::string& path, size_t from = 0) {
        for (size_t i = from; i < calls.size(); ++i) {
            if (calls[i].op == op && calls[i].path == path) return i;
        }
        return calls.size();
    }
    static size_t findLast(const std::string& op, const std::string& path) {
        for (size_t i = calls.size(); i-- > 0;) {
            if (calls[i].op == op && calls[i].path == path) return i;
        }
        return calls.size();
    }
};

TEST_F(StoreFaults, AFlushSyncsTheTemporaryFileBeforeTheRenameAndTheFolderAfterIt) {
    const eng::FileOps& real = eng::systemFileOps();
    eng::setFileOps({Recorder::open, Recorder::write, Recorder::fsync, Recorder::rename, Recorder::close, real.unlink});
    fill(3);
    Recorder::calls.clear();
    ASSERT_TRUE(store().flush());
    eng::setFileOps(saved_);

    const std::string file = (dir_ / "UserDefault.xml").string();
    const std::string temporary = Recorder::renamedFrom;
    const size_t none = Recorder::calls.size();
    ASSERT_EQ(Recorder::find("rename", file), Recorder::findLast("rename", file)) << "one rename";
    const size_t rename = Recorder::find("rename", file);
    ASSERT_NE(rename, none) << "the new file is moved into place";
    EXPECT_NE(temporary, file);
    EXPECT_EQ(fs::path(temporary).parent_path(), dir_) << "renamed within one folder";

    // The temporary file: written, synced after its last write, closed, and only then renamed.
    const size_t lastWrite = Recorder::findLast("write", temporary);
    const size_t fileSync = Recorder::find("fsync", temporary, lastWrite);
    const size_t fileClose = Recorder::find("close", temporary, lastWrite);
    ASSERT_NE(lastWrite, none);
    ASSERT_NE(fileSync, none) << "the temporary file is never synced after its last write";
    EXPECT_LT(fileSync, fileClose);
    EXPECT_LT(fileClose, rename);

    // The folder: opened as a folder, synced after the rename, so the new name is durable too.
    const size_t folderOpen = Recorder::find("open", dir_.string(), rename);
    ASSERT_NE(folderOpen, none) << "the folder is not opened after the rename";
    EXPECT_NE(Recorder::calls[folderOpen].flags & O_DIRECTORY, 0);
    const size_t folderSync = Recorder::find("fsync", dir_.string(), folderOpen);
    ASSERT_NE(folderSync, none) << "the folder is never synced after the rename";
    EXPECT_LT(folderSync, Recorder::find("close", dir_.string(), folderOpen));
    EXPECT_EQ(generationOnDisk(), 3);
}

} // namespace
