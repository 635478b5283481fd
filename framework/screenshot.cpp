#include "framework/screenshot.h"

#include "framework/lost_output.h"
#include "framework/picture_file.h"

#include <GL/glew.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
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
    std::FILE* file = nullptr;
    if (const int error = openWholeFile(fileName, tempName, file); error != 0) {
        return error;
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
    return closeWholeFile(file, tempName, fileName, whole);
}

namespace {

// Rows of width * 3 bytes are not a multiple of 4 for most widths: read them tightly packed. The
// buffer is kept and only grows, so a frame of the usual size allocates nothing.
const std::uint8_t* readFramebuffer(std::uint32_t width, std::uint32_t height) {
    static std::vector<std::uint8_t> pixels;
    pixels.resize(static_cast<std::size_t>(width) * 3 * height);
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGB, GL_UNSIGNED_BYTE,
                 pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    return pixels.data();
}

void reportWriteFailure(FailureNote& note, const std::string& cause, const std::string& fileName, int error) {
    noteLostOutput();
    if (note.isNew(cause, error)) {
        std::cout << "Unable to write screenshot file [" << fileName << "]: " << std::strerror(error)
                  << std::endl;
    }
}

} // namespace

void saveScreenshot(const std::string& baseName, std::uint32_t width, std::uint32_t height) {
    static std::string fileName;
    // Headless runs write every frame: a failing write is reported once, not on every frame.
    static FailureNote failure;
    const std::uint8_t* pixels = readFramebuffer(width, height);
    fileName.assign(baseName).append(".ppm");
    const int error = writePpmFile(fileName, pixels, width, height);
    if (error == 0) {
        failure.succeeded();
    } else {
        reportWriteFailure(failure, fileName, fileName, error);
    }
}

std::string datedScreenshotName(const std::tm& time, int number) {
    char name[64];
    const std::size_t length = std::strftime(name, sizeof name, "pellix_%Y-%m-%d_%H-%M-%S", &time);
    std::string text(name, length);
    if (number > 1) {
        text += "_" + std::to_string(number);
    }
    return text + ".png";
}

std::string freeScreenshotPath(const std::string& folder, const std::tm& time,
                               const std::function<bool(const std::string&)>& exists) {
    for (int number = 1; number <= maxScreenshotsPerSecond; ++number) {
        std::string path = folder + "/" + datedScreenshotName(time, number);
        if (!exists(path)) {
            return path;
        }
    }
    return "";
}

namespace {

// Writes the PNG at `path`, its folder made when missing; 0 or the errno.
int writeWindowPng(const std::string& path, std::uint32_t width, std::uint32_t height) {
    std::error_code made;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), made);
    if (made) {
        return made.value();
    }
    return writePngFile(path, readFramebuffer(width, height), width, height, RowOrder::BottomUp, false);
}

} // namespace

bool savePngScreenshot(const std::string& path, std::uint32_t width, std::uint32_t height) {
    static FailureNote failure;
    const int error = writeWindowPng(path, width, height);
    if (error != 0) {
        reportWriteFailure(failure, path, path, error);
        return false;
    }
    failure.succeeded();
    return true;
}

void saveDatedScreenshot(const std::string& folder, const std::tm& time, std::uint32_t width,
                         std::uint32_t height) {
    // Reported by cause, not by name: every picture has a new name.
    static FailureNote failure;
    const std::string path = freeScreenshotPath(folder, time, [](const std::string& candidate) {
        std::error_code unknown;
        return std::filesystem::exists(candidate, unknown);
    });
    const int error = path.empty() ? EEXIST : writeWindowPng(path, width, height);
    if (error != 0) {
        reportWriteFailure(failure, folder, path.empty() ? folder + "/" + datedScreenshotName(time, 1) : path,
                           error);
        return;
    }
    failure.succeeded();
    std::cout << "Screenshot saved to " << path << std::endl;
}
