// Crash safety of the store. A writer process saving best scores and settings in a loop is killed with
// SIGKILL at random moments, hundreds of times; after each kill the store must load (no damaged file set
// aside), hold one whole round (every key of the same round), and keep every round whose flush had
// reported success.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BuildProgram.h"
#include "base/Log.h"
#include "storage/KeyValueStore.h"

namespace {

namespace fs = std::filesystem;

struct Writer {
    pid_t pid = -1;
    int out = -1;
};

Writer startWriter(const std::string& dir, long firstRound) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    std::vector<std::string> words = testutil::buildProgramArgv(MAROVEL_KV_WRITER);
    words.push_back(dir);
    words.push_back(std::to_string(firstRound));
    // Made before the fork: the child only execs.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    return {pid, pipeFds[0]};
}

/// Blocks until the writer reported its first save (or died); answers what it read.
std::string awaitFirstSave(int fd) {
    std::string text;
    char buffer[256];
    for (ssize_t n; text.find('\n') == std::string::npos && (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

/// Everything the writer reported before it died: the last round it saved, or -1 for none.
long lastReportedRound(int fd, std::string text) {
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    const size_t end = text.rfind('\n');
    if (end == std::string::npos) return -1;
    const size_t start = text.rfind('\n', end - 1);
    return std::atol(text.c_str() + (start == std::string::npos ? 0 : start + 1));
}

int iterations() {
    const char* text = std::getenv("MAROVEL_CRASH_KILLS");
    return text ? std::atoi(text) : 300;
}

} // namespace

TEST(StoreCrash, KillsAtRandomMomentsNeverLoseAFlushedBestScoreNorDamageTheFile) {
    const fs::path dir = fs::temp_directory_path() / ("marovel-crash-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    eng::KeyValueStore& store = eng::KeyValueStore::instance();
    store.setFilePath((dir / "UserDefault.xml").string());
    std::mt19937 random(12345);
    // One kill in five comes at a random moment from the start (start-up, the first flush); the others at
    // a random moment after the first save, so they land among flushes however slow the machine is.
    std::uniform_int_distribution<int> delayMicros(0, 20000);

    long saved = -1; // the newest round whose flush reported success
    int killsWithNewRounds = 0;
    const int kills = iterations();
    for (int i = 0; i < kills; ++i) {
        Writer writer = startWriter(dir.string(), saved + 1);
        ASSERT_GT(writer.pid, 0);
        const std::string early = i % 5 == 0 ? std::string() : awaitFirstSave(writer.out);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        ::kill(writer.pid, SIGKILL);
        int status = 0;
        ::waitpid(writer.pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended on its own (status " << status << ")";
        const long reported = lastReportedRound(writer.out, early);
        if (reported > saved) {
            saved = reported;
            ++killsWithNewRounds;
        }

        eng::LogCapture log;
        store.reloadForTesting();
        const long round = store.getIntegerForKey("round", -1);
        ASSERT_FALSE(log.contains("damaged")) << "kill " << i << ": " << log.text();
        ASSERT_FALSE(fs::exists(dir / "UserDefault.xml.damaged")) << "kill " << i;
        // The file holds the newest reported round, or the one after it (written, not yet reported).
        ASSERT_GE(round, saved) << "kill " << i << ": a flushed best score was lost";
        ASSERT_LE(round, saved + 1) << "kill " << i;
        if (round < 0) { // killed before the first save: no file, no keys
            ASSERT_FALSE(store.hasKey("best_0")) << "kill " << i;
            continue;
        }
        for (int mode = 0; mode < 8; ++mode) {
            ASSERT_EQ(store.getIntegerForKey("best_" + std::to_string(mode)), round * 8 + mode)
                << "kill " << i << ": keys of different rounds in one file";
        }
        ASSERT_EQ(store.getStringForKey("colors").size(), static_cast<size_t>(200 + round % 300));
        saved = round;
    }
    // The kills must have landed among flushes, not only before the first one.
    EXPECT_GE(killsWithNewRounds, kills * 4 / 5);
    // A writer killed between creating its temporary and renaming it leaves that temporary behind; the
    // store never reads it, so it is only counted here.
    long temporaries = 0;
    for (const auto& entry : fs::directory_iterator(dir)) temporaries += entry.path().filename() != "UserDefault.xml";
    std::printf("%d kills (%d after new saves), %ld rounds saved, %ld stale temporaries\n", kills, killsWithNewRounds,
                saved + 1, temporaries);
    store.setFilePath("");
    fs::remove_all(dir);
}
