#pragma once

#include <cstdint>
#include <string>

// Reads the framebuffer bound for reading and writes it upright as a plain-text PPM file named
// baseName + ".ppm" (relative to the working directory), replacing the previous one. A file that
// cannot be created is skipped with one line.
void saveScreenshot(const std::string& baseName, std::uint32_t width, std::uint32_t height);

// The PPM text of a picture given as OpenGL reads it: rows bottom-up, 3 bytes per pixel, tightly
// packed. The file's rows run top-down.
std::string encodePpm(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height);
