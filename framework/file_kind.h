#pragma once

#include <sys/types.h>

#include <string>

// What a path names when it is not a regular file, for lines that refuse it: "a directory",
// "a FIFO", "a character device", "a block device", "a socket"; "a regular file" otherwise.
const char* fileKindName(mode_t mode);

// The kind of what exists at `path` (links followed), or nullptr when nothing does.
const char* fileKindAt(const std::string& path);
