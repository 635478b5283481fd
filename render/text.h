#pragma once

#include <GL/glew.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <glm/glm.hpp>

#include "render/text_metrics.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>

class Shader;

// One cached character of a face.
struct Glyph {
    GLuint texture = 0;       // single-channel coverage bitmap; 0 x 0 for blank characters
    glm::ivec2 size{0};       // bitmap width and rows
    glm::ivec2 bearing{0};    // bitmap left and top, from the pen on the baseline (y up)
    unsigned int advance = 0; // 26.6 fixed point
};

// Keyed by the byte as an unsigned value: bytes 128..255 simply have no entry.
using GlyphMap = std::map<unsigned char, Glyph>;

// Six vertices of (x, y, u, v); v = 0 is the top row of the bitmap.
using GlyphQuad = std::array<float, 24>;

// What one byte of a string does to the pen. Pure arithmetic, shared by drawing and tests.
struct PenStep {
    bool found = false;     // the byte has a glyph; when false nothing is drawn and the pen stays
    bool drawsQuad = false; // the glyph has a visible bitmap
    GLuint texture = 0;
    GlyphQuad quad{}; // valid when drawsQuad
    float nextPenX = 0.0f;
};

PenStep layOutByte(const GlyphMap& glyphs, unsigned char byte, float penX, float baselineY, float scale);

// The whole pixels of an advance (the 1/64 fraction is dropped first), scaled.
float scaledAdvance(unsigned int advance, float scale);

GlyphQuad glyphQuad(const Glyph& glyph, float penX, float baselineY, float scale);

// Window pixels, origin bottom-left, no near/far.
glm::mat4 textProjection(int viewportWidth, int viewportHeight);

// Draws 7-bit strings from a glyph cache built once from a sized FreeType face, one quad per
// visible character through a single reused 96-byte buffer.
class Text {
public:
    // The face's pixel size must already be set; the face stays the caller's.
    explicit Text(FT_Face face);
    ~Text();

    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;

    static std::shared_ptr<Text> create(FT_Face face);

    // (x, y) is the pen on the baseline in window pixels from the bottom-left corner. The text is a
    // view, so the HUD's lines cost no allocation per frame. Leaves the program current, the blend
    // function set and blending off; the depth state is untouched. `opacity` fades the whole line.
    void renderText(std::shared_ptr<Shader> shader, std::string_view text, float x, float y, float scale,
                    const glm::vec3& colour, int viewportHeight, int viewportWidth, float opacity = 1.0f);
    // A filled rectangle (x, y, width, height in window pixels, origin bottom-left) in `colour` at
    // `opacity`, through the same program: the band behind a prompt. Same state rules as renderText.
    void renderBox(const std::shared_ptr<Shader>& shader, const TextBox& box, const glm::vec3& colour,
                   float opacity, int viewportHeight, int viewportWidth);

    const GlyphMap& glyphs() const { return glyphCache; }
    GLuint vertexArrayId() const { return vertexArray; }
    GLuint vertexBufferId() const { return vertexBuffer; }

private:
    void loadGlyphs();
    // The program, its uniforms, blending and the vertex array, set for quads; given back after.
    void beginDrawing(Shader& shader, const glm::vec3& colour, float opacity, int viewportHeight,
                      int viewportWidth) const;
    void drawQuad(GLuint texture, const GlyphQuad& quad) const;
    void endDrawing() const;

    GlyphMap glyphCache;
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint solidTexture = 0; // one fully covered texel, for boxes
    FT_Face face = nullptr;
};
