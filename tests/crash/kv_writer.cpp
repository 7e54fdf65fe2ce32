// Writes best scores and settings to a store in a loop until killed, as the game does at the end of each
// run. After every flush that reported success it writes the round number to stdout (unbuffered), so the
// parent knows which values were saved when it sends SIGKILL.
//   kv_writer DATA_DIR FIRST_ROUND
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "storage/KeyValueStore.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kv_writer DATA_DIR FIRST_ROUND\n");
        return 2;
    }
    eng::KeyValueStore& store = eng::KeyValueStore::instance();
    store.setFilePath(std::string(argv[1]) + "/UserDefault.xml");
    for (long round = std::atol(argv[2]);; ++round) {
        // Several best scores and settings change together, each a function of the round, so the
        // checker can tell exactly which round a file holds.
        for (int mode = 0; mode < 8; ++mode) {
            store.setIntegerForKey(("best_" + std::to_string(mode)).c_str(), static_cast<int>(round * 8 + mode));
        }
        store.setDoubleForKey("best_time", round * 0.25);
        store.setBoolForKey("sound", round % 2 == 0);
        store.setStringForKey("colors", std::string(static_cast<size_t>(200 + round % 300), 'a' + round % 26));
        store.setIntegerForKey("round", static_cast<int>(round));
        if (!store.flush()) return 1;
        const std::string line = std::to_string(round) + "\n";
        if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 1;
    }
}
