#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The top level of a block-compressed texture file, ready for glCompressedTexImage2D.
struct DdsImage {
    std::vector<std::uint8_t> data; // the top level's blocks; empty means there is no image
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t size = 0;           // bytes handed to the driver
    std::uint32_t internalFormat = 0; // GL compressed internal format

    bool empty() const { return data.empty(); }
};

// Containers the header reader recognises. Only DDS is ever uploaded; the others are known so
// a renamed one can be named in the line that turns it away.
enum class TextureContainer { Unknown, Dds, Ktx, Kmg };

enum class BlockFormat { Unsupported, Dxt1, Dxt1Srgb, Dxt3, Dxt3Srgb, Dxt5, Dxt5Srgb };

// What the header of a texture file says. container is Unknown when the bytes are no container
// we know or are cut short inside the header.
struct TextureHeader {
    TextureContainer container = TextureContainer::Unknown;
    BlockFormat format = BlockFormat::Unsupported;
    bool hasDx10Header = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t pitchOrLinearSize = 0; // DDS only
    std::size_t dataOffset = 0;          // DDS only: first byte of the top level
};

// GL compressed internal formats of the three block formats (sRGB files use the linear ones).
constexpr std::uint32_t compressedRgbaDxt1 = 0x83F1;
constexpr std::uint32_t compressedRgbaDxt3 = 0x83F2;
constexpr std::uint32_t compressedRgbaDxt5 = 0x83F3;

// Reads the container header; never looks past `length` bytes.
TextureHeader readTextureHeader(const std::uint8_t* bytes, std::size_t length);

// Bytes of a top level of width x height pixels in 4x4 blocks; 64-bit, so no size overflows.
std::uint64_t blockCompressedSize(std::uint32_t width, std::uint32_t height, std::uint32_t bytesPerBlock);

// The whole load decision over a file's bytes, without touching the file system or GL.
// `message` receives the line to write for the player ("Unable to load DDS image file ...", with
// the reason after it), or stays empty when the file loads.
DdsImage decodeDdsImage(const std::uint8_t* bytes, std::size_t length, const std::string& path,
                        std::string& message);

// Loads the top level of the DDS file at `path` (an already located file), writing a line
// when it cannot. An empty result means there is nothing to upload.
DdsImage loadDdsImage(const std::string& path);
