#pragma once

#include <cstdint>
#include <string>

// Reads the framebuffer bound for reading and writes it upright as a plain-text PPM file named
// baseName + ".ppm" (relative to the working directory), replacing the previous one. A picture
// that cannot be written leaves the previous file as it was and gets one line with the reason
// ("Unable to write screenshot file [NAME.ppm]: No space left on device"), once for as long as
// the same failure repeats.
void saveScreenshot(const std::string& baseName, std::uint32_t width, std::uint32_t height);

// Writes the picture (bottom-up rows as OpenGL reads them) to fileName + ".tmp" and renames it to
// fileName once it is whole, so a full disk never leaves a cut-off picture under the real name.
// Returns 0, or the errno of the step that failed (the temporary file is removed then).
int writePpmFile(const std::string& fileName, const std::uint8_t* pixels, std::uint32_t width,
                 std::uint32_t height);

// The PPM text of a picture given as OpenGL reads it: rows bottom-up, 3 bytes per pixel, tightly
// packed. The file's rows run top-down.
std::string encodePpm(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height);
