#pragma once

#include <cstddef>
#include <string>

// How much of the picture the renderer pays for. Full: the scene at window size and ten full-size
// blur passes. Fast: the scene (and so the blur) at a render scale, stretched onto the window by
// the composition. Auto: full on a graphics card, fast on a software renderer.
enum class Quality { Full, Fast, Auto };

constexpr float minRenderScale = 0.25f;
constexpr float maxRenderScale = 1.0f;

// "full", "fast", "auto".
const char* qualityName(Quality quality);
// Case-insensitive; false for anything else.
bool parseQuality(const std::string& text, Quality& quality);

// Mesa's and others' CPU rasterisers (llvmpipe, softpipe, swrast, lavapipe, Microsoft's GDI
// renderer), told by the renderer string the driver gives.
bool isSoftwareRenderer(const std::string& rendererString);
// Auto made definite for this renderer; Full and Fast stay as they are.
Quality resolveQuality(Quality setting, const std::string& rendererString);

// Dynamic resolution: follows the frame time and steps the render scale down when frames run long,
// up when they run short, between minRenderScale and the scale the settings allow. Decides once
// per window of frames and waits a whole window after each step, so the scale does not flutter.
class DynamicScale {
public:
    static constexpr std::size_t windowFrames = 8;
    static constexpr float step = 0.05f;

    // targetFps 0 keeps the scale at `limit` for good.
    DynamicScale(float limit, int targetFps);

    float scale() const { return current; }
    // One frame's length in milliseconds; true when the scale changed.
    bool noteFrame(double milliseconds);

private:
    float limit;
    double budgetMs = 0.0;
    float current;
    double sumMs = 0.0;
    std::size_t frames = 0;
};

// The pixels of a scaled picture: at least one, rounded to the nearest.
int scaledPixels(int windowPixels, float scale);
