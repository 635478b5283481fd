/*
 * Turns the mode bits from stat into words, fileKindAt supplying the mode for fileKindName.
 */
#include "framework/file_kind.h"

#include <sys/stat.h>

const char* fileKindName(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a directory";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISCHR(mode)) {
        return "a character device";
    }
    if (S_ISBLK(mode)) {
        return "a block device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "a regular file";
}

const char* fileKindAt(const std::string& path) {
    struct stat status {};
    // Every stat failure ends here, a denied directory as well as a missing path.
    if (::stat(path.c_str(), &status) != 0) {
        return nullptr;
    }
    return fileKindName(status.st_mode);
}
