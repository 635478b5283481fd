/*
 * Turns pictures and text in memory into files. For a DDS, writeDds has encodeDds lay out the
 * header and compress each level, with halve making the next smaller one, and hands the bytes to
 * writeBytes; text takes the same last step. An empty byte list from encodeDds means the picture
 * was refused. PNG files go through writePngFile instead.
 */
#include "image_files.h"

#include "framework/picture_file.h"

#include <squish.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace {

// Lowest byte first, as DDS wants, whatever the machine's own byte order: 124 becomes 7c 00 00 00.
void put32(std::vector<unsigned char>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xffU));
}

bool writeBytes(const std::vector<unsigned char>& bytes, const std::string& path, std::string& error) {
    // Binary mode keeps Windows from turning line feeds into two bytes, which would spoil a DDS.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file || !file.write(reinterpret_cast<const char*>(bytes.data()),
                             static_cast<std::streamsize>(bytes.size()))) {
        error = "Could not write " + path;
        return false;
    }
    return true;
}

// Subtracting 1 and masking clears the lowest set bit: 8 & 7 is 0, but 12 & 11 leaves 8. The first
// test keeps out zero and negatives.
bool isPowerOfTwo(int value) {
    return value > 0 && (value & (value - 1)) == 0;
}

} // namespace

Image halve(const Image& image) {
    Image half(std::max(image.width / 2, 1), std::max(image.height / 2, 1));
    for (int y = 0; y < half.height; ++y) {
        for (int x = 0; x < half.width; ++x) {
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int k = 0; k < 4; ++k) {
                    // k counts through four source pixels, bit 0 for the column and bit 1 for the
                    // row. The clamp matters when a side is 1: in a 4 x 1 picture both rows read
                    // row 0.
                    const int sx = std::min(2 * x + (k & 1), image.width - 1),
                              sy = std::min(2 * y + (k >> 1), image.height - 1);
                    sum += image.at(sx, sy)[c];
                }
                // Adding 2 rounds to nearest: 1, 2, 2, 2 sum to 7 and give 2, not 1. Four times
                // 255 still gives 255, so opaque stays opaque down the chain.
                half.at(x, y)[c] = static_cast<unsigned char>((sum + 2) / 4);
            }
        }
    }
    return half;
}

std::vector<unsigned char> encodeDds(const Image& source, BlockFormat format) {
    std::vector<unsigned char> out;
    if (!isPowerOfTwo(source.width) || !isPowerOfTwo(source.height))
        return out;
    const int flags =
        (format == BlockFormat::Dxt1 ? squish::kDxt1 : squish::kDxt5) | squish::kColourClusterFit;
    Image level = source;
    if (format == BlockFormat::Dxt1)
        for (int y = 0; y < level.height; ++y)
            for (int x = 0; x < level.width; ++x)
                level.at(x, y)[3] = 255;
    // Counts halvings until both sides are 1, with the same rounding as halve: 256 x 64 gives 9
    // levels. The header needs the count before any level is written.
    std::uint32_t mipCount = 1;
    for (int w = source.width, h = source.height; w > 1 || h > 1;
         w = std::max(w / 2, 1), h = std::max(h / 2, 1))
        ++mipCount;
    const auto topSize =
        static_cast<std::uint32_t>(squish::GetStorageRequirements(source.width, source.height, flags));

    out.insert(out.end(), {'D', 'D', 'S', ' '});
    put32(out, 124); // header size
    put32(out, 0x1U | 0x2U | 0x4U | 0x1000U | 0x20000U |
                   0x80000U); // caps, height, width, pixel format, mip count, linear size
    put32(out, static_cast<std::uint32_t>(source.height));
    put32(out, static_cast<std::uint32_t>(source.width));
    put32(out, topSize); // bytes of the top level
    put32(out, 0);       // depth
    put32(out, mipCount);
    for (int i = 0; i < 11; ++i)
        put32(out, 0);
    put32(out, 32);   // pixel format size
    put32(out, 0x4U); // four-character code present
    out.insert(out.end(),
               {'D', 'X', 'T', static_cast<unsigned char>(format == BlockFormat::Dxt1 ? '1' : '5')});
    for (int i = 0; i < 5; ++i)
        put32(out, 0);                      // bit count and masks
    put32(out, 0x8U | 0x1000U | 0x400000U); // complex, texture, mipmap
    for (int i = 0; i < 4; ++i)
        put32(out, 0); // caps 2..4, reserved

    for (std::uint32_t m = 0; m < mipCount; ++m) {
        // A level narrower than 4 pixels still fills a whole 4 x 4 block, 8 bytes in DXT1 and 16
        // in DXT5, so the size is asked for at each level.
        const int size = squish::GetStorageRequirements(level.width, level.height, flags);
        std::vector<unsigned char> blocks(static_cast<std::size_t>(size));
        squish::CompressImage(level.pixels.data(), level.width, level.height, blocks.data(), flags);
        out.insert(out.end(), blocks.begin(), blocks.end());
        if (m + 1 < mipCount)
            level = halve(level);
    }
    return out;
}

bool writeDds(const Image& image, BlockFormat format, const std::string& path, std::string& error) {
    const std::vector<unsigned char> bytes = encodeDds(image, format);
    if (bytes.empty()) {
        error = "Texture sides must be powers of two: " + path;
        return false;
    }
    return writeBytes(bytes, path, error);
}

bool writePng(const Image& image, const std::string& path, std::string& error) {
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(image.width) * image.height * 3);
    // Keeps the first three channels and drops alpha; row 0 goes first to agree with
    // RowOrder::TopDown.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            rgb.insert(rgb.end(), image.at(x, y), image.at(x, y) + 3);
    const int failure = writePngFile(path, rgb.data(), static_cast<std::uint32_t>(image.width),
                                     static_cast<std::uint32_t>(image.height), RowOrder::TopDown, false);
    if (failure != 0) {
        error = "Could not write " + path + ": " + std::strerror(failure);
        return false;
    }
    return true;
}

bool writeText(const std::string& text, const std::string& path, std::string& error) {
    return writeBytes(std::vector<unsigned char>(text.begin(), text.end()), path, error);
}
