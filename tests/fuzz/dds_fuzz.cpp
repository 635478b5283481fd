// The texture reader on arbitrary file contents: it never reads outside the bytes, and it either
// gives a whole top level from inside the file or one line saying why not.

#include "framework/dds.h"
#include "fuzz/fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string message;
    const DdsImage image = decodeDdsImage(data, size, "fuzz.dds", message);
    if (image.empty()) {
        FUZZ_CHECK(message.rfind("Unable to load DDS image file ", 0) == 0);
        FUZZ_CHECK(message.find('\n') == std::string::npos);
        return 0;
    }
    FUZZ_CHECK(message.empty());
    FUZZ_CHECK(image.data.size() == image.size);
    FUZZ_CHECK(image.size + std::size_t{128} <= size);
    FUZZ_CHECK(image.width > 0 && image.height > 0);
    const std::uint32_t bytesPerBlock = image.internalFormat == compressedRgbaDxt1 ? 8 : 16;
    FUZZ_CHECK(image.size == blockCompressedSize(image.width, image.height, bytesPerBlock));
    return 0;
}
