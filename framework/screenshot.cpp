#include "framework/screenshot.h"

#include <GL/glew.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

namespace {

// Every channel value as PPM text, "%3d " for 0..255, made once: a full-window frame has
// millions of values and is written every frame in headless runs.
using ValueText = std::array<char, 4>;

const std::array<ValueText, 256>& valueTexts() {
    static const std::array<ValueText, 256> table = [] {
        std::array<ValueText, 256> texts{};
        for (int value = 0; value < 256; ++value) {
            char buffer[8];
            std::snprintf(buffer, sizeof(buffer), "%3d ", value);
            for (int i = 0; i < 4; ++i) {
                texts[value][i] = buffer[i];
            }
        }
        return texts;
    }();
    return table;
}

std::string ppmHeader(std::uint32_t width, std::uint32_t height) {
    return "P3\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
}

// One picture row as text: every value followed by a blank, then the line break.
void appendRow(const std::uint8_t* row, std::uint32_t width, std::string& out) {
    const auto& texts = valueTexts();
    std::size_t values = static_cast<std::size_t>(width) * 3;
    for (std::size_t i = 0; i < values; ++i) {
        const ValueText& text = texts[row[i]];
        out.append(text.data(), text.size());
    }
    out.push_back('\n');
}

} // namespace

std::string encodePpm(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height) {
    std::string text = ppmHeader(width, height);
    std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    text.reserve(text.size() + (rowBytes * 4 + 1) * height);
    for (std::uint32_t y = height; y-- > 0;) {
        appendRow(pixels + rowBytes * y, width, text);
    }
    return text;
}

int writePpmFile(const std::string& fileName, const std::uint8_t* pixels, std::uint32_t width,
                 std::uint32_t height) {
    // Kept between frames: a headless run writes a picture of the same size every frame.
    static std::string tempName;
    static std::string row;
    tempName.assign(fileName).append(".tmp");

    std::FILE* file = std::fopen(tempName.c_str(), "w");
    if (file == nullptr) {
        return errno != 0 ? errno : EIO;
    }
    errno = 0;
    bool whole = std::fprintf(file, "P3\n%u %u\n255\n", static_cast<unsigned>(width),
                              static_cast<unsigned>(height)) > 0;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    for (std::uint32_t y = height; whole && y-- > 0;) {
        row.clear();
        appendRow(pixels + rowBytes * y, width, row);
        whole = std::fwrite(row.data(), 1, row.size(), file) == row.size();
    }
    // A full disk often shows only when the last buffer goes out, at the close.
    int error = whole ? 0 : (errno != 0 ? errno : EIO);
    if (std::fclose(file) != 0 && error == 0) {
        error = errno != 0 ? errno : EIO;
    }
    if (error == 0 && std::rename(tempName.c_str(), fileName.c_str()) != 0) {
        error = errno != 0 ? errno : EIO;
    }
    if (error != 0) {
        std::remove(tempName.c_str());
    }
    return error;
}

void saveScreenshot(const std::string& baseName, std::uint32_t width, std::uint32_t height) {
    // Headless runs write every frame: the buffers are kept and only grow, so a frame of the
    // usual size allocates nothing.
    static std::vector<std::uint8_t> pixels;
    static std::string fileName;
    // The last failure reported: a failing write is reported once, not on every frame, until it
    // succeeds again or fails for another reason.
    static std::string failedName;
    static int failedError = 0;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    pixels.resize(rowBytes * height);

    // Rows of width * 3 bytes are not a multiple of 4 for most widths: read them tightly packed.
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGB, GL_UNSIGNED_BYTE,
                 pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);

    fileName.assign(baseName).append(".ppm");
    const int error = writePpmFile(fileName, pixels.data(), width, height);
    if (error == 0) {
        failedError = 0;
        failedName.clear();
        return;
    }
    if (error == failedError && fileName == failedName) {
        return;
    }
    failedError = error;
    failedName = fileName;
    std::cout << "Unable to write screenshot file [" << fileName << "]: " << std::strerror(error)
              << std::endl;
}
