/*
 * Checks how files are found, cached, read and written. Lookup and reading run against a scratch
 * directory, and the atomic writes run with system calls that fail on demand. Files and the table
 * of file operations are shared by the whole process, so the two fixtures save what they replace
 * and put it back. The fault tests first count the calls of one operation in a clean write, then
 * repeat the write once for each call, failing that one, and check the file, the log and the
 * leftovers each time.
 */
#include <gtest/gtest.h>
#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "TempDir.h"
#include "base/Log.h"
#include "files/FileOps.h"
#include "files/Files.h"

namespace {

using eng::Files;

/// Points Files at a scratch resource root and restores the previous setup afterwards.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedRoot_ = files().getResourceRoot();
        savedPaths_ = files().getSearchPaths();
        files().setResourceRoot(dir_.path());
        // With no search paths left, a name is looked up in the scratch root alone until a test
        // adds some.
        files().setSearchPaths({});
    }
    void TearDown() override {
        files().setResourceRoot(savedRoot_);
        files().setSearchPaths(savedPaths_);
    }
    static Files& files() { return Files::instance(); }

    testutil::TempDir dir_;
    std::string savedRoot_;
    std::vector<std::string> savedPaths_;
};

TEST_F(FilesTest, SearchPathsAreTriedInOrderBeforeTheRoot) {
    dir_.write("a.txt", "root");
    dir_.write("res/a.txt", "res");
    dir_.write("res/textures/a.txt", "textures");
    dir_.write("res/b.txt", "b");
    // a.txt exists in all three places, so the first path wins; b.txt is missing from the first
    // and falls through to the second.
    files().setSearchPaths({"res/textures", "res"});
    EXPECT_EQ(files().fullPathForFilename("a.txt"), dir_.file("res/textures/a.txt"));
    EXPECT_EQ(files().fullPathForFilename("b.txt"), dir_.file("res/b.txt"));
    // The flag puts the path in front: res was already listed second, and now comes before
    // res/textures.
    files().addSearchPath("res", true);
    EXPECT_EQ(files().getStringFromFile("a.txt"), "res");
    // Nothing lies under share, so the lookup ends at the root's copy.
    files().setSearchPaths({"share"});
    EXPECT_EQ(files().getStringFromFile("a.txt"), "root");
    EXPECT_EQ(files().fullPathForFilename("missing.txt"), "");
}

TEST_F(FilesTest, AbsoluteNamesAndAbsoluteSearchPathsAreUsedAsTheyAre) {
    // A second directory outside the resource root, so a hit here cannot have come from joining
    // the name to the root.
    testutil::TempDir other;
    std::string absolute = other.write("abs/x.txt", "x");
    EXPECT_EQ(files().fullPathForFilename(absolute), absolute);
    EXPECT_EQ(files().fullPathForFilename(absolute + ".missing"), "");
    files().addSearchPath(other.file("abs"));
    EXPECT_EQ(files().fullPathForFilename("x.txt"), absolute);
}

TEST_F(FilesTest, CacheKeepsHitsUntilPurgedAndNeverKeepsMisses) {
    // The file is looked up before it exists; a remembered miss would hide it once it is written
    // below.
    EXPECT_FALSE(files().isFileExist("late.txt"));
    // cachedFullPath shows what is remembered without searching, and gives null when there is no
    // entry.
    EXPECT_EQ(files().cachedFullPath("late.txt"), nullptr) << "a miss is not cached";
    dir_.write("late.txt", "now");
    EXPECT_TRUE(files().isFileExist("late.txt")) << "a miss must not be cached";
    std::filesystem::remove(dir_.file("late.txt"));
    dir_.write("res/late.txt", "moved");
    files().addSearchPath("res", false); // changing the paths purges
    EXPECT_EQ(files().fullPathForFilename("late.txt"), dir_.file("res/late.txt"));
    // The remembered file is deleted and another appears in the root, yet the old path is still
    // the answer: a hit is not checked against the disk again until a purge.
    std::filesystem::remove(dir_.file("res/late.txt"));
    dir_.write("late.txt", "back");
    EXPECT_EQ(files().fullPathForFilename("late.txt"), dir_.file("res/late.txt")) << "hit is cached";
    ASSERT_NE(files().cachedFullPath("late.txt"), nullptr);
    EXPECT_EQ(*files().cachedFullPath("late.txt"), dir_.file("res/late.txt"));
    files().purgeCachedEntries();
    EXPECT_EQ(files().cachedFullPath("late.txt"), nullptr);
    EXPECT_EQ(files().fullPathForFilename("late.txt"), dir_.file("late.txt"));
    files().addSearchPath("res/textures", true);
    EXPECT_EQ(files().cachedFullPath("late.txt"), nullptr) << "changing the paths purges";
}

TEST_F(FilesTest, DirectoriesAreNotFiles) {
    std::filesystem::create_directories(dir_.file("folder"));
    EXPECT_FALSE(files().isFileExist("folder"));
    eng::LogCapture capture;
    EXPECT_TRUE(files().getDataFromFile("folder").empty());
    EXPECT_TRUE(capture.contains("Files::getDataFromFile() - file not found: folder"));
}

TEST_F(FilesTest, ReadsBinaryDataWhole) {
    // The length is given because the first byte is zero, which would end the literal at once. The
    // line-end bytes would show up any text conversion.
    std::string bytes("\x00\x01\xff\n\r", 5);
    bytes += std::string(100000, 'z');
    dir_.write("blob.bin", bytes);
    std::vector<uint8_t> data = files().getDataFromFile("blob.bin");
    EXPECT_EQ(std::string(data.begin(), data.end()), bytes);
}

TEST_F(FilesTest, PlistFilesByRootType) {
    dir_.write("res/m.plist", "<plist><dict><key>a</key><integer>1</integer></dict></plist>");
    dir_.write("res/v.plist", "<plist><array><integer>2</integer></array></plist>");
    files().addSearchPath("res");
    EXPECT_EQ(files().getValueMapFromFile("m.plist").at("a").asInt(), 1);
    EXPECT_EQ(files().getValueVectorFromFile("v.plist").at(0).asInt(), 2);
    // Capturing starts after the good reads, so the messages come from the reads below, which ask
    // each file for the other root type.
    eng::LogCapture capture;
    EXPECT_TRUE(files().getValueMapFromFile("v.plist").empty());
    EXPECT_TRUE(files().getValueVectorFromFile("m.plist").empty());
    EXPECT_TRUE(files().getValueMapFromFile("none.plist").empty());
    EXPECT_TRUE(capture.contains("does not hold a dictionary"));
    EXPECT_TRUE(capture.contains("does not hold an array"));
    EXPECT_TRUE(capture.contains("file not found: none.plist"));
}

TEST_F(FilesTest, WrittenPlistReadsBack) {
    eng::ValueMap map{{"frames", eng::Value(eng::ValueMap{{"a.png", eng::Value(eng::ValueVector{eng::Value(1)})}})}};
    ASSERT_TRUE(files().writeValueMapToFile(map, dir_.file("out.plist")));
    // The file was written by its full path but is found by its bare name, as it lies in the root.
    // Wrapping both maps in a Value compares the whole nested tree.
    EXPECT_EQ(eng::Value(files().getValueMapFromFile("out.plist")), eng::Value(map));
}

TEST(FilesWritable, SetPathGetsTrailingSlashAndDefaultFollowsXdg) {
    Files& files = Files::instance();
    testutil::TempDir dir;
    files.setWritablePath(dir.file("data"));
    EXPECT_EQ(files.getWritablePath(), dir.file("data") + "/");
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("data"))) << "created on demand";

    // Copied into a string at once, since setenv may change the storage getenv points to.
    std::string savedXdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
    setenv("XDG_DATA_HOME", dir.file("xdg").c_str(), 1);
    // An empty path goes back to the default, a directory below XDG_DATA_HOME, which has to be set
    // before this call.
    files.setWritablePath("");
    EXPECT_EQ(files.getWritablePath(), dir.file("xdg") + "/marovel/");
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("xdg/marovel")));
    if (savedXdg.empty()) {
        unsetenv("XDG_DATA_HOME");
    } else {
        setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    }
    files.setWritablePath(dir.file("data"));
}

// ---- atomic writes under injected faults ----------------------------------------------------------------

enum class Op { Write, Fsync, Rename, Close, Open };

/// Fails the k-th call (1-based) of one operation with a given errno; counts calls otherwise.
struct FaultInjector {
    // The state is static because the functions put in the table take no object. It therefore
    // outlives a test, and each test that depends on it must set it first.
    static inline Op op = Op::Write;
    static inline int failAt = 0;
    static inline int error = 0;
    static inline int calls = 0;

    // Only calls of the chosen operation count. With failAt 2 the first call passes, the second
    // fails and the third passes again; with failAt 0 none fails, as the count is already 1 at the
    // first comparison.
    static bool shouldFail(Op which) {
        if (which != op) return false;
        ++calls;
        if (calls != failAt) return false;
        errno = error;
        return true;
    }
    static int open(const char* path, int flags, mode_t mode) {
        return shouldFail(Op::Open) ? -1 : eng::systemFileOps().open(path, flags, mode);
    }
    static ssize_t write(int fd, const void* data, size_t size) {
        // At most 7 bytes go out per call, so 200 bytes offered in one piece take 29 writes: 28 of
        // 7 and one of 4.
        if (shouldFail(Op::Write)) return -1;
        // Short writes exercise the resume loop.
        return eng::systemFileOps().write(fd, data, size > 7 ? 7 : size);
    }
    static int fsync(int fd) { return shouldFail(Op::Fsync) ? -1 : eng::systemFileOps().fsync(fd); }
    static int rename(const char* from, const char* to) {
        return shouldFail(Op::Rename) ? -1 : eng::systemFileOps().rename(from, to);
    }
    static int close(int fd) {
        // The descriptor is really closed even when a failure is reported, so the many rounds leak
        // none. Closing first also keeps the real call from overwriting the injected errno.
        int result = eng::systemFileOps().close(fd);
        return shouldFail(Op::Close) ? -1 : result;
    }
};

class AtomicWrite : public ::testing::Test {
protected:
    void SetUp() override {
        // unlink stays the system's own, so the removal of a temporary file still works whichever
        // step fails. The previous table is returned and kept for TearDown.
        saved_ = eng::setFileOps({FaultInjector::open, FaultInjector::write, FaultInjector::fsync,
                                  FaultInjector::rename, FaultInjector::close, eng::systemFileOps().unlink});
    }
    void TearDown() override { eng::setFileOps(saved_); }

    /// Counts the calls of `op` that one clean write makes.
    int callsInOneWrite(Op op, const std::string& path, const std::string& content) {
        // failAt 0 makes this a run without faults, and the count it returns is the upper bound
        // for the k of later rounds.
        FaultInjector::op = op;
        FaultInjector::failAt = 0;
        FaultInjector::calls = 0;
        EXPECT_TRUE(Files::instance().writeFileAtomically(path, content));
        return FaultInjector::calls;
    }

    bool noTemporaryLeft() const {
        // Looks only at the directory itself, not below it, which is enough as the tests write
        // their target there.
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
            if (entry.path().filename().string().find(".tmp-") != std::string::npos) return false;
        }
        return true;
    }

    testutil::TempDir dir_;
    eng::FileOps saved_{};
};

TEST_F(AtomicWrite, ReplacesContentsAndLeavesNoTemporary) {
    std::string path = dir_.write("store.xml", "old");
    // An earlier test may have left a fault set.
    FaultInjector::failAt = 0;
    ASSERT_TRUE(Files::instance().writeFileAtomically(path, std::string("new contents")));
    EXPECT_EQ(testutil::TempDir::read(path), "new contents");
    EXPECT_TRUE(noTemporaryLeft());
}

TEST_F(AtomicWrite, EveryFailedStepKeepsTheOldFileAndLogsTheReason) {
    const std::string path = dir_.file("store.xml");
    const std::string oldContents = "old contents";
    const std::string newContents(200, 'n'); // several short writes
    struct Row {
        Op op;
        int error;
        const char* step;
    };
    // The step word must match the one in the logged message, from which the expected text is
    // built.
    const Row rows[] = {{Op::Open, EACCES, "open"},  {Op::Write, ENOSPC, "write"}, {Op::Write, EIO, "write"},
                        {Op::Fsync, EIO, "fsync"},   {Op::Fsync, ENOSPC, "fsync"}, {Op::Close, EIO, "close"},
                        {Op::Rename, EIO, "rename"}, {Op::Rename, ENOSPC, "rename"}};
    for (const Row& row : rows) {
        dir_.write("store.xml", oldContents);
        int total = callsInOneWrite(row.op, path, newContents);
        ASSERT_GT(total, 0);
        for (int k = 1; k <= total; ++k) {
            SCOPED_TRACE(std::string(row.step) + " call " + std::to_string(k) + " of " + std::to_string(total));
            // Restored in each round, because a round that fails after the rename leaves the new
            // contents in place.
            dir_.write("store.xml", oldContents);
            FaultInjector::op = row.op;
            FaultInjector::failAt = k;
            FaultInjector::error = row.error;
            FaultInjector::calls = 0;
            eng::LogCapture capture;
            bool ok = Files::instance().writeFileAtomically(path, newContents);
            std::string expected = std::string(row.step) + " failed for " + path + ": " + std::strerror(row.error);
            if (row.op == Op::Fsync && k == total) {
                // The last fsync is the directory's, after the rename: the new file is in place but its
                // durability is unknown, so the caller still hears of the failure.
                expected = std::string("directory sync failed for ") + path;
                EXPECT_EQ(testutil::TempDir::read(path), newContents);
            } else if ((row.op == Op::Open || row.op == Op::Close) && k == total) {
                // The directory's open/close: the write has landed; only a failed open is reported.
                if (row.op == Op::Close) {
                    EXPECT_TRUE(ok);
                    // Skips the shared checks below, which expect a failed write and a message in
                    // the log.
                    continue;
                }
                expected = std::string("directory sync failed for ") + path;
                EXPECT_EQ(testutil::TempDir::read(path), newContents);
            } else {
                EXPECT_EQ(testutil::TempDir::read(path), oldContents);
            }
            EXPECT_FALSE(ok);
            EXPECT_TRUE(capture.contains("Files::writeFileAtomically() - " + expected)) << capture.text();
            // Exactly one line is logged per failure: the clean-up after it must not add a message
            // of its own.
            EXPECT_EQ(std::count(capture.text().begin(), capture.text().end(), '\n'), 1) << capture.text();
            EXPECT_TRUE(noTemporaryLeft());
        }
    }
}

TEST_F(AtomicWrite, MissingDirectoryFailsCleanly) {
    eng::LogCapture capture;
    // The missing parents are not created, so the write already fails at opening.
    EXPECT_FALSE(Files::instance().writeFileAtomically(dir_.file("no/such/dir/f"), std::string("x")));
    EXPECT_TRUE(capture.contains("open failed"));
}

} // namespace
