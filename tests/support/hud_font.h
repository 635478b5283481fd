#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

// The game's HUD face at its game size (48 px), opened for tests that draw text; closed with its
// FreeType library when the fixture ends.
class HudFont {
public:
    HudFont() {
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            return;
        }
        if (FT_New_Face(library, PELLIX_SOURCE_DIR "/assets/fonts/calibril.ttf", 0, &loadedFace) != 0) {
            loadedFace = nullptr;
            return;
        }
        FT_Set_Pixel_Sizes(loadedFace, 0, 48);
    }
    ~HudFont() {
        if (library) {
            FT_Done_FreeType(library); // also closes the face
        }
    }
    HudFont(const HudFont&) = delete;
    HudFont& operator=(const HudFont&) = delete;

    bool ok() const { return loadedFace != nullptr; }
    FT_Face face() const { return loadedFace; }

private:
    FT_Library library = nullptr;
    FT_Face loadedFace = nullptr;
};
