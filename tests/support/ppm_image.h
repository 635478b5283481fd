#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Pictures the game writes (plain PPM) and the references tests keep (binary PPM).
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // rows from the top, 3 bytes per pixel

    const std::uint8_t* pixel(int x, int y) const {
        return &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                        static_cast<std::size_t>(x)) *
                       3];
    }
};

// P3 or P6 with a maximum of 255. False with a reason for anything else.
bool readPpm(const std::string& path, RgbImage& image, std::string& error);
bool writeBinaryPpm(const std::string& path, const RgbImage& image);

// A rectangle of pixels: [x0, x1) x [y0, y1), rows counted from the top.
struct PixelRegion {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
PixelRegion wholeImage(const RgbImage& image);

struct ImageDifference {
    double meanAbsolute = 0.0;      // per channel, 0..255
    double fractionDiffering = 0.0; // pixels with a channel differing by more than the threshold
};
// Both images must have the same size.
ImageDifference compareImages(const RgbImage& a, const RgbImage& b, const PixelRegion& region, int threshold);

// The share of pixels in `region` of `a` that no pixel of `b` within `radius` pixels matches within
// `threshold` on every channel: differences that are more than a small shift of the picture.
double fractionUnmatched(const RgbImage& a, const RgbImage& b, const PixelRegion& region, int threshold,
                         int radius);

struct ImageLight {
    double meanLuminance = 0.0;   // Rec. 709 weights, 0..255
    double luminanceSpread = 0.0; // standard deviation
    std::size_t flamePixels = 0;  // bright and warm: red high, blue well below it (not white text)
};
ImageLight measureLight(const RgbImage& image, const PixelRegion& region);
