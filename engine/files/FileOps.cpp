/*
 * Keeps the active table of file calls as a copy of the system one, so swapping it leaves the
 * originals intact.
 */
#include "files/FileOps.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace eng {
namespace {

// The C open is variadic, so it needs a wrapper to fit the table's pointer type.
int systemOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

FileOps& current() {
    static FileOps ops = systemFileOps();
    return ops;
}

} // namespace

const FileOps& systemFileOps() {
    static const FileOps ops{systemOpen, ::write, ::fsync, ::rename, ::close, ::unlink};
    return ops;
}

const FileOps& fileOps() { return current(); }

FileOps setFileOps(const FileOps& ops) {
    FileOps previous = current();
    current() = ops;
    return previous;
}

} // namespace eng
