/*
 * Finds the player's settings and data folders from the environment and replaces files there in
 * one step. The folder functions only build paths and create nothing; writeFileWhole makes the
 * parent folders, fills a temporary file and renames it into place. Errors travel as errno values,
 * with 0 for success.
 */
#include "framework/user_folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

const char* const gameFolderName = "/tobolt-pellix";

std::string baseFolder(const char* variable, const char* underHome) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') {
        return value;
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        return "";
    }
    return std::string(home) + underHome;
}

// Callers take 0 as success, so a failure that left errno at 0 is reported as EIO.
int lastErrno() {
    return errno != 0 ? errno : EIO;
}

// mkdir -p for the folders above `path`.
int makeParentFolders(const std::string& path) {
    // Starts at 1 to skip the root slash. For "/a/b/c.txt" it makes "/a" and then "/a/b"; the last
    // part is left for the file.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            return lastErrno();
        }
    }
    return 0;
}

int writeAll(int fd, const std::string& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        // write may take only part of the data, so `done` moves on by what was accepted.
        const ssize_t written = ::write(fd, content.data() + done, content.size() - done);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return lastErrno();
        }
        done += static_cast<std::size_t>(written);
    }
    return 0;
}

} // namespace

std::string configHome() {
    return baseFolder("XDG_CONFIG_HOME", "/.config");
}

std::string dataHome() {
    return baseFolder("XDG_DATA_HOME", "/.local/share");
}

std::string gameConfigFolder() {
    const std::string home = configHome();
    // An empty home stays empty; appending the name would point at a folder in the root.
    return home.empty() ? home : home + gameFolderName;
}

std::string gameDataFolder() {
    const std::string home = dataHome();
    return home.empty() ? home : home + gameFolderName;
}

int writeFileWhole(const std::string& path, const std::string& content) {
    if (const int error = makeParentFolders(path); error != 0) {
        return error;
    }
    const std::string tempName = path + ".tmp";
    const int fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return lastErrno();
    }
    int error = writeAll(fd, content);
    // Without the flush a crash soon after the rename can leave the new name on an empty file.
    if (error == 0 && ::fsync(fd) != 0) {
        error = lastErrno();
    }
    // A failed close counts as a failed write, but does not replace an earlier error.
    if (::close(fd) != 0 && error == 0) {
        error = lastErrno();
    }
    if (error == 0 && std::rename(tempName.c_str(), path.c_str()) != 0) {
        error = lastErrno();
    }
    if (error != 0) {
        ::unlink(tempName.c_str());
        return error;
    }
    // The rename itself lives in the folder.
    const std::size_t slash = path.rfind('/');
    // "name" gives ".", "/name" gives "/", and "/a/name" gives "/a".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return 0;
}

std::string moveAsideBroken(const std::string& path) {
    const std::string aside = path + ".broken";
    return std::rename(path.c_str(), aside.c_str()) == 0 ? aside : std::string();
}
