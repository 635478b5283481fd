#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Files of pictures, written whole or not at all.

// The two halves of writing a file whole: open fileName + ".tmp" (0 or the errno), then close it
// and rename it to fileName when `written` (0, or the errno of the step that failed; the
// temporary file is removed then). A full disk never leaves a cut-off picture under the real name.
int openWholeFile(const std::string& fileName, std::string& tempName, std::FILE*& file);
int closeWholeFile(std::FILE* file, const std::string& tempName, const std::string& fileName, bool written);

// Rows top-down as picture files store them, or bottom-up as OpenGL reads them.
enum class RowOrder { TopDown, BottomUp };

// An 8-bit RGB PNG of tightly packed pixels, written by libpng; `fast` trades size for speed.
// Written whole (see above); returns 0 or an errno (EIO when libpng fails on its own).
int writePngFile(const std::string& fileName, const std::uint8_t* rgb, std::uint32_t width,
                 std::uint32_t height, RowOrder order, bool fast);

// Keeps a failure from being reported on every attempt: true the first time a cause (what failed
// and the errno) is seen, false while the same cause repeats; a success forgets it.
class FailureNote {
public:
    bool isNew(const std::string& what, int error);
    void succeeded();

private:
    std::string lastWhat;
    int lastError = 0;
};
