/*
 * Turns the quality setting into a definite choice for the driver's renderer and steers the render
 * scale by frame time. DynamicScale averages whole windows of frames and moves one step at a time;
 * scaledPixels turns a scale into a picture size.
 */
#include "render/quality.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

std::string lowerCase(std::string text) {
    // Taken as unsigned char because std::tolower is undefined for negative values other than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

const char* qualityName(Quality quality) {
    switch (quality) {
    case Quality::Full:
        return "full";
    case Quality::Fast:
        return "fast";
    case Quality::Auto:
        break;
    }
    return "auto";
}

bool parseQuality(const std::string& text, Quality& quality) {
    const std::string word = lowerCase(text);
    // Compares with qualityName, so reading and writing share one spelling. On failure `quality`
    // keeps its value.
    for (const Quality candidate : {Quality::Full, Quality::Fast, Quality::Auto}) {
        if (word == qualityName(candidate)) {
            quality = candidate;
            return true;
        }
    }
    return false;
}

bool isSoftwareRenderer(const std::string& rendererString) {
    const std::string renderer = lowerCase(rendererString);
    for (const char* name :
         {"llvmpipe", "softpipe", "swrast", "lavapipe", "software rasterizer", "gdi generic"}) {
        if (renderer.find(name) != std::string::npos) {
            return true;
        }
    }
    return false;
}

Quality resolveQuality(Quality setting, const std::string& rendererString) {
    if (setting != Quality::Auto) {
        return setting;
    }
    return isSoftwareRenderer(rendererString) ? Quality::Fast : Quality::Full;
}

DynamicScale::DynamicScale(float limit, int targetFps)
    : limit(std::clamp(limit, minRenderScale, maxRenderScale)), current(this->limit) {
    if (targetFps > 0) {
        budgetMs = 1000.0 / targetFps;
    }
}

bool DynamicScale::noteFrame(double milliseconds) {
    // A NaN or infinite time would spoil the whole window's sum.
    if (budgetMs <= 0.0 || !std::isfinite(milliseconds)) {
        return false;
    }
    sumMs += milliseconds;
    if (++frames < windowFrames) {
        return false;
    }
    const double mean = sumMs / static_cast<double>(frames);
    sumMs = 0.0;
    frames = 0;
    float next = current;
    // At 60 fps the budget is 16.7 ms: a mean above 19.2 steps down, one below 13.3 steps up, and
    // between them the scale rests.
    if (mean > budgetMs * 1.15) {
        next = std::max(minRenderScale, current - step);
    } else if (mean < budgetMs * 0.8) {
        next = std::min(limit, current + step);
    }
    // False at either bound, where the clamped step changes nothing.
    const bool changed = next != current;
    current = next;
    return changed;
}

int scaledPixels(int windowPixels, float scale) {
    return std::max(1, static_cast<int>(std::lround(static_cast<double>(windowPixels) * scale)));
}
