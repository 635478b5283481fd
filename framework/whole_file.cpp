#include "framework/whole_file.h"

#include "framework/file_descriptor.h"
#include "framework/file_kind.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

int lastErrno() {
    return errno != 0 ? errno : EIO;
}

std::string sizeText(std::size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) {
        return std::to_string(bytes >> 20) + " MiB";
    }
    return std::to_string(bytes) + " bytes";
}

// mkdir -p for the folders above `path`.
int makeParentFolders(const std::string& path) {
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

// The permissions a new file gets from the process's umask, without changing the umask (another
// thread could create a file in that moment).
mode_t newFileMode() {
    mode_t mask = 022;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Umask:", 0) == 0) {
            mask = static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
            break;
        }
    }
    return 0644 & ~mask;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

FileRead readRegularFile(const std::string& path, std::size_t limit, std::string& text, std::string& why,
                         Links links) {
    text.clear();
    struct stat named {};
    const int found = links == Links::Refuse ? ::lstat(path.c_str(), &named) : ::stat(path.c_str(), &named);
    if (found != 0) {
        const int error = lastErrno();
        why = std::strerror(error);
        return error == ENOENT || error == ENOTDIR ? FileRead::Missing : FileRead::Failed;
    }
    if (S_ISLNK(named.st_mode)) {
        why = "it is a symbolic link";
        return FileRead::NotRegular;
    }
    if (!S_ISREG(named.st_mode)) {
        why = std::string("it is ") + fileKindName(named.st_mode);
        return FileRead::NotRegular;
    }
    const std::string tooLarge = "it is larger than " + sizeText(limit);
    if (static_cast<unsigned long long>(named.st_size) > limit) {
        why = tooLarge;
        return FileRead::TooLarge;
    }
    const int noFollow = links == Links::Refuse ? O_NOFOLLOW : 0;
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | noFollow));
    struct stat opened {};
    if (file.fd < 0 || ::fstat(file.fd, &opened) != 0) {
        why = errno == ELOOP ? "it is a symbolic link" : std::strerror(lastErrno());
        return errno == ELOOP ? FileRead::NotRegular : FileRead::Failed;
    }
    if (!S_ISREG(opened.st_mode)) {
        why = std::string("it is ") + fileKindName(opened.st_mode);
        return FileRead::NotRegular;
    }
    std::vector<char> chunk(65536);
    for (;;) {
        const ssize_t got = ::read(file.fd, chunk.data(), chunk.size());
        if (got == 0) {
            return FileRead::Read;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            why = std::strerror(lastErrno());
            text.clear();
            return FileRead::Failed;
        }
        if (text.size() + static_cast<std::size_t>(got) > limit) {
            why = tooLarge;
            text.clear();
            return FileRead::TooLarge;
        }
        text.append(chunk.data(), static_cast<std::size_t>(got));
    }
}

int writeFileWhole(const std::string& path, const std::string& content) {
    if (const int error = makeParentFolders(path); error != 0) {
        return error;
    }
    // A name of its own for each writer: two games saving at once never write into one file.
    std::string tempName = path + ".XXXXXX";
    const int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (fd < 0) {
        return lastErrno();
    }
    int error = ::fchmod(fd, newFileMode()) == 0 ? 0 : lastErrno();
    if (error == 0) {
        error = writeAll(fd, content);
    }
    // Without the flush a crash soon after the rename can leave the new name on an empty file.
    if (error == 0 && ::fsync(fd) != 0) {
        error = lastErrno();
    }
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
    const int folderFd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return 0;
}

int updateFileWhole(const std::string& linkOrPath, std::size_t limit, const FileMerge& merge) {
    // A link (a player who keeps settings in a folder of their own) is written through: the file it
    // names is replaced whole, the link stays.
    std::string path = linkOrPath;
    struct stat named {};
    if (::lstat(linkOrPath.c_str(), &named) == 0 && S_ISLNK(named.st_mode)) {
        char* target = ::realpath(linkOrPath.c_str(), nullptr);
        if (target == nullptr) {
            return lastErrno();
        }
        path = target;
        std::free(target);
    }
    if (const int error = makeParentFolders(path); error != 0) {
        return error;
    }
    // The lock file stays: removing it would let a third writer lock a new file while the second
    // still holds the old one.
    const std::string lockName = path + ".lock";
    const FileDescriptor lock(::open(lockName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (lock.fd < 0) {
        return lastErrno();
    }
    while (::flock(lock.fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            return lastErrno();
        }
    }
    std::string current, why;
    const FileRead found = readRegularFile(path, limit, current, why, Links::Refuse);
    if (found == FileRead::NotRegular) {
        // A link, a folder or a device put there is not the game's to replace.
        return EPERM;
    }
    return writeFileWhole(path, merge(found, current));
    // Closing the lock file releases the lock, after the rename.
}

std::string moveAsideBroken(const std::string& path) {
    const std::string aside = path + ".broken";
    return std::rename(path.c_str(), aside.c_str()) == 0 ? aside : std::string();
}
