#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Files the game reads and keeps whole: the player's settings, the records of best escapes, files
// named in settings. What the game did not write is never renamed, truncated or replaced.

enum class FileRead {
    Read,       // `text` holds the whole file
    Missing,    // nothing at the path (or a file where a folder on the way should be)
    NotRegular, // a folder, a FIFO, a device, a socket (or a link, when links are refused)
    TooLarge,   // a regular file over the limit, left unread
    Failed,     // it could not be opened or read
};

enum class Links { Follow, Refuse };

// Reads a regular file of at most `limit` bytes whole. What the path names is checked before it is
// opened (a device is never opened), opened without blocking (a FIFO put in its place meanwhile
// returns at once) and checked again on what was opened; a file that grows past the limit while it
// is read is TooLarge. Anything but Read sets `why` ("it is a FIFO", "it is larger than 4 MiB", the
// system's words).
FileRead readRegularFile(const std::string& path, std::size_t limit, std::string& text, std::string& why,
                         Links links = Links::Follow);

// Writes `content` to `path` whole or not at all: a temporary file of a unique name beside it is
// written, flushed to the disk and renamed over it, then the folder is flushed, so a kill or a power
// cut at any moment leaves the old file or the new one, and two writers at once each leave a whole
// file. Missing folders on the way are made (only the owner may enter them). Returns 0 or the errno
// of the step that failed; the temporary file does not stay.
int writeFileWhole(const std::string& path, const std::string& content);

// Read, merge, write, with every other game doing the same to `path` waiting: an advisory lock on
// PATH.lock is held while `merge` is given the file's text as it is now ("" when there is none, and
// whether it was Read) and returns the text to write whole. So two games saving one file at once
// keep both their changes. A symbolic link is written through: the file it names is replaced, the
// link stays. Returns 0 or an errno, as writeFileWhole; EPERM, with nothing written, when the path
// names something other than a regular file (a folder, a FIFO, a device).
using FileMerge = std::function<std::string(FileRead found, const std::string& current)>;
int updateFileWhole(const std::string& path, std::size_t limit, const FileMerge& merge);

// A file the game cannot use is moved aside to path + ".broken" (replacing an older one), so the
// next save does not overwrite what the player may want back. Only for the game's own files in its
// own folders: a path the player named is the player's, and only a regular file there may be moved.
// Returns the new name, or "" when the move failed.
std::string moveAsideBroken(const std::string& path);
