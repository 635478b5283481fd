#include "render/blur_kernel.h"

#include <algorithm>
#include <cmath>

BlurTaps gaussianTaps(float sigma) {
    BlurTaps result;
    // Written as a negation so that NaN is turned away too.
    if (!(sigma > 0.0f)) {
        return result;
    }
    const int radius = std::min(static_cast<int>(std::ceil(3.0f * sigma)), 2 * BlurTaps::maxPairs);
    const auto weight = [sigma](int texel) {
        return std::exp(-static_cast<float>(texel * texel) / (2.0f * sigma * sigma));
    };
    float total = weight(0);
    result.centre = weight(0);
    for (int first = 1; first <= radius; first += 2) {
        const float near = weight(first);
        // For sigma 2, texels 1 and 2 weigh 0.882 and 0.607, so their shared read sits at 1 +
        // 0.607 / 1.489, about 1.41. Past the radius the far weight is 0.
        const float far = first + 1 <= radius ? weight(first + 1) : 0.0f;
        const float pair = near + far;
        result.taps[static_cast<std::size_t>(result.pairs++)] =
            glm::vec2(static_cast<float>(first) + far / pair, pair);
        total += 2.0f * pair;
    }
    // Pairs count on both sides and the centre once, so all weights together come to 1.
    result.centre /= total;
    for (int i = 0; i < result.pairs; ++i) {
        result.taps[static_cast<std::size_t>(i)].y /= total;
    }
    return result;
}

float tapsVariance(const BlurTaps& taps) {
    // A pair at offset o with weight w holds texels k and k + 1 with weights w (k + 1 - o) and w (o - k).
    float variance = 0.0f;
    for (int i = 0; i < taps.pairs; ++i) {
        const glm::vec2 tap = taps.taps[static_cast<std::size_t>(i)];
        const float near = std::floor(tap.x);
        const float farShare = tap.x - near;
        variance +=
            2.0f * tap.y * ((1.0f - farShare) * near * near + farShare * (near + 1.0f) * (near + 1.0f));
    }
    return variance;
}

float remainingGlowSigma(float spreadVariance, int divisor) {
    const float d = static_cast<float>(std::max(divisor, 1));
    // A box of d texels: (d² - 1) / 12; a linear stretch from texels d apart: d² / 6.
    const float given = (d * d - 1.0f) / 12.0f + (divisor > 1 ? d * d / 6.0f : 0.0f);
    const float rest = spreadVariance - given;
    return rest > 0.0f ? std::sqrt(rest) / d : 0.0f;
}
