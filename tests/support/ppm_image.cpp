/*
 * Reads and writes PPM pictures and measures them: difference per channel, mismatch that forgives
 * small shifts, and brightness. The measuring loops walk a half-open region without clipping it,
 * and pixel() checks no bounds, so the caller must keep the region inside the picture. Averages
 * are divided only when at least one pixel was counted, so an empty region gives zeros. For the
 * two comparisons, pictures of different sizes get the worst score instead of an error.
 */
#include "support/ppm_image.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// The next header number, skipping blanks and '#' comments.
bool readHeaderNumber(std::istream& in, int& value) {
    char c = 0;
    while (in.get(c)) {
        if (c == '#') {
            std::string comment;
            std::getline(in, comment);
        } else if (!std::isspace(static_cast<unsigned char>(c))) {
            // The character is put back so that the extraction sees the whole number. Something
            // that is no number, such as a letter, fails there.
            in.unget();
            return static_cast<bool>(in >> value);
        }
    }
    return false;
}

} // namespace

bool readPpm(const std::string& path, RgbImage& image, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    std::string magic;
    in >> magic;
    int maximum = 0;
    // The checks stop at the first failure and run left to right, which is also the order of
    // width, height and maximum in the file.
    if ((magic != "P3" && magic != "P6") || !readHeaderNumber(in, image.width) ||
        !readHeaderNumber(in, image.height) || !readHeaderNumber(in, maximum)) {
        error = path + ": not a PPM header";
        return false;
    }
    // The limits bound the allocation below to 20000 * 20000 * 3 bytes, or 1.2 billion. A side of
    // zero passes and gives a picture without pixels.
    if (maximum != 255 || image.width < 0 || image.height < 0 || image.width > 20000 ||
        image.height > 20000) {
        error = path + ": unexpected size or maximum";
        return false;
    }
    const std::size_t count =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3;
    image.pixels.assign(count, 0);
    if (magic == "P6") {
        // Exactly one byte is dropped, not a run of blanks, because the first pixel byte may
        // itself have the value of a blank.
        in.get(); // the one blank after the maximum
        in.read(reinterpret_cast<char*>(image.pixels.data()), static_cast<std::streamsize>(count));
        if (static_cast<std::size_t>(in.gcount()) != count) {
            error = path + ": short pixel data";
            return false;
        }
        return true;
    }
    for (std::size_t i = 0; i < count; ++i) {
        // Read as an int: extracting into a byte type would take a single character instead of a
        // number. The index in the message counts channels, so value 7 is the green of the third
        // pixel.
        int value = -1;
        if (!(in >> value) || value < 0 || value > 255) {
            error = path + ": bad or missing value " + std::to_string(i);
            return false;
        }
        image.pixels[i] = static_cast<std::uint8_t>(value);
    }
    return true;
}

bool writeBinaryPpm(const std::string& path, const RgbImage& image) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "P6\n" << image.width << " " << image.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(image.pixels.data()),
              static_cast<std::streamsize>(image.pixels.size()));
    // Also false when the file could not be opened, since writes to a failed stream do nothing and
    // leave it failed.
    return static_cast<bool>(out);
}

PixelRegion wholeImage(const RgbImage& image) {
    return {0, 0, image.width, image.height};
}

ImageDifference compareImages(const RgbImage& a, const RgbImage& b, const PixelRegion& region,
                              int threshold) {
    ImageDifference difference;
    if (a.width != b.width || a.height != b.height) {
        difference.meanAbsolute = 255.0;
        difference.fractionDiffering = 1.0;
        return difference;
    }
    double sum = 0.0;
    std::size_t differing = 0;
    std::size_t count = 0;
    for (int y = region.y0; y < region.y1; ++y) {
        for (int x = region.x0; x < region.x1; ++x) {
            const std::uint8_t* p = a.pixel(x, y);
            const std::uint8_t* q = b.pixel(x, y);
            int largest = 0;
            for (int c = 0; c < 3; ++c) {
                const int d = std::abs(static_cast<int>(p[c]) - static_cast<int>(q[c]));
                sum += d;
                largest = std::max(largest, d);
            }
            // A pixel counts once, by its worst channel, and only above the threshold: with 8, a
            // difference of 8 passes and 9 counts.
            differing += largest > threshold ? 1 : 0;
            ++count;
        }
    }
    if (count > 0) {
        // The mean is over channels, the fraction over pixels. One pixel of (10, 20, 30) against
        // (10, 26, 30) gives a mean of 2 and, with a threshold of 5, a fraction of 1.
        difference.meanAbsolute = sum / static_cast<double>(count * 3);
        difference.fractionDiffering = static_cast<double>(differing) / static_cast<double>(count);
    }
    return difference;
}

double fractionUnmatched(const RgbImage& a, const RgbImage& b, const PixelRegion& region, int threshold,
                         int radius) {
    if (a.width != b.width || a.height != b.height) {
        return 1.0;
    }
    std::size_t unmatched = 0;
    std::size_t count = 0;
    for (int y = region.y0; y < region.y1; ++y) {
        for (int x = region.x0; x < region.x1; ++x) {
            const std::uint8_t* p = a.pixel(x, y);
            bool matched = false;
            // Searches a square of 2 * radius + 1 pixels a side, 9 pixels for radius 1, and stops
            // at the first match. Neighbours may lie outside the region.
            for (int dy = -radius; dy <= radius && !matched; ++dy) {
                for (int dx = -radius; dx <= radius && !matched; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    // At the picture's border fewer candidates remain: a corner pixel with radius
                    // 1 has four.
                    if (nx < 0 || ny < 0 || nx >= b.width || ny >= b.height) {
                        continue;
                    }
                    const std::uint8_t* q = b.pixel(nx, ny);
                    // One neighbour has to match on all three channels; matches spread over
                    // several neighbours do not add up.
                    matched = std::abs(p[0] - q[0]) <= threshold && std::abs(p[1] - q[1]) <= threshold &&
                              std::abs(p[2] - q[2]) <= threshold;
                }
            }
            // The search goes one way, from a to b. A detail found only in b may go unnoticed
            // unless the pictures are also compared the other way round.
            unmatched += matched ? 0 : 1;
            ++count;
        }
    }
    return count > 0 ? static_cast<double>(unmatched) / static_cast<double>(count) : 0.0;
}

ImageLight measureLight(const RgbImage& image, const PixelRegion& region) {
    ImageLight light;
    double sum = 0.0;
    double squares = 0.0;
    std::size_t count = 0;
    for (int y = region.y0; y < region.y1; ++y) {
        for (int x = region.x0; x < region.x1; ++x) {
            const std::uint8_t* p = image.pixel(x, y);
            // The weights add up to 1, so pure white measures 255.
            const double luminance = 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
            sum += luminance;
            squares += luminance * luminance;
            ++count;
            // The limit on blue keeps white out: (230, 150, 60) counts, (255, 255, 255) does not.
            if (p[0] >= 200 && p[1] >= 110 && p[2] <= 150) {
                ++light.flamePixels;
            }
        }
    }
    if (count > 0) {
        light.meanLuminance = sum / static_cast<double>(count);
        // The variance is the mean of the squares less the square of the mean. Half the pixels at
        // 0 and half at 200 give 20000 - 10000, so a spread of 100. On an even picture rounding
        // can make this slightly negative, and the clamp keeps the root from becoming NaN.
        light.luminanceSpread = std::sqrt(
            std::max(0.0, squares / static_cast<double>(count) - light.meanLuminance * light.meanLuminance));
    }
    return light;
}
