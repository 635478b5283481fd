#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

// Tests that drive the one pointer and keyboard of the (virtual) display with xdotool take this lock,
// so that tests running in parallel on the same display do not move the pointer under each other.
// Blocks until the lock is free; released when the object goes away.
class DisplayInputLock {
public:
    DisplayInputLock() {
        std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "none";
        for (char& c : display) {
            if (c == '/' || c == ':') {
                c = '_';
            }
        }
        const std::string path = "/tmp/pellix-display-input" + display + ".lock";
        descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            ::flock(descriptor, LOCK_EX);
        }
    }
    ~DisplayInputLock() {
        if (descriptor >= 0) {
            ::flock(descriptor, LOCK_UN);
            ::close(descriptor);
        }
    }

    DisplayInputLock(const DisplayInputLock&) = delete;
    DisplayInputLock& operator=(const DisplayInputLock&) = delete;

private:
    int descriptor = -1;
};
