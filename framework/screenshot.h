#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

// Reads the framebuffer bound for reading and writes it upright as a plain-text PPM file named
// baseName + ".ppm" (relative to the working directory), replacing the previous one. A picture
// that cannot be written leaves the previous file as it was and gets one line with the reason
// ("Unable to write screenshot file [NAME.ppm]: No space left on device"), once for as long as
// the same failure repeats. Every failure counts as lost output (framework/lost_output.h).
void saveScreenshot(const std::string& baseName, std::uint32_t width, std::uint32_t height);

// Writes the picture (bottom-up rows as OpenGL reads them) whole or not at all (see
// framework/picture_file.h). Returns 0, or the errno of the step that failed.
int writePpmFile(const std::string& fileName, const std::uint8_t* pixels, std::uint32_t width,
                 std::uint32_t height);

// The PPM text of a picture given as OpenGL reads it: rows bottom-up, 3 bytes per pixel, tightly
// packed. The file's rows run top-down.
std::string encodePpm(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height);

// The screenshot key's pictures: PNG files named by the local time they were taken,
// "pellix_2026-12-14_12-45-03.png", and "pellix_2026-12-14_12-45-03_2.png" for the second one of
// that second (`number` 2), and so on.
std::string datedScreenshotName(const std::tm& time, int number);
constexpr int maxScreenshotsPerSecond = 100;
// folder + "/" + the first name of that second that `exists` says is free; "" when all are taken.
std::string freeScreenshotPath(const std::string& folder, const std::tm& time,
                               const std::function<bool(const std::string&)>& exists);

// Reads the framebuffer bound for reading and writes it upright as a PNG in `folder` (made when
// missing) under the first free name of `time`, then says where in one line ("Screenshot saved to
// screenshots/pellix_2026-12-14_12-45-03.png"). A failure gets one line with the reason, once for
// as long as the same cause repeats.
void saveDatedScreenshot(const std::string& folder, const std::tm& time, std::uint32_t width,
                         std::uint32_t height);

// Reads the framebuffer bound for reading and writes it upright as a PNG at `path` (its folder made
// when missing). A failure gets one line with the reason, once for as long as the same cause repeats.
bool savePngScreenshot(const std::string& path, std::uint32_t width, std::uint32_t height);
