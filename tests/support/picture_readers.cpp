/*
 * Turns PNG files and X window dumps into the same top-down RGB picture, and asks ffprobe for a
 * video's size and frame count. PNG decoding is left to libpng, while a dump is unpacked here:
 * header words first, then the length check, then each pixel through the colour masks. Use a
 * picture only after its reader returned true, since the size may be set before a failure shows.
 */
#include "support/picture_readers.h"

#include "support/process.h"

#include <png.h>

#include <chrono>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

bool readPng(const std::string& path, RgbImage& image, std::string& error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        error = path + ": " + png.message;
        return false;
    }
    // Makes libpng convert palette, grey or alpha pictures to three bytes a pixel. It must be set
    // before PNG_IMAGE_SIZE, which depends on the format: 4 x 2 pixels then need 24 bytes.
    png.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.resize(PNG_IMAGE_SIZE(png));
    // A row stride of 0 asks for rows packed without gaps, as RgbImage expects.
    if (png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) == 0) {
        error = path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}

namespace {

std::uint32_t bigEndian32(const std::uint8_t* bytes) {
    // The bytes are widened before shifting, because a high first byte shifted as an int would run
    // into the sign bit. Bytes 0, 0, 1, 44 give 300.
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
}

// A channel of a pixel by its mask, scaled to 0..255.
std::uint8_t channel(std::uint32_t pixel, std::uint32_t mask) {
    // Without this the search for the lowest set bit would never find one.
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) {
        ++shift;
    }
    // Dividing by the largest value the mask can hold stretches narrow channels to the full range.
    // Mask 0xF800 gives shift 11 and maximum 31, so a field of 16 becomes 16 * 255 / 31 = 131; an
    // 8-bit field stays as it is.
    const std::uint32_t maximum = mask >> shift;
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255u / maximum);
}

} // namespace

bool readXwd(const std::string& path, RgbImage& image, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    // The header is 25 big-endian words; the ones read here, by their index.
    enum {
        headerSize = 0,
        version = 1,
        width = 4,
        height = 5,
        byteOrder = 7,
        bitsPerPixel = 11,
        bytesPerLine = 12,
        redMask = 14,
        greenMask = 15,
        blueMask = 16,
        colourCount = 19,
    };
    // 25 words of 4 bytes: from here on word() can read any index of the header.
    if (bytes.size() < 100) {
        error = path + ": too short for an XWD header";
        return false;
    }
    const auto word = [&](int index) { return bigEndian32(&bytes[static_cast<std::size_t>(index) * 4]); };
    const std::uint32_t bits = word(bitsPerPixel);
    if (word(version) != 7 || (bits != 32 && bits != 24)) {
        error = path + ": not an XWD file of 24 or 32 bits a pixel";
        return false;
    }
    image.width = static_cast<int>(word(width));
    image.height = static_cast<int>(word(height));
    const std::size_t lineBytes = word(bytesPerLine);
    // The pixels follow the header, whose stated size includes the window's name, and a colour
    // table of 12 bytes an entry. A header of 107 bytes with 256 colours puts them at 107 + 3072 =
    // 3179.
    const std::size_t start = word(headerSize) + static_cast<std::size_t>(word(colourCount)) * 12;
    if (bytes.size() < start + lineBytes * static_cast<std::size_t>(image.height)) {
        error = path + ": cut off";
        return false;
    }
    const bool mostSignificantFirst = word(byteOrder) == 1;
    const std::size_t pixelBytes = bits / 8;
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 3);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Rows are stepped by the stated line length, which may include padding beyond the
            // last pixel.
            const std::uint8_t* p = &bytes[start + lineBytes * y + pixelBytes * x];
            std::uint32_t pixel = 0;
            for (std::size_t i = 0; i < pixelBytes; ++i) {
                // For three-byte pixels the shifts run 16, 8, 0 with the most significant byte
                // first, otherwise 0, 8, 16.
                const std::size_t shift = 8 * (mostSignificantFirst ? pixelBytes - 1 - i : i);
                pixel |= static_cast<std::uint32_t>(p[i]) << shift;
            }
            std::uint8_t* out = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 3];
            out[0] = channel(pixel, word(redMask));
            out[1] = channel(pixel, word(greenMask));
            out[2] = channel(pixel, word(blueMask));
        }
    }
    return true;
}

std::string probeVideo(const std::string& path) {
    // -count_frames makes ffprobe decode the stream to count its frames instead of relying on the
    // container's figure, hence the generous time limit.
    const ProcessResult result =
        runProcess({"/usr/bin/ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                    "-show_entries", "stream=width,height,nb_read_frames", "-of", "csv=p=0", path},
                   "", std::chrono::seconds(60));
    const auto lines = splitLines(result.output);
    return result.exitStatus != 0 || lines.empty() ? std::string() : lines.front();
}
