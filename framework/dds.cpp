/*
 * Reads the top level of a block-compressed DDS texture into memory, or explains why it cannot.
 * The whole file is loaded first; the leading bytes then choose a header reader, which fills a
 * common description of container, format, size and data offset. Decoding checks that description
 * step by step and copies pixel data only once the header and the real file length both cover it.
 * KTX and KMG files are recognized merely to name them in the refusal. A container left Unknown
 * means that no complete header was found, and an empty message means success.
 */
#include "framework/dds.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>

namespace {

constexpr std::size_t ddsMagicSize = 4;
constexpr std::size_t ddsHeaderSize = 124;
constexpr std::size_t dx10HeaderSize = 20;
// 4 + 124 = 128 bytes: pixel data starts here, or 20 bytes later when a DX10 header follows.
constexpr std::size_t ddsDataOffset = ddsMagicSize + ddsHeaderSize;

// Offsets from the start of the file.
constexpr std::size_t ddsHeightOffset = 12;
constexpr std::size_t ddsWidthOffset = 16;
constexpr std::size_t ddsPitchOffset = 20;
constexpr std::size_t ddsPixelFlagsOffset = 80;
constexpr std::size_t ddsFourCcOffset = 84;
// The DXGI format is the first field of the DX10 header, so it sits right where that header
// begins.
constexpr std::size_t dx10FormatOffset = ddsDataOffset;

constexpr std::uint32_t pixelFlagFourCc = 0x4;
// Set by some texture tools on block-compressed files whose colours are sRGB.
constexpr std::uint32_t pixelFlagSrgb = 0x40000000;

// DXGI formats of the DX10 header.
constexpr std::uint32_t dxgiBc1Unorm = 71;
constexpr std::uint32_t dxgiBc1Srgb = 72;
constexpr std::uint32_t dxgiBc2Unorm = 74;
constexpr std::uint32_t dxgiBc2Srgb = 75;
constexpr std::uint32_t dxgiBc3Unorm = 77;
constexpr std::uint32_t dxgiBc3Srgb = 78;

constexpr std::uint8_t ktxIdentifier[12] = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
constexpr std::size_t ktxHeaderSize = 64;
constexpr std::size_t ktxEndiannessOffset = 12;
constexpr std::size_t ktxInternalFormatOffset = 28;
constexpr std::size_t ktxWidthOffset = 36;
constexpr std::size_t ktxHeightOffset = 40;
// The file stores 0x04030201 in its writer's byte order. Fields are read as little-endian, so this
// value means they are already right, and 0x01020304 means each one must be swapped.
constexpr std::uint32_t ktxNativeEndian = 0x04030201;
constexpr std::uint32_t ktxSwappedEndian = 0x01020304;

constexpr std::uint8_t kmgIdentifier[5] = {0xAB, 'K', 'M', 'G', ' '};

// Built byte by byte, so neither the alignment of `at` nor the byte order of the machine matters:
// 00 01 00 00 gives 256. The casts come before the shifts because a byte of 0x80 or more, shifted
// by 24 as an int, would run into the sign bit. The caller must make sure that four bytes are
// there.
std::uint32_t readLittleEndian(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// Reverses the four bytes: 0x01020304 becomes 0x04030201.
std::uint32_t swapBytes(std::uint32_t value) {
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

// The array of five holds four letters and the closing zero, which is not read. "DXT1" gives
// 0x31545844, the same value readLittleEndian finds in a file holding those letters.
std::uint32_t fourCc(const char (&code)[5]) {
    return readLittleEndian(reinterpret_cast<const std::uint8_t*>(code));
}

bool startsWith(const std::uint8_t* bytes, std::size_t length, const std::uint8_t* prefix,
                std::size_t prefixSize) {
    // The length is compared first, so memcmp never reads past the end of a short file.
    return length >= prefixSize && std::memcmp(bytes, prefix, prefixSize) == 0;
}

BlockFormat withSrgb(BlockFormat linear, bool srgb) {
    if (!srgb) {
        return linear;
    }
    switch (linear) {
    case BlockFormat::Dxt1:
        return BlockFormat::Dxt1Srgb;
    case BlockFormat::Dxt3:
        return BlockFormat::Dxt3Srgb;
    case BlockFormat::Dxt5:
        return BlockFormat::Dxt5Srgb;
    default:
        return linear;
    }
}

// BC1, BC2 and BC3 are the DXGI names for the DXT1, DXT3 and DXT5 block layouts.
BlockFormat formatFromDxgi(std::uint32_t dxgi) {
    switch (dxgi) {
    case dxgiBc1Unorm:
        return BlockFormat::Dxt1;
    case dxgiBc1Srgb:
        return BlockFormat::Dxt1Srgb;
    case dxgiBc2Unorm:
        return BlockFormat::Dxt3;
    case dxgiBc2Srgb:
        return BlockFormat::Dxt3Srgb;
    case dxgiBc3Unorm:
        return BlockFormat::Dxt5;
    case dxgiBc3Srgb:
        return BlockFormat::Dxt5Srgb;
    default:
        return BlockFormat::Unsupported;
    }
}

BlockFormat formatFromGl(std::uint32_t internalFormat) {
    switch (internalFormat) {
    case 0x83F0: // RGB DXT1
    case 0x83F1: // RGBA DXT1
        return BlockFormat::Dxt1;
    case 0x83F2:
        return BlockFormat::Dxt3;
    case 0x83F3:
        return BlockFormat::Dxt5;
    case 0x8C4C: // sRGB DXT1
    case 0x8C4D: // sRGB alpha DXT1
        return BlockFormat::Dxt1Srgb;
    case 0x8C4E:
        return BlockFormat::Dxt3Srgb;
    case 0x8C4F:
        return BlockFormat::Dxt5Srgb;
    default:
        return BlockFormat::Unsupported;
    }
}

// Expects the magic to have been checked already. The container is set only on the exits where the
// header is complete, so a file cut short comes back as Unknown and unknownContainerReason can
// tell how.
TextureHeader readDdsHeader(const std::uint8_t* bytes, std::size_t length) {
    TextureHeader header;
    if (length < ddsDataOffset) {
        return header;
    }
    header.height = readLittleEndian(bytes + ddsHeightOffset);
    header.width = readLittleEndian(bytes + ddsWidthOffset);
    header.pitchOrLinearSize = readLittleEndian(bytes + ddsPitchOffset);
    header.dataOffset = ddsDataOffset;

    std::uint32_t pixelFlags = readLittleEndian(bytes + ddsPixelFlagsOffset);
    std::uint32_t code = readLittleEndian(bytes + ddsFourCcOffset);
    if ((pixelFlags & pixelFlagFourCc) == 0) {
        header.container = TextureContainer::Dds; // uncompressed: known, but not ours to upload
        return header;
    }
    if (code == fourCc("DX10")) {
        if (length < ddsDataOffset + dx10HeaderSize) {
            return header; // cut short inside the extension header
        }
        header.hasDx10Header = true;
        header.dataOffset = ddsDataOffset + dx10HeaderSize;
        // The sRGB pixel flag is not consulted here, since DXGI has separate format numbers for
        // sRGB.
        header.format = formatFromDxgi(readLittleEndian(bytes + dx10FormatOffset));
    } else {
        bool srgb = (pixelFlags & pixelFlagSrgb) != 0;
        if (code == fourCc("DXT1")) {
            header.format = withSrgb(BlockFormat::Dxt1, srgb);
        } else if (code == fourCc("DXT3")) {
            header.format = withSrgb(BlockFormat::Dxt3, srgb);
        } else if (code == fourCc("DXT5")) {
            header.format = withSrgb(BlockFormat::Dxt5, srgb);
        }
    }
    header.container = TextureContainer::Dds;
    return header;
}

// Called once the identifier has matched. A short header or an endianness field with neither
// expected value leaves the container Unknown, and the file is then described by its first bytes.
TextureHeader readKtxHeader(const std::uint8_t* bytes, std::size_t length) {
    TextureHeader header;
    if (length < ktxHeaderSize) {
        return header;
    }
    std::uint32_t endianness = readLittleEndian(bytes + ktxEndiannessOffset);
    if (endianness != ktxNativeEndian && endianness != ktxSwappedEndian) {
        return header;
    }
    // Reads one header field in the file's own byte order; the length check above covers each
    // offset used with it.
    auto field = [&](std::size_t offset) {
        std::uint32_t value = readLittleEndian(bytes + offset);
        return endianness == ktxNativeEndian ? value : swapBytes(value);
    };
    header.container = TextureContainer::Ktx;
    header.format = formatFromGl(field(ktxInternalFormatOffset));
    header.width = field(ktxWidthOffset);
    header.height = field(ktxHeightOffset);
    return header;
}

const char* formatName(BlockFormat format) {
    switch (format) {
    case BlockFormat::Dxt1:
    case BlockFormat::Dxt1Srgb:
        return "BC1";
    case BlockFormat::Dxt3:
    case BlockFormat::Dxt3Srgb:
        return "BC2";
    case BlockFormat::Dxt5:
    case BlockFormat::Dxt5Srgb:
        return "BC3";
    default:
        return "unknown";
    }
}

// Writes at most four bytes, each as two digits from its high and low halves: 0x4B becomes "4B". A
// shorter file gives fewer.
std::string firstBytesInHex(const std::uint8_t* bytes, std::size_t length) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < length && i < ddsMagicSize; ++i) {
        if (i > 0) {
            text += ' ';
        }
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xF];
    }
    return text;
}

// Why bytes that gave no header at all are not a texture we read.
std::string unknownContainerReason(const std::uint8_t* bytes, std::size_t length) {
    static const std::uint8_t ddsMagic[ddsMagicSize] = {'D', 'D', 'S', ' '};
    if (length == 0) {
        return "the file is empty";
    }
    if (!startsWith(bytes, length, ddsMagic, ddsMagicSize)) {
        return "not a DDS file: it starts with " + firstBytesInHex(bytes, length) + ", not \"DDS \"";
    }
    if (length < ddsDataOffset) {
        return "the file is " + std::to_string(length) + " bytes, shorter than the " +
               std::to_string(ddsDataOffset) + "-byte DDS header";
    }
    // What remains has the magic and at least 128 bytes and still no container, which
    // readDdsHeader leaves only when the DX10 extension is cut short.
    return "the file ends inside its DX10 header";
}

} // namespace

TextureHeader readTextureHeader(const std::uint8_t* bytes, std::size_t length) {
    // The data pointer of an empty vector may be null, so an empty file can arrive this way.
    if (bytes == nullptr) {
        return TextureHeader{};
    }
    static const std::uint8_t ddsMagic[ddsMagicSize] = {'D', 'D', 'S', ' '};
    if (startsWith(bytes, length, ddsMagic, ddsMagicSize)) {
        return readDdsHeader(bytes, length);
    }
    if (startsWith(bytes, length, ktxIdentifier, sizeof(ktxIdentifier))) {
        return readKtxHeader(bytes, length);
    }
    if (startsWith(bytes, length, kmgIdentifier, sizeof(kmgIdentifier))) {
        TextureHeader header;
        header.container = TextureContainer::Kmg;
        return header;
    }
    return TextureHeader{};
}

// Blocks cover 4 x 4 pixels and partly used ones count in full, hence the rounding up: 5 x 4
// pixels at 8 bytes per block need 2 x 1 blocks, 16 bytes. Widening to 64 bits before adding 3
// keeps sides near 2^32 from wrapping to a tiny count.
std::uint64_t blockCompressedSize(std::uint32_t width, std::uint32_t height, std::uint32_t bytesPerBlock) {
    std::uint64_t blocksAcross = (static_cast<std::uint64_t>(width) + 3) / 4;
    std::uint64_t blocksDown = (static_cast<std::uint64_t>(height) + 3) / 4;
    std::uint64_t blocks = blocksAcross * blocksDown; // at most 2^60
    // Sides near 2^32 would wrap the byte count; no file holds that much anyway.
    if (bytesPerBlock != 0 && blocks > std::numeric_limits<std::uint64_t>::max() / bytesPerBlock) {
        // The largest value works as "too big", failing any later comparison with a 32-bit size.
        // Two sides of 2^32 - 1 give 2^60 blocks, and at 16 bytes each that would be 2^64, which
        // wraps to 0.
        return std::numeric_limits<std::uint64_t>::max();
    }
    return blocks * bytesPerBlock;
}

DdsImage decodeDdsImage(const std::uint8_t* bytes, std::size_t length, const std::string& path,
                        std::string& message) {
    // Callers tell success by an empty message, so text from an earlier call must not survive.
    message.clear();
    TextureHeader header = readTextureHeader(bytes, length);

    const std::string refused = "Unable to load DDS image file from path[" + path + "]: ";
    // Other containers are known only to say what they are: a renamed KTX or KMG file.
    if (header.container == TextureContainer::Kmg || header.container == TextureContainer::Ktx) {
        message = refused + (header.container == TextureContainer::Kmg ? "a KMG" : "a KTX") +
                  " file, not DDS; only DDS files are read";
        return DdsImage{};
    }
    if (header.container == TextureContainer::Unknown) {
        message = refused + unknownContainerReason(bytes, length);
        return DdsImage{};
    }
    // A zero side would need 0 bytes and so pass both size checks below.
    if (header.width == 0 || header.height == 0) {
        message = refused + "the header gives a size of " + std::to_string(header.width) + " x " +
                  std::to_string(header.height) + " pixels";
        return DdsImage{};
    }

    std::uint32_t internalFormat = 0;
    std::uint32_t bytesPerBlock = 0;
    switch (header.format) {
    case BlockFormat::Dxt1:
    case BlockFormat::Dxt1Srgb:
        internalFormat = compressedRgbaDxt1;
        bytesPerBlock = 8;
        break;
    case BlockFormat::Dxt3:
    case BlockFormat::Dxt3Srgb:
        internalFormat = compressedRgbaDxt3;
        bytesPerBlock = 16;
        break;
    case BlockFormat::Dxt5:
    case BlockFormat::Dxt5Srgb:
        internalFormat = compressedRgbaDxt5;
        bytesPerBlock = 16;
        break;
    case BlockFormat::Unsupported:
        message = "Unable to load DDS image file [" + path + "] due to an unsupported format.";
        return DdsImage{};
    }
    // For example, 256 x 256 pixels of DXT1 are 64 x 64 blocks of 8 bytes, 32768 in all.
    std::uint64_t size = blockCompressedSize(header.width, header.height, bytesPerBlock);
    // Comes after the format switch, so formatName is asked only about formats that have a name
    // here; other DXGI formats were refused as unsupported.
    if (header.hasDx10Header) {
        message = "Unable to load DDS image file [" + path + "]: " + formatName(header.format) +
                  " with a DX10 header is not supported; save it with a DXT1/DXT3/DXT5 header.";
        return DdsImage{};
    }
    // A larger announced size is accepted, because only the top level is taken from the file.
    if (header.pitchOrLinearSize < size) {
        message = "Unable to load DDS image file [" + path + "]: its header announces " +
                  std::to_string(header.pitchOrLinearSize) + " bytes of image data, the top level needs " +
                  std::to_string(size) + ".";
        return DdsImage{};
    }
    // Cannot wrap below zero: readDdsHeader reports a DDS container only when the file is at least
    // as long as its data offset.
    std::size_t available = length - header.dataOffset;
    if (size > available || size > std::numeric_limits<std::uint32_t>::max()) {
        message = "Unable to load DDS image file [" + path + "]: the file ends after " +
                  std::to_string(available) + " bytes of image data, the top level needs " +
                  std::to_string(size) + ".";
        return DdsImage{};
    }

    DdsImage image;
    const std::uint8_t* first = bytes + header.dataOffset;
    // Copies the pixels, so the image does not depend on `bytes` afterwards. Whatever follows the
    // top level, such as smaller mipmaps, is left out.
    image.data.assign(first, first + static_cast<std::size_t>(size));
    image.width = header.width;
    image.height = header.height;
    image.size = static_cast<std::uint32_t>(size);
    image.internalFormat = internalFormat;
    return image;
}

DdsImage loadDdsImage(const std::string& path) {
    // C streams: a read error (a folder at the path, a failing disk) ends the read quietly,
    // where the C++ stream buffer would throw from inside the iterator.
    std::vector<std::uint8_t> bytes;
    int error = 0;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        std::uint8_t chunk[65536];
        std::size_t got = 0;
        // Cleared so that a value left by some earlier call is not reported as the cause of a read
        // error.
        errno = 0;
        while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0) {
            bytes.insert(bytes.end(), chunk, chunk + got);
        }
        // fread returns 0 both at the end of the file and on an error; only ferror tells them
        // apart. errno is saved before fclose can change it, with EIO standing in when the library
        // set none.
        if (std::ferror(file) != 0) {
            error = errno != 0 ? errno : EIO;
        }
        std::fclose(file);
    } else {
        error = errno != 0 ? errno : ENOENT;
    }
    // Bytes gathered before a read error are dropped, so a partly read file is never decoded as if
    // it were whole.
    if (error != 0) {
        std::cout << "Unable to load DDS image file from path[" << path << "]: " << std::strerror(error)
                  << std::endl;
        return DdsImage{};
    }
    std::string message;
    DdsImage image = decodeDdsImage(bytes.data(), bytes.size(), path, message);
    // Every refusal carries a message and leaves the image empty, so printing it is all that
    // remains to do before returning.
    if (!message.empty()) {
        std::cout << message << std::endl;
    }
    return image;
}
