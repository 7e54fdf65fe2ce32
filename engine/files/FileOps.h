#pragma once
// The POSIX calls behind atomic writes, in one replaceable table so tests can inject faults.
#include <sys/types.h>

namespace eng {

struct FileOps {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*write)(int fd, const void* data, size_t size);
    int (*fsync)(int fd);
    int (*rename)(const char* from, const char* to);
    int (*close)(int fd);
    int (*unlink)(const char* path);
};

/// The table in use; the real calls unless a test replaced them.
const FileOps& fileOps();
/// The real POSIX calls.
const FileOps& systemFileOps();
/// Replaces the table (tests); returns the previous one.
FileOps setFileOps(const FileOps& ops);

} // namespace eng
