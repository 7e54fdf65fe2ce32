/*
 * Turns a picture's address and file name into a local path, handed to the caller's member
 * function. The name is checked first, then the stored address and the disk are consulted. Only a
 * miss or a forced call reaches queue_, whose finish handler writes the file and the address that
 * the next call compares.
 */
#include "Helper/Share/NetWork/FileGetter.h"

#include "base/Log.h"
#include "files/Files.h"
#include "storage/KeyValueStore.h"

#include <filesystem>

using namespace eng;

FileGetter* FileGetter::create() { return createAutoreleased<FileGetter>(); }

bool FileGetter::isPlainFileName(const std::string& name) {
    // The explicit length 3 keeps the NUL in the set, which a plain C string would drop.
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::string FileGetter::getFullName(const std::string& name) {
    if (!isPlainFileName(name)) {
        log("FileGetter::getFullName() - not a plain file name: %s", printable(name).c_str());
        return {};
    }
    return Files::instance().getWritablePath() + name;
}

void FileGetter::downloadImage(const std::string& url, const std::string& name, Ref* target,
                               VHttpFileSelector callback, bool force) {
    if (url.empty()) return;
    const std::string fullName = getFullName(name);
    if (fullName.empty()) {
        if (target && callback) (target->*callback)(name, "");
        return;
    }
    // The address is kept as given: https stays https.
    if (!force && KeyValueStore::instance().getStringForKey(name) == url) {
        std::error_code error;
        if (std::filesystem::is_regular_file(fullName, error)) {
            if (target && callback) (target->*callback)(name, fullName);
            return;
        }
    }
    // False means the request was not queued, so the failure is reported here.
    if (!queue_.requestFile(url.c_str(), name, target, callback) && target && callback) (target->*callback)(name, "");
}
