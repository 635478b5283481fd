/*
 * Writes pictures under a temporary name and renames them once complete, so a reader of the real
 * name never meets a partial file. Each successful openWholeFile must be paired with
 * closeWholeFile, which closes the file on success and failure alike.
 */
#include "framework/picture_file.h"

#include <png.h>

#include <cerrno>

namespace {

// Guarantees a non-zero result, because 0 means success to callers.
int lastErrno() {
    return errno != 0 ? errno : EIO;
}

} // namespace

int openWholeFile(const std::string& fileName, std::string& tempName, std::FILE*& file) {
    tempName.assign(fileName).append(".tmp");
    file = std::fopen(tempName.c_str(), "wb");
    return file == nullptr ? lastErrno() : 0;
}

int closeWholeFile(std::FILE* file, const std::string& tempName, const std::string& fileName, bool written) {
    // Read errno before fclose can overwrite it; the first failure is the one returned.
    int error = written ? 0 : lastErrno();
    // A full disk often shows only when the last buffer goes out, at the close.
    if (std::fclose(file) != 0 && error == 0) {
        error = lastErrno();
    }
    if (error == 0 && std::rename(tempName.c_str(), fileName.c_str()) != 0) {
        error = lastErrno();
    }
    if (error != 0) {
        std::remove(tempName.c_str());
    }
    return error;
}

int writePngFile(const std::string& fileName, const std::uint8_t* rgb, std::uint32_t width,
                 std::uint32_t height, RowOrder order, bool fast) {
    std::string tempName;
    std::FILE* file = nullptr;
    if (const int error = openWholeFile(fileName, tempName, file); error != 0) {
        return error;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGB;
    image.flags = fast ? PNG_IMAGE_FLAG_FAST : 0;
    // libpng reads rows from the end of the buffer upward when the stride is negative.
    const auto rowBytes = static_cast<png_int_32>(width * 3);
    const png_int_32 stride = order == RowOrder::BottomUp ? -rowBytes : rowBytes;
    // Cleared so that a libpng failure that sets no errno is reported as EIO, not as some earlier
    // error.
    errno = 0;
    const bool written = png_image_write_to_stdio(&image, file, 0, rgb, stride, nullptr) != 0;
    png_image_free(&image);
    return closeWholeFile(file, tempName, fileName, written);
}

bool FailureNote::isNew(const std::string& what, int error) {
    // Both parts must match: the same file failing with another errno counts as new.
    if (error == lastError && what == lastWhat) {
        return false;
    }
    lastError = error;
    lastWhat = what;
    return true;
}

void FailureNote::succeeded() {
    lastError = 0;
    lastWhat.clear();
}
