/*
 * Turns strings and filled boxes into textured quads in window pixels. Building a Text renders the
 * first 128 character codes of its face into one texture each and sets up a one-quad vertex
 * buffer. Drawing a string walks a pen along the baseline: each byte is looked up and laid out by
 * pure arithmetic, and its quad, if it has one, is written over the previous one in that buffer
 * and drawn at once. Strings and boxes share the same begin, quad and end steps, so the vertex
 * array, texture and blend state are set and released in one place.
 */
#include "render/text.h"

#include "framework/shader.h"

#include FT_BITMAP_H
#include <glm/gtc/matrix_transform.hpp>

#include <array>
#include <iostream>
#include <vector>

namespace {

constexpr GLsizeiptr quadBytes = sizeof(GlyphQuad); // 6 vertices x (x, y, u, v) floats = 96 bytes
static_assert(sizeof(GlyphQuad) == 96, "one glyph quad fills the whole vertex buffer");

// A driver in trouble could report errors forever; a few lines say enough.
constexpr int maxErrorLinesPerGlyph = 16;

// Characters already reported as missing: text is drawn every frame, and one line per character
// says all there is to say.
std::array<bool, 256> reportedMissing{};

// Uploads the slot's bitmap as 8-bit coverage. Outline fonts render tightly packed 8-bit rows, which go
// up as they are; anything else (padded rows, 1-bit strikes of bitmap fonts) is converted first, so the
// upload never reads past the end of FreeType's buffer.
void uploadCoverage(FT_Library library, const FT_Bitmap& bitmap) {
    // A pitch equal to the width means no padding between rows and rows stored from the top down;
    // a negative pitch (bottom-up rows) fails the comparison and is converted.
    const bool packedGray = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.num_grays == 256 &&
                            bitmap.pitch == static_cast<int>(bitmap.width);
    // An empty bitmap, such as a space, also goes this way: a 0 x 0 upload reads no pixels, so its
    // buffer may be null.
    if (packedGray || bitmap.width == 0 || bitmap.rows == 0) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, static_cast<GLsizei>(bitmap.width),
                     static_cast<GLsizei>(bitmap.rows), 0, GL_RED, GL_UNSIGNED_BYTE, bitmap.buffer);
        return;
    }
    FT_Bitmap converted;
    FT_Bitmap_Init(&converted);
    if (FT_Bitmap_Convert(library, &bitmap, &converted, 1) == 0) {
        // At least 2, so the division by grays - 1 below never divides by zero.
        const int grays = converted.num_grays > 1 ? converted.num_grays : 2;
        std::vector<unsigned char> rows(static_cast<size_t>(converted.width) * converted.rows);
        for (unsigned row = 0; row < converted.rows; ++row) {
            // Source rows are pitch bytes apart, while the rows built here are exactly width bytes
            // apart.
            const unsigned char* source = converted.buffer + static_cast<long>(row) * converted.pitch;
            for (unsigned column = 0; column < converted.width; ++column) {
                // Stretches the grey levels to the full 0..255: a set pixel of a 1-bit strike
                // gives 1 * 255 / 1 = 255, level 2 of 4 gives 2 * 255 / 3 = 170.
                rows[row * converted.width + column] =
                    static_cast<unsigned char>(source[column] * 255 / (grays - 1));
            }
        }
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, static_cast<GLsizei>(converted.width),
                     static_cast<GLsizei>(converted.rows), 0, GL_RED, GL_UNSIGNED_BYTE, rows.data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, 0, 0, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    }
    // Runs after a failed conversion too; the pixels were copied to rows and uploaded, so nothing
    // still needs this buffer.
    FT_Bitmap_Done(library, &converted);
}

} // namespace

float scaledAdvance(unsigned int advance, float scale) {
    // An advance of 645 is 10 whole pixels and 5/64, so at scale 0.5 the pen moves 5 pixels.
    return static_cast<float>(advance >> 6) * scale;
}

GlyphQuad glyphQuad(const Glyph& glyph, float penX, float baselineY, float scale) {
    const float xpos = penX + static_cast<float>(glyph.bearing.x) * scale;
    // The quad's bottom edge. A glyph of 20 rows whose top is 14 above the baseline reaches 6
    // below it: with the baseline at 100 and scale 1 it spans 94 to 114.
    const float ypos = baselineY - static_cast<float>(glyph.size.y - glyph.bearing.y) * scale;
    const float w = static_cast<float>(glyph.size.x) * scale;
    const float h = static_cast<float>(glyph.size.y) * scale;
    // Two triangles, both counter-clockwise with y up, sharing the diagonal from top left to
    // bottom right.
    return {xpos,     ypos + h, 0.0f, 0.0f, //
            xpos,     ypos,     0.0f, 1.0f, //
            xpos + w, ypos,     1.0f, 1.0f, //
            xpos,     ypos + h, 0.0f, 0.0f, //
            xpos + w, ypos,     1.0f, 1.0f, //
            xpos + w, ypos + h, 1.0f, 0.0f};
}

PenStep layOutByte(const GlyphMap& glyphs, unsigned char byte, float penX, float baselineY, float scale) {
    PenStep step;
    // Set before the lookup, so a byte without a glyph returns with the pen where it was.
    step.nextPenX = penX;
    const auto found = glyphs.find(byte);
    if (found == glyphs.end()) {
        return step;
    }
    const Glyph& glyph = found->second;
    step.found = true;
    step.texture = glyph.texture;
    // A blank glyph draws nothing but still advances the pen below.
    step.drawsQuad = glyph.size.x != 0 && glyph.size.y != 0;
    if (step.drawsQuad) {
        step.quad = glyphQuad(glyph, penX, baselineY, scale);
    }
    step.nextPenX = penX + scaledAdvance(glyph.advance, scale);
    return step;
}

glm::mat4 textProjection(int viewportWidth, int viewportHeight) {
    return glm::ortho(0.0f, static_cast<float>(viewportWidth), 0.0f, static_cast<float>(viewportHeight));
}

Text::Text(FT_Face face) : face(face) {
    loadGlyphs();

    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, quadBytes, nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    // Position and texture coordinate travel as one vec4. The call records the buffer bound now in
    // the vertex array, so the buffer can be unbound afterwards.
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    const unsigned char covered = 255;
    glGenTextures(1, &solidTexture);
    glBindTexture(GL_TEXTURE_2D, solidTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &covered);
    // The default minifying filter expects mipmaps, and without them this one-level texture would
    // be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
}

Text::~Text() {
    glDeleteBuffers(1, &vertexBuffer);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteTextures(1, &solidTexture);
    // The glyph textures are ours too: free them now rather than leaving them to the context.
    for (const auto& entry : glyphCache) {
        glDeleteTextures(1, &entry.second.texture);
    }
}

std::shared_ptr<Text> Text::create(FT_Face face) {
    return std::make_shared<Text>(face);
}

void Text::loadGlyphs() {
    for (int code = 0; code < 128; ++code) {
        const char character = static_cast<char>(code);
        // A code that fails to load gets no cache entry, so renderText later treats it as missing.
        if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER) != 0) {
            std::cout << "ERROR::FREETYPE: Failed to load Glyph '" << character << "' (" << code << ")"
                      << std::endl;
            continue;
        }
        // The face has a single slot that the next load overwrites, so bitmap and metrics must be
        // taken within this pass.
        const FT_GlyphSlot slot = face->glyph;

        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Rows are packed bytes; with the default alignment of 4, a glyph 5 pixels wide would be
        // read as 8 bytes per row.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        uploadCoverage(slot->library, slot->bitmap);
        // Linear filtering at a quad's edge would otherwise blend in the opposite edge of the
        // glyph.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

        int errorLines = 0;
        for (GLenum error = glGetError(); error != GL_NO_ERROR && errorLines < maxErrorLinesPerGlyph;
             error = glGetError(), ++errorLines) {
            std::cout << "OpenGL error: " << error << " while loading glyph " << character << std::endl;
        }

        Glyph glyph;
        glyph.texture = texture;
        glyph.size = glm::ivec2(static_cast<int>(slot->bitmap.width), static_cast<int>(slot->bitmap.rows));
        glyph.bearing = glm::ivec2(slot->bitmap_left, slot->bitmap_top);
        glyph.advance = static_cast<unsigned int>(slot->advance.x);
        // emplace keeps an existing entry, so a texture that was not stored is deleted here rather
        // than leaked.
        if (!glyphCache.emplace(static_cast<unsigned char>(code), glyph).second) {
            glDeleteTextures(1, &texture);
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Text::beginDrawing(Shader& shader, const glm::vec3& colour, float opacity, int viewportHeight,
                        int viewportWidth) const {
    shader.use();
    // The callers pass height before width, but the projection takes width first.
    shader.setUniform("projection", textProjection(viewportWidth, viewportHeight));
    shader.setUniform("textColor", colour);
    shader.setUniform("opacity", opacity);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vertexArray);
}

void Text::drawQuad(GLuint texture, const GlyphQuad& quad) const {
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    // Replaces the previous quad, so each quad must be drawn before the next is written; the
    // vertex array bound by beginDrawing reads from this buffer.
    glBufferSubData(GL_ARRAY_BUFFER, 0, quadBytes, quad.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

void Text::endDrawing() const {
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_BLEND);
}

void Text::renderText(std::shared_ptr<Shader> shader, std::string_view text, float x, float y, float scale,
                      const glm::vec3& colour, int viewportHeight, int viewportWidth, float opacity) {
    if (!shader) {
        return;
    }
    beginDrawing(*shader, colour, opacity, viewportHeight, viewportWidth);
    float penX = x;
    for (const char character : text) {
        const PenStep step = layOutByte(glyphCache, static_cast<unsigned char>(character), penX, y, scale);
        if (!step.found) {
            // Plain char may be signed; the cast gives bytes above 127 the index 128..255 instead
            // of a negative one.
            const auto byte = static_cast<unsigned char>(character);
            if (!reportedMissing[byte]) {
                reportedMissing[byte] = true;
                std::cout << "Character " << character << " not found in the character map" << std::endl;
            }
            continue;
        }
        if (step.drawsQuad) {
            drawQuad(step.texture, step.quad);
        }
        penX = step.nextPenX;
    }
    endDrawing();
}

void Text::renderBox(const std::shared_ptr<Shader>& shader, const TextBox& box, const glm::vec3& colour,
                     float opacity, int viewportHeight, int viewportWidth) {
    // Returns before any GL state is touched.
    if (!shader || box.width <= 0.0f || box.height <= 0.0f) {
        return;
    }
    beginDrawing(*shader, colour, opacity, viewportHeight, viewportWidth);
    const float l = box.x, r = box.right(), b = box.y, t = box.top();
    // The same corner order as glyphQuad; the texture coordinates make no difference, as the
    // texture is a single texel.
    drawQuad(solidTexture, {l, t, 0, 0, l, b, 0, 1, r, b, 1, 1, l, t, 0, 0, r, b, 1, 1, r, t, 1, 0});
    endDrawing();
}
