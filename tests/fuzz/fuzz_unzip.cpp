// Archives are downloaded. Unpacking a fuzzed zip never faults and never writes outside its target:
// after each run the scratch folder holds only the archive and the target, and everything in the
// target resolves inside it.
#include <cstdlib>
#include <fstream>

#include "FuzzSupport.h"
#include "Helper/Share/Tools.h"

namespace fs = std::filesystem;

namespace {
bool inside(const fs::path& path, const fs::path& root) {
    const fs::path resolved = fs::weakly_canonical(path);
    auto [end, unused] = std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
    return end == root.end();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    // The target sits two levels down so that "../x" and "../../x" would land in folders we watch.
    const fs::path top = fuzz::scratch() / "unzip";
    const fs::path target = top / "a" / "b" / "out";
    fs::remove_all(top);
    fs::create_directories(target);
    const fs::path archive = top / "archive.zip";
    std::ofstream(archive, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    Tools::UnzipLimits limits;
    limits.maxEntryBytes = 1 << 20;
    limits.maxTotalBytes = 4 << 20;
    limits.maxEntries = 1000;
    (void)Tools::uncompress(archive.c_str(), target.c_str(), limits);

    const fs::path root = fs::canonical(target);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top)) {
        const fs::path& p = entry.path();
        if (p == archive || p == top / "a" || p == top / "a" / "b" || p == target) continue;
        if (!inside(p, root) || entry.is_symlink()) std::abort();
    }
    return 0;
}
