/*
 * Checks the DDS reader against files built in memory, so each header field can be set wrong on
 * its own. A DdsLayout describes a file, makeDds turns it into bytes, and decodeCases pairs such
 * bytes with the message and image expected of decodeDdsImage. Further tests compare
 * blockCompressedSize with worked sizes, feed randomly damaged files to the decoder, and run
 * loadDdsImage on real paths while capturing standard output. Expected sizes rest on one rule: DXT
 * blocks cover 4x4 pixels, and partial blocks count as whole ones.
 */
#include "framework/dds.h"

#include "support/process.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Stores the value lowest byte first whatever the host's byte order, so 0x04030201 becomes 01 02
// 03 04. Nothing is bounds-checked: the vector must already hold offset + 4 bytes.
void putWord(Bytes& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// Packs four characters so that putWord writes them back in reading order: "DXT1" becomes
// 0x31545844. Exactly four characters are read and a zero does not end the text, which lets a case
// pass four zero characters for an empty code. The casts through unsigned char keep a character
// above 127 from spreading its sign bit over the others.
std::uint32_t code(const char* text) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[3])) << 24;
}

constexpr std::uint32_t fourCcFlag = 0x4;
constexpr std::uint32_t srgbFlag = 0x40000000;
constexpr std::uint32_t rgbaFlags = 0x41; // uncompressed RGB with alpha

// A DDS file as a texture tool writes it: magic, 124-byte header, optional DX10 header, then
// `dataBytes` bytes of counting data.
struct DdsLayout {
    // The defaults form a consistent file: 4x4 pixels are one DXT1 block, which takes 8 bytes,
    // matching both pitch and dataBytes.
    std::uint32_t width = 4;
    std::uint32_t height = 4;
    std::uint32_t pixelFlags = fourCcFlag;
    std::uint32_t fourCc = code("DXT1");
    // The size the header announces. It is separate from dataBytes so that a case can make the
    // header and the real length disagree.
    std::uint32_t pitch = 8;
    std::size_t dataBytes = 8;
    std::uint32_t dxgiFormat = 0; // non-zero: add a DX10 header with this format
};

// Builds the file in one zero-filled buffer, so a field that is not written below reads as 0. No
// value is checked for sense, because many cases need a header that contradicts itself.
Bytes makeDds(const DdsLayout& layout) {
    // The 4-byte magic and the 124-byte header make 128; a DX10 header adds 20, moving the data to
    // offset 148.
    std::size_t headerBytes = 128 + (layout.dxgiFormat != 0 ? 20 : 0);
    Bytes bytes(headerBytes + layout.dataBytes, 0);
    std::memcpy(bytes.data(), "DDS ", 4);
    putWord(bytes, 4, 124);
    putWord(bytes, 8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000); // caps, height, width, pixel format, linear size
    putWord(bytes, 12, layout.height);
    putWord(bytes, 16, layout.width);
    putWord(bytes, 20, layout.pitch);
    putWord(bytes, 76, 32);
    putWord(bytes, 80, layout.pixelFlags);
    // With a DX10 header this code replaces layout.fourCc, so the "DXT1" or "DXT5" given to such a
    // case never reaches the file.
    putWord(bytes, 84, layout.dxgiFormat != 0 ? code("DX10") : layout.fourCc);
    // The bit count per pixel has meaning only for uncompressed data, so it stays 0 when a
    // four-character code names the format.
    if ((layout.pixelFlags & fourCcFlag) == 0) {
        putWord(bytes, 88, 32);
    }
    putWord(bytes, 108, 0x1000);
    if (layout.dxgiFormat != 0) {
        putWord(bytes, 128, layout.dxgiFormat);
        putWord(bytes, 132, 3); // 2D
        putWord(bytes, 140, 1); // one array element
    }
    for (std::size_t i = 0; i < layout.dataBytes; ++i) {
        // Counts in steps of 7 modulo 256: 1, 8, 15 and so on. Since 7 is odd, no value repeats
        // within 256 bytes, so a copy taken from a wrong offset does not match.
        bytes[headerBytes + i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    return bytes;
}

// A KTX 1 file header (64 bytes) followed by some data.
Bytes makeKtx(std::uint32_t glInternalFormat, std::uint32_t width, std::uint32_t height) {
    const std::uint8_t identifier[12] = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
    Bytes bytes(64 + 64, 0);
    std::memcpy(bytes.data(), identifier, sizeof(identifier));
    // The byte order mark of KTX: stored as 01 02 03 04, it tells a reader that the words of the
    // header are little-endian.
    putWord(bytes, 12, 0x04030201);
    putWord(bytes, 28, glInternalFormat);
    putWord(bytes, 32, 0x1908);
    putWord(bytes, 36, width);
    putWord(bytes, 40, height);
    putWord(bytes, 52, 1);
    putWord(bytes, 56, 1);
    return bytes;
}

// Only the 13-byte signature is filled in; the other 51 bytes stay zero, as the case expects a
// refusal that names the kind of file.
Bytes makeKmg() {
    Bytes bytes(64, 0);
    const std::uint8_t identifier[] = {0xAB, 'K', 'M', 'G', ' ', '1', '0', '0', 0xBB, '\r', '\n', 0x1A, '\n'};
    std::memcpy(bytes.data(), identifier, sizeof(identifier));
    return bytes;
}

// Works on its own copy of the bytes. A length above the current size would pad with zeros instead
// of cutting.
Bytes truncated(Bytes bytes, std::size_t length) {
    bytes.resize(length);
    return bytes;
}

// Takes the characters without the terminating zero, so "DDS " gives the 4 bytes that the expected
// message counts.
Bytes textBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Selects how the message is compared: None wants it empty, FromPath and Unsupported want an exact
// line, and OwnRefusal wants a fixed start with ownWords somewhere in the line.
enum class Line { None, FromPath, Unsupported, OwnRefusal };

struct DecodeCase {
    const char* name;
    Bytes file;
    Line line;
    std::uint32_t size;           // expected byte size of a loaded image, 0 when nothing loads
    std::uint32_t internalFormat; // expected GL format of a loaded image
    const char* ownWords;         // words our own refusal lines must hold; the reason of a "from path" line
};

// Takes pitch and data length as given and does not derive them from the sides, so the caller
// works out the right values or chooses wrong ones on purpose.
DdsLayout ddsLayout(std::uint32_t width, std::uint32_t height, const char* fourCc, std::uint32_t pitch,
                    std::size_t data) {
    DdsLayout s;
    s.width = width;
    s.height = height;
    s.fourCc = code(fourCc);
    s.pitch = pitch;
    s.dataBytes = data;
    return s;
}

// Replaces the flags as a whole; a layout that keeps its four-character code has to pass
// fourCcFlag again along with the new bit.
DdsLayout withFlags(DdsLayout s, std::uint32_t flags) {
    s.pixelFlags = flags;
    return s;
}

DdsLayout withDxgi(DdsLayout s, std::uint32_t dxgi) {
    s.dxgiFormat = dxgi;
    return s;
}

// Sizes follow from whole blocks: 6x10 in DXT1 is 2 x 3 blocks of 8 bytes, so 48, and 5x3 in DXT5
// is 2 x 1 blocks of 16, so 32. The refusals sit right at that limit, with 47 bytes of data or a
// pitch of 47 where 48 are needed. At 65536x4 the pitch is honest, 16384 x 8 = 131072, but only 64
// bytes follow.
std::vector<DecodeCase> decodeCases() {
    // The largest 32-bit side. Rounding it up in 32 bits would wrap, as adding 3 gives 2 and so 0
    // blocks, and the tiny file would seem large enough.
    const std::uint32_t huge = 0xFFFFFFFFu;
    return {
        {"DXT1 6x10 rounds up to whole blocks", makeDds(ddsLayout(6, 10, "DXT1", 48, 48)), Line::None, 48,
         0x83F1, ""},
        {"DXT3 8x8", makeDds(ddsLayout(8, 8, "DXT3", 64, 64)), Line::None, 64, 0x83F2, ""},
        {"DXT5 5x3", makeDds(ddsLayout(5, 3, "DXT5", 32, 32)), Line::None, 32, 0x83F3, ""},
        {"DXT5 1x1 is one block", makeDds(ddsLayout(1, 1, "DXT5", 16, 16)), Line::None, 16, 0x83F3, ""},
        {"sRGB DXT5 goes up as linear DXT5",
         makeDds(withFlags(ddsLayout(4, 4, "DXT5", 16, 16), fourCcFlag | srgbFlag)), Line::None, 16, 0x83F3,
         ""},
        {"mipmaps after the top level are ignored", makeDds(ddsLayout(8, 8, "DXT1", 32, 32 + 8 + 8)),
         Line::None, 32, 0x83F1, ""},
        {"a pitch larger than the top level is fine", makeDds(ddsLayout(4, 4, "DXT1", 4096, 8)), Line::None,
         8, 0x83F1, ""},
        {"DX10 BC1", makeDds(withDxgi(ddsLayout(4, 4, "DXT1", 8, 8), 71)), Line::OwnRefusal, 0, 0, "DX10"},
        {"DX10 BC1 sRGB", makeDds(withDxgi(ddsLayout(4, 4, "DXT1", 8, 8), 72)), Line::OwnRefusal, 0, 0,
         "DX10"},
        {"DX10 BC2", makeDds(withDxgi(ddsLayout(4, 4, "DXT3", 16, 16), 74)), Line::OwnRefusal, 0, 0, "DX10"},
        {"DX10 BC2 sRGB", makeDds(withDxgi(ddsLayout(4, 4, "DXT3", 16, 16), 75)), Line::OwnRefusal, 0, 0,
         "DX10"},
        {"DX10 BC3", makeDds(withDxgi(ddsLayout(4, 4, "DXT5", 16, 16), 77)), Line::OwnRefusal, 0, 0, "DX10"},
        {"DX10 BC3 sRGB", makeDds(withDxgi(ddsLayout(4, 4, "DXT5", 16, 16), 78)), Line::OwnRefusal, 0, 0,
         "DX10"},
        {"DX10 RGBA8", makeDds(withDxgi(ddsLayout(4, 4, "DXT1", 64, 64), 28)), Line::Unsupported, 0, 0, ""},
        {"DX10 header cut short", truncated(makeDds(withDxgi(ddsLayout(4, 4, "DXT1", 8, 8), 71)), 140),
         Line::FromPath, 0, 0, "the file ends inside its DX10 header"},
        {"uncompressed RGBA", makeDds(withFlags(ddsLayout(4, 4, "\0\0\0\0", 16, 64), rgbaFlags)),
         Line::Unsupported, 0, 0, ""},
        {"premultiplied DXT2", makeDds(ddsLayout(4, 4, "DXT2", 16, 16)), Line::Unsupported, 0, 0, ""},
        {"KTX with DXT5 blocks", makeKtx(0x83F3, 4, 4), Line::FromPath, 0, 0,
         "a KTX file, not DDS; only DDS files are read"},
        {"KTX with sRGB DXT1 blocks", makeKtx(0x8C4D, 4, 4), Line::FromPath, 0, 0,
         "a KTX file, not DDS; only DDS files are read"},
        {"KTX with RGBA8", makeKtx(0x8058, 4, 4), Line::FromPath, 0, 0,
         "a KTX file, not DDS; only DDS files are read"},
        {"KMG", makeKmg(), Line::FromPath, 0, 0, "a KMG file, not DDS; only DDS files are read"},
        {"block data one byte short", makeDds(ddsLayout(6, 10, "DXT1", 48, 47)), Line::OwnRefusal, 0, 0,
         "ends after 47"},
        {"no block data at all", makeDds(ddsLayout(8, 8, "DXT5", 64, 0)), Line::OwnRefusal, 0, 0,
         "ends after 0"},
        {"pitch field smaller than the top level", makeDds(ddsLayout(6, 10, "DXT1", 47, 48)),
         Line::OwnRefusal, 0, 0, "announces 47"},
        {"pitch field zero", makeDds(ddsLayout(4, 4, "DXT5", 0, 16)), Line::OwnRefusal, 0, 0, "announces 0"},
        {"zero width", makeDds(ddsLayout(0, 4, "DXT1", 8, 8)), Line::FromPath, 0, 0,
         "the header gives a size of 0 x 4 pixels"},
        {"zero height", makeDds(ddsLayout(4, 0, "DXT1", 8, 8)), Line::FromPath, 0, 0,
         "the header gives a size of 4 x 0 pixels"},
        {"huge sides that overflow 32 bits", makeDds(ddsLayout(huge, huge, "DXT5", huge, 16)),
         Line::OwnRefusal, 0, 0, "announces 4294967295"},
        {"huge width with an honest-looking pitch", makeDds(ddsLayout(65536, 4, "DXT1", 131072, 64)),
         Line::OwnRefusal, 0, 0, "needs 131072"},
        {"header cut short", truncated(makeDds(ddsLayout(4, 4, "DXT1", 8, 8)), 100), Line::FromPath, 0, 0,
         "the file is 100 bytes, shorter than the 128-byte DDS header"},
        {"magic alone", textBytes("DDS "), Line::FromPath, 0, 0,
         "the file is 4 bytes, shorter than the 128-byte DDS header"},
        {"empty file", Bytes{}, Line::FromPath, 0, 0, "the file is empty"},
        {"arbitrary text", textBytes("this is not a texture, just some words in a file"), Line::FromPath, 0,
         0, "not a DDS file: it starts with 74 68 69 73, not \"DDS \""},
        {"a PNG signature", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13}, Line::FromPath,
         0, 0, "not a DDS file: it starts with 89 50 4E 47, not \"DDS \""},
        {"two bytes", Bytes{'D', 'D'}, Line::FromPath, 0, 0,
         "not a DDS file: it starts with 44 44, not \"DDS \""},
    };
}

TEST(DdsDecode, EveryKindOfFileGetsItsLineAndOnlyWholeTopLevelsLoad) {
    const std::string path = "/textures/sample.dds";
    for (const DecodeCase& c : decodeCases()) {
        // Names the case in each failure below, since all cases share the same checks.
        SCOPED_TRACE(c.name);
        // An exactly sized heap copy, so a read past the end shows under the address sanitizer.
        std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[c.file.size() + (c.file.empty() ? 1 : 0)]);
        std::copy(c.file.begin(), c.file.end(), exact.get());
        // Starts with text in it, so a successful decode passes only if it clears the message.
        std::string message = "left over";
        DdsImage image = decodeDdsImage(exact.get(), c.file.size(), path, message);

        switch (c.line) {
        case Line::None:
            EXPECT_EQ(message, "");
            break;
        case Line::FromPath:
            EXPECT_EQ(message, "Unable to load DDS image file from path[" + path + "]: " + c.ownWords);
            break;
        case Line::Unsupported:
            EXPECT_EQ(message, "Unable to load DDS image file [" + path + "] due to an unsupported format.");
            break;
        case Line::OwnRefusal:
            // Searching backwards from position 0 can match only at the start, so this tests the
            // prefix; the words after it are left to the next check.
            EXPECT_EQ(message.rfind("Unable to load DDS image file [" + path + "]", 0), 0u) << message;
            EXPECT_NE(message.find(c.ownWords), std::string::npos) << message;
            // The decoder returns the line without its newline; loadDdsImage's output ends with
            // one.
            EXPECT_EQ(message.find('\n'), std::string::npos);
            break;
        }

        // A size of 0 marks a refusal, which must leave the image empty as well as give the
        // message. There are no pixels to compare then.
        if (c.size == 0) {
            EXPECT_TRUE(image.empty());
            continue;
        }
        ASSERT_FALSE(image.empty());
        EXPECT_EQ(image.size, c.size);
        EXPECT_EQ(image.data.size(), c.size);
        EXPECT_EQ(image.internalFormat, c.internalFormat);
        // The data starts at 128 because none of the cases that load has a DX10 header. Comparing
        // only image.data.size() bytes leaves mipmaps behind the top level out.
        EXPECT_TRUE(std::equal(image.data.begin(), image.data.end(), c.file.begin() + 128));
        // Joins the two low bytes of the stored width, which is enough because the sides in the
        // loading cases are at most 10.
        EXPECT_EQ(image.width, c.file[16] | c.file[17] << 8);
        EXPECT_EQ(image.height, c.file[12] | c.file[13] << 8);
    }
}

TEST(DdsDecode, TopLevelSizeCountsWholeBlocksWithoutOverflow) {
    struct SizeCase {
        std::uint32_t width, height, bytesPerBlock;
        std::uint64_t size;
    };
    // Sides of 5x5 need 2 x 2 blocks, so 64 bytes at 16 a block. The largest side rounds up to
    // 2^30 blocks, so the square has 2^60: at 8 bytes each that is 2^63 and still fits, at 16 it
    // is 2^64, one more than 64 bits hold.
    const SizeCase cases[] = {
        {6, 10, 8, 48},
        {4, 4, 16, 16},
        {1, 1, 8, 8},
        {5, 5, 16, 64},
        {0, 7, 8, 0},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 8, 0x40000000ull * 0x40000000ull * 8},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 16, 0xFFFFFFFFFFFFFFFFull}, // saturates instead of wrapping to 0
    };
    for (const SizeCase& c : cases) {
        EXPECT_EQ(blockCompressedSize(c.width, c.height, c.bytesPerBlock), c.size)
            << c.width << "x" << c.height;
    }
}

// Thousands of damaged headers: the reader must never look outside the bytes it is given (run
// under the address sanitizer to see it), and whatever it accepts must be a whole top level
// taken from inside the file.
TEST(DdsDecode, MutatedFilesNeverReadOutsideTheirBytes) {
    // The first two seeds load when undamaged, the second with two mipmaps behind its 128-byte top
    // level. The DX10 and KTX seeds begin on the refusal paths.
    const std::vector<Bytes> seeds = {
        makeDds(ddsLayout(6, 10, "DXT1", 48, 48)),
        makeDds(ddsLayout(16, 8, "DXT5", 128, 128 + 32 + 16)),
        makeDds(withDxgi(ddsLayout(4, 4, "DXT5", 16, 16), 77)),
        makeKtx(0x83F3, 8, 8),
    };
    // A fixed seed repeats the same files on each run, so a failure can be reproduced.
    std::mt19937 random(20240611u);
    int loaded = 0;
    for (int round = 0; round < 6000; ++round) {
        Bytes file = seeds[round % seeds.size()];
        int mutations = 1 + static_cast<int>(random() % 6);
        for (int m = 0; m < mutations; ++m) {
            // Keeps the damage in the first 160 bytes, where the headers lie, instead of spending
            // it on block data that has no structure to break.
            std::size_t at = random() % std::min<std::size_t>(file.size(), 160);
            switch (random() % 3) {
            case 0:
                file[at] = static_cast<std::uint8_t>(random());
                break;
            case 1:
                file[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
                break;
            default:
                if (at + 4 <= file.size()) {
                    const std::uint32_t extremes[] = {0,          1,           3,           4,
                                                      0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 0x10000};
                    // Rounding down to a multiple of 4 overwrites one whole header field: a
                    // position of 18 becomes 16, the width. It moves only backwards, so the bounds
                    // check above still holds.
                    putWord(file, at & ~std::size_t{3}, extremes[random() % 8]);
                }
                break;
            }
        }
        if (random() % 4 == 0) {
            // About a quarter of the files are cut to a length from 0 up to and including their
            // full size.
            file.resize(random() % (file.size() + 1));
        }

        std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[file.size() + 1]);
        std::copy(file.begin(), file.end(), exact.get());
        std::string message;
        DdsImage image = decodeDdsImage(exact.get(), file.size(), "fuzz.dds", message);
        if (!image.empty()) {
            ++loaded;
            ASSERT_EQ(image.data.size(), image.size);
            // An accepted image has to fit in the file behind the 128-byte header, even after the
            // file was cut.
            ASSERT_LE(image.size + 128u, file.size());
            ASSERT_EQ(image.size, blockCompressedSize(image.width, image.height,
                                                      image.internalFormat == 0x83F1 ? 8 : 16));
            ASSERT_TRUE(message.empty());
        }
    }
    EXPECT_GT(loaded, 0); // the mutations left some files whole, so acceptance was exercised too
}

// The two paths fail at different steps on Linux: a missing file cannot be opened, while a
// directory can be opened for reading and fails on the read. Both must end in the same line with
// the system's reason.
TEST(DdsLoad, FilesThatCannotBeReadGiveTheFromPathLineWithTheReason) {
    TempTree tree;
    std::string directory = tree.makeDirectory("a_folder.dds");
    const std::pair<std::string, std::string> cases[] = {
        {tree.path("absent.dds"), "No such file or directory"}, {directory, "Is a directory"}};
    for (const auto& [path, reason] : cases) {
        testing::internal::CaptureStdout();
        DdsImage image = loadDdsImage(path);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Unable to load DDS image file from path[" + path + "]: " + reason + "\n");
        EXPECT_TRUE(image.empty());
    }
}

// Success must print nothing, and a refusal one line.
TEST(DdsLoad, AFileOnDiskLoadsItsTopLevelAndRefusalsWriteOneLine) {
    TempTree tree;
    Bytes good = makeDds(ddsLayout(6, 10, "DXT1", 48, 48));
    std::string goodPath = tree.write("good.dds", std::string(good.begin(), good.end()));
    testing::internal::CaptureStdout();
    DdsImage image = loadDdsImage(goodPath);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(image.size, 48u);
    EXPECT_EQ(image.width, 6u);
    EXPECT_EQ(image.height, 10u);

    // 8x8 in DXT5 needs 2 x 2 x 16 = 64 bytes, which the header announces, but only 10 follow.
    Bytes shortFile = makeDds(ddsLayout(8, 8, "DXT5", 64, 10));
    std::string shortPath = tree.write("short.dds", std::string(shortFile.begin(), shortFile.end()));
    testing::internal::CaptureStdout();
    EXPECT_TRUE(loadDdsImage(shortPath).empty());
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output.find("Unable to load DDS image file [" + shortPath + "]"), 0u) << output;
    // The first newline is also the last character, so there is exactly one line. Empty output
    // already fails the check above.
    EXPECT_EQ(output.find('\n'), output.size() - 1);
}

} // namespace
