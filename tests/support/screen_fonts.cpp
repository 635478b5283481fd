/*
 * Measures the two project fonts through FreeType and hands the metrics to menu screens built with
 * null pointers, for layout work without a window.
 */
#include "support/screen_fonts.h"

#include "render/renderer.h"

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
    // Releasing the library also releases the face opened from it.
    FT_Done_FreeType(library);
    return metrics;
}

} // namespace

const ScreenFonts& screenFonts() {
    // Measured on the first call and shared by all later ones.
    static const ScreenFonts fonts{
        measureFontFile(PELLIX_SOURCE_DIR "/assets/fonts/calibril.ttf", standardFacePixels),
        measureFontFile(PELLIX_SOURCE_DIR "/assets/fonts/edo.ttf", titleFacePixels)};
    return fonts;
}

MenuScreens measuredScreens() {
    return MenuScreens(nullptr, nullptr, nullptr, nullptr, screenFonts().standard, screenFonts().title);
}
