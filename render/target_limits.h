#pragma once

#include <glm/glm.hpp>

#include <cstddef>

// What the driver lets a window-sized render target be, and what the game lets all of them cost.
struct TargetLimits {
    int maxTextureSize = 16384;      // GL_MAX_TEXTURE_SIZE
    int maxRenderbufferSize = 16384; // GL_MAX_RENDERBUFFER_SIZE
    int maxViewportWidth = 16384;    // GL_MAX_VIEWPORT_DIMS
    int maxViewportHeight = 16384;
    std::size_t budgetBytes = std::size_t{1} << 30;
};

// The limits of the current context, with the game's memory budget.
TargetLimits queryTargetLimits();

// The size of targets meant to be width x height (a window of any size the window system hands
// out, even 0 or 32767 wide) that every limit allows, `bytesPerPixel` being what all such targets
// cost together per pixel: at least 1 x 1, and when smaller than asked, the same shape scaled down,
// so the picture drawn into them is stretched over the window without distortion.
glm::ivec2 fitTargetSize(int width, int height, const TargetLimits& limits, std::size_t bytesPerPixel);
