/*
 * Supplies font metrics and menu layouts without a window, and counts button colours in a captured
 * picture. FreeType measures both faces once, and the menu screens are built from those cached
 * metrics with null drawing objects.
 */
#include "support/screen_fonts.h"

#include "render/renderer.h"

#include <algorithm>

namespace {

FaceMetrics measureFontFile(const char* path, unsigned pixels) {
    FT_Library library = nullptr;
    FaceMetrics metrics;
    if (FT_Init_FreeType(&library) != 0) {
        return metrics;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, path, 0, &face) == 0) {
        FT_Set_Pixel_Sizes(face, 0, pixels);
        metrics = measureFace(face);
    }
    // Closing the library also frees its faces, so the face needs no call of its own; the metrics
    // have been taken by then.
    FT_Done_FreeType(library);
    return metrics;
}

} // namespace

const ScreenFonts& screenFonts() {
    static const ScreenFonts fonts{
        measureFontFile(PELLIX_SOURCE_DIR "/assets/fonts/calibril.ttf", standardFacePixels),
        measureFontFile(PELLIX_SOURCE_DIR "/assets/fonts/edo.ttf", titleFacePixels)};
    return fonts;
}

MenuScreens measuredScreens() {
    return MenuScreens(nullptr, nullptr, nullptr, nullptr, screenFonts().standard, screenFonts().title);
}

ButtonColours buttonColours(const RgbImage& picture, const TextBox& box) {
    ButtonColours colours;
    // Picture rows run down while the box counts up: at height 720, a box from 100 to 130 covers
    // rows 590 to 619.
    const int top = std::max(0, static_cast<int>(static_cast<float>(picture.height) - box.top()));
    const int bottom = std::min(picture.height, static_cast<int>(static_cast<float>(picture.height) - box.y));
    const int right = std::min(picture.width, static_cast<int>(box.right()));
    for (int y = top; y < bottom; ++y)
        for (int x = std::max(0, static_cast<int>(box.x)); x < right; ++x) {
            const std::uint8_t* p = picture.pixel(x, y);
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) {
                ++colours.white;
            } else if (p[0] > 200 && p[1] > 140 && p[1] < 220 && p[2] < 120) {
                ++colours.lit;
            }
        }
    return colours;
}
