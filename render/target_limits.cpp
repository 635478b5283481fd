/*
 * Reads what the OpenGL context allows for a render target, then shrinks a wanted size until it
 * fits those limits and the memory budget. The fitting makes no OpenGL calls, so it works on any
 * limits passed in.
 */
#include "render/target_limits.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

TargetLimits queryTargetLimits() {
    TargetLimits limits;
    GLint value = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    // An answer of zero or less leaves the struct's default in place.
    limits.maxTextureSize = value > 0 ? value : limits.maxTextureSize;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &value);
    limits.maxRenderbufferSize = value > 0 ? value : limits.maxRenderbufferSize;
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    limits.maxViewportWidth = viewport[0] > 0 ? viewport[0] : limits.maxViewportWidth;
    limits.maxViewportHeight = viewport[1] > 0 ? viewport[1] : limits.maxViewportHeight;
    return limits;
}

glm::ivec2 fitTargetSize(int width, int height, const TargetLimits& limits, std::size_t bytesPerPixel) {
    const double wide = std::max(1, width);
    const double high = std::max(1, height);
    const double side = std::max(1, std::min(limits.maxTextureSize, limits.maxRenderbufferSize));
    // One factor for both sides keeps the shape: 32768 x 1000 against limits of 16384 gives 0.5,
    // so 16384 x 500.
    double scale = std::min({1.0, side / wide, side / high, std::max(1, limits.maxViewportWidth) / wide,
                             std::max(1, limits.maxViewportHeight) / high});
    const double bytes = wide * high * static_cast<double>(std::max<std::size_t>(1, bytesPerPixel));
    // Cost falls with the square of the scale, hence the root: 16384 x 16384 at 16 bytes is four
    // times a budget of 2^30, so the scale becomes 0.5. It only ever shrinks here, so the side
    // limits still hold.
    if (bytes * scale * scale > static_cast<double>(limits.budgetBytes)) {
        scale = std::sqrt(static_cast<double>(limits.budgetBytes) / bytes);
    }
    // Rounded down (past the float's error when the scale lands on a whole side), then held to the
    // limits for good.
    const auto scaled = [scale](double pixels, int limit) {
        return std::clamp(static_cast<int>(std::floor(pixels * scale + 1e-6)), 1, std::max(1, limit));
    };
    const int sideLimit = static_cast<int>(side);
    return {scaled(wide, std::min({sideLimit, limits.maxViewportWidth, static_cast<int>(wide)})),
            scaled(high, std::min({sideLimit, limits.maxViewportHeight, static_cast<int>(high)}))};
}
