#pragma once

#include <glm/glm.hpp>

#include <array>

// One direction of a Gaussian blur as the wide blur pass samples it: a centre fetch and pairs of
// fetches at ± offset (in texels from the pixel's own texel centre). Each pair stands for two
// neighbouring texels of the discrete kernel, fetched once between them with bilinear filtering
// at the point their weights put it. The weights sum to 1.
struct BlurTaps {
    static constexpr int maxPairs = 4; // as blur_wide.frag holds
    float centre = 1.0f;
    int pairs = 0;
    std::array<glm::vec2, maxPairs> taps{}; // offset, weight of each side
};

// The discrete Gaussian of `sigma` texels cut at three sigma, or at the most texels the pairs
// hold (eight each side); a sigma of 0 or less is a plain copy. Unused pairs weigh 0.
BlurTaps gaussianTaps(float sigma);

// Spread (variance, in texels squared) of the taps as a kernel over whole texels.
float tapsVariance(const BlurTaps& taps);

// The Gaussian (sigma in blur texels) a blur at 1/`divisor` of the scene's size still has to add so
// that the glow spreads over `spreadVariance` scene texels², each way: the average of divisor ×
// divisor texels and the bilinear stretch back to the scene's size already spread it. 0 when they
// spread it as far or further (the passes would be a copy).
float remainingGlowSigma(float spreadVariance, int divisor);
