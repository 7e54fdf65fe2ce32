// The store's file survives crashes, full disks and hand edits, so anything may be in it. Loading never
// faults; a file it accepts is written back and read again to the same text.
#include <cstdlib>
#include <fstream>

#include "FuzzSupport.h"
#include "storage/KeyValueStore.h"

namespace {
std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const std::filesystem::path dir = fuzz::scratch() / "store";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "UserDefault.xml";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    eng::KeyValueStore& store = eng::KeyValueStore::instance();
    store.setFilePath(file.string());
    (void)store.getIntegerForKey("best");
    (void)store.getStringForKey("name");
    if (!std::filesystem::exists(file)) return 0; // damaged: set aside, read as empty
    if (!store.flush()) std::abort();
    const std::string written = readAll(file);
    store.reloadForTesting();
    (void)store.hasKey("best");
    if (!store.flush() || readAll(file) != written) std::abort(); // what we write, we read back whole
    return 0;
}
