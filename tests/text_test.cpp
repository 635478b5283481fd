// The glyph cache and the pen: pure arithmetic first, then the real font on the real context.
#include "framework/shader.h"
#include "render/text.h"
#include "support/gl_context.h"
#include "support/hud_font.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

// Builds a glyph for the arithmetic tests without a texture, so no context is needed. The advance
// is in 64ths of a pixel, as FreeType gives it: 1472 is 23 pixels.
Glyph glyph(int width, int rows, int left, int top, unsigned advance) {
    Glyph g;
    g.size = {width, rows};
    g.bearing = {left, top};
    g.advance = advance;
    return g;
}

TEST(PenArithmeticTest, AdvanceDropsTheFractionBeforeScaling) {
    EXPECT_FLOAT_EQ(scaledAdvance(1472, 0.5f), 11.5f);
    EXPECT_FLOAT_EQ(scaledAdvance(1472 + 63, 0.5f), 11.5f); // 23.98 px is still 23 whole pixels
    // The scaled result keeps its fraction: 23 x 0.7 is 16.1. Only the unscaled advance is cut to
    // whole pixels, which is why 63 below gives 0.
    EXPECT_FLOAT_EQ(scaledAdvance(1472, 0.7f), 23.0f * 0.7f);
    EXPECT_FLOAT_EQ(scaledAdvance(63, 1.0f), 0.0f);
}

TEST(PenArithmeticTest, QuadCornersAndTextureCoordinates) {
    // A 'g'-like glyph: 10 x 12 bitmap, 2 right of the pen, top 8 above the baseline, so 4 rows hang below.
    const GlyphQuad quad = glyphQuad(glyph(10, 12, 2, 8, 640), 100.0f, 50.0f, 0.5f);
    // At scale 0.5, left is 100 + 2 x 0.5 and right adds 10 x 0.5. Bottom is 50 - 4 x 0.5 for the
    // rows below the baseline, and top adds 12 x 0.5 to it.
    const float left = 101.0f, right = 106.0f, bottom = 48.0f, top = 54.0f;
    // Two triangles of x, y, u, v. The v coordinate is 0 at the top edge because a glyph bitmap
    // starts with its top row.
    const std::array<float, 24> expected = {left, top, 0, 0, left,  bottom, 0, 1, right, bottom, 1, 1,
                                            left, top, 0, 0, right, bottom, 1, 1, right, top,    1, 0};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_FLOAT_EQ(quad[i], expected[i]) << "component " << i;
    }
}

TEST(PenArithmeticTest, BlankMissingAndHighBytes) {
    GlyphMap glyphs;
    glyphs[' '] = glyph(0, 0, 0, 0, 704);
    glyphs['x'] = glyph(21, 23, 0, 23, 1344);

    const PenStep space = layOutByte(glyphs, ' ', 10.0f, 0.0f, 1.0f);
    EXPECT_TRUE(space.found);
    EXPECT_FALSE(space.drawsQuad);
    // An advance of 704 is 11 pixels, so the pen goes from 10 to 21 though nothing is drawn.
    EXPECT_FLOAT_EQ(space.nextPenX, 21.0f);

    const PenStep x = layOutByte(glyphs, 'x', 10.0f, 0.0f, 1.0f);
    EXPECT_TRUE(x.drawsQuad);
    EXPECT_FLOAT_EQ(x.nextPenX, 31.0f);

    // A glyph one pixel wide but with no rows draws nothing either.
    glyphs['|'] = glyph(1, 0, 0, 0, 64);
    EXPECT_FALSE(layOutByte(glyphs, '|', 0.0f, 0.0f, 1.0f).drawsQuad);

    // The bytes from 0x80 up are negative where char is signed, so they are passed as unsigned
    // char to be looked up as 128 to 255.
    for (const unsigned char missing : {static_cast<unsigned char>('y'), static_cast<unsigned char>(0x80),
                                        static_cast<unsigned char>(0xC9), static_cast<unsigned char>(0xFF)}) {
        const PenStep step = layOutByte(glyphs, missing, 10.0f, 0.0f, 1.0f);
        EXPECT_FALSE(step.found) << int(missing);
        EXPECT_FALSE(step.drawsQuad);
        EXPECT_FLOAT_EQ(step.nextPenX, 10.0f);
    }
}

// Text is placed in window pixels from the bottom-left corner: the origin lands on (-1, -1) and
// the far corner on (1, 1) of clip space.
TEST(PenArithmeticTest, ProjectionFollowsTheViewport) {
    const glm::vec4 corner = textProjection(300, 200) * glm::vec4(300.0f, 200.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(corner.x, 1.0f);
    EXPECT_FLOAT_EQ(corner.y, 1.0f);
    const glm::vec4 origin = textProjection(300, 200) * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(origin.x, -1.0f);
    EXPECT_FLOAT_EQ(origin.y, -1.0f);
}

// The HUD face at its game size, on a small context with the game's text program.
class TextOnContextTest : public testing::Test {
protected:
    // A failed ASSERT leaves SetUp and keeps the test body from running, so no test draws without
    // a context or a face. The context has to exist before the shader is created.
    void SetUp() override {
        ASSERT_TRUE(context.ok());
        ASSERT_TRUE(font.ok());
        face = font.face();
        shader = Shader::create("assets/shaders/text.vert", "assets/shaders/text.frag");
    }

    // The quad left in the text's vertex buffer: the last glyph drawn.
    static GlyphQuad lastQuad(const Text& text) {
        GlyphQuad quad{};
        glBindBuffer(GL_ARRAY_BUFFER, text.vertexBufferId());
        glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(quad), quad.data());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return quad;
    }

    // Counts triangles through a query, two for each glyph quad. Primitives are counted before
    // clipping, so glyphs beyond the 64-pixel edge are included, and reading the result waits for
    // the GPU to finish.
    static GLuint trianglesDrawn(Text& text, const std::shared_ptr<Shader>& shader, const std::string& line) {
        GLuint query = 0;
        glGenQueries(1, &query);
        glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        text.renderText(shader, line, 2.0f, 20.0f, 0.5f, glm::vec3(1.0f), 64, 64);
        glEndQuery(GL_PRIMITIVES_GENERATED);
        GLuint triangles = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &triangles);
        glDeleteQueries(1, &query);
        return triangles;
    }

    // Declared first so that it is built first and destroyed last: the shader below is released
    // while the context still exists.
    GlContext context{64, 64};
    HudFont font;
    FT_Face face = nullptr;
    std::shared_ptr<Shader> shader;
};

TEST_F(TextOnContextTest, CachesEveryCodeBelow128) {
    // Glyph loading reports its failures on stdout, so empty output means that no code was
    // reported.
    testing::internal::CaptureStdout();
    const auto text = Text::create(face);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(text->glyphs().size(), 128u);
    EXPECT_EQ(text->glyphs().count(128), 0u);
    const Glyph& space = text->glyphs().at(' ');
    EXPECT_EQ(space.size, glm::ivec2(0, 0));
    EXPECT_GT(space.advance, 0u);
    const Glyph& e = text->glyphs().at('E');
    EXPECT_GT(e.size.x, 0);
    GLint width = 0;
    glBindTexture(GL_TEXTURE_2D, e.texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(width, e.size.x);
    // Alignment 1 matters for one-byte pixels: with OpenGL's default of 4, a row of 23 pixels
    // would be read as 24 bytes and the glyph would shear.
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 1);
}

TEST_F(TextOnContextTest, PenMovesByTheWholePixelAdvanceTimesScale) {
    const auto text = Text::create(face);
    const Glyph& e = text->glyphs().at('E');
    const Glyph& i = text->glyphs().at('I');
    // Pins the advance on which the 11.5 below rests; with another font file the test stops here
    // instead of failing on the pen position.
    ASSERT_EQ(e.advance, 1472u) << "this face at 48 px gives 'E' 23 whole pixels";
    text->renderText(shader, "EI", 10.0f, 20.0f, 0.5f, glm::vec3(1.0f), 64, 64);
    const GlyphQuad quad = lastQuad(*text);
    // The buffer holds the 'I', drawn after 'E' moved the pen by 23 x 0.5 from 10 to 21.5; its own
    // bearing is then added.
    EXPECT_FLOAT_EQ(quad[0], 10.0f + 11.5f + i.bearing.x * 0.5f);
    // Component 5 is the y of the second vertex, the bottom-left corner. It lies below the
    // baseline by the rows that hang under it.
    EXPECT_FLOAT_EQ(quad[4 * 1 + 1], 20.0f - (i.size.y - i.bearing.y) * 0.5f);
}

TEST_F(TextOnContextTest, SpaceOnlyAdvancesThePen) {
    const auto text = Text::create(face);
    EXPECT_EQ(trianglesDrawn(*text, shader, "FPS: 0"), 10u); // five quads, none for the space
    const Glyph& zero = text->glyphs().at('0');
    // Starts at 2 and scales by 0.5 to match the renderText call inside trianglesDrawn.
    float pen = 2.0f;
    // Includes the space, so a space that failed to move the pen would put the '0' too far left.
    for (const char c : std::string("FPS: ")) {
        pen += scaledAdvance(text->glyphs().at(static_cast<unsigned char>(c)).advance, 0.5f);
    }
    EXPECT_FLOAT_EQ(lastQuad(*text)[0], pen + zero.bearing.x * 0.5f);
}

TEST_F(TextOnContextTest, ByteWithoutGlyphIsReportedOnceAndTakesNoSpace) {
    const auto text = Text::create(face);
    text->renderText(shader, "AB", 2.0f, 20.0f, 0.5f, glm::vec3(1.0f), 64, 64);
    // The 'B' straight after 'A' is the reference: with an unknown byte between them it must land
    // on exactly the same quad.
    const GlyphQuad without = lastQuad(*text);

    testing::internal::CaptureStdout();
    // The literal is split because B is a hexadecimal digit and would otherwise be taken into the
    // \xC9 escape. Two glyphs are drawn, which makes four triangles.
    EXPECT_EQ(trianglesDrawn(*text, shader,
                             "A\xC9"
                             "B"),
              4u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Character \xC9 not found in the character map\n");
    EXPECT_EQ(lastQuad(*text), without);
}

TEST_F(TextOnContextTest, EmptyStringStillSetsUniformsAndBlendFunction) {
    const auto text = Text::create(face);
    shader->use();
    // The uniforms and the blend function are first set to values the call would not produce, and
    // the program is unbound, so the checks below can pass only if renderText sets them itself.
    shader->setUniform("textColor", glm::vec3(9.0f));
    shader->setUniform("projection", glm::mat4(7.0f));
    glBlendFunc(GL_ONE, GL_ZERO);
    Shader::unuse();

    // The last two arguments are the height and then the width: 200 and 300 give a projection 300
    // across and 200 up.
    text->renderText(shader, "", 0.0f, 0.0f, 1.0f, glm::vec3(0.25f, 0.5f, 0.75f), 200, 300);

    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(static_cast<GLuint>(program), shader->id());
    std::array<float, 3> colour{};
    glGetUniformfv(shader->id(), glGetUniformLocation(shader->id(), "textColor"), colour.data());
    EXPECT_EQ(colour, (std::array<float, 3>{0.25f, 0.5f, 0.75f}));
    glm::mat4 projection(0.0f);
    glGetUniformfv(shader->id(), glGetUniformLocation(shader->id(), "projection"),
                   glm::value_ptr(projection));
    EXPECT_EQ(projection, glm::ortho(0.0f, 300.0f, 0.0f, 200.0f));
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    glGetIntegerv(GL_BLEND_DST_RGB, &destination);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
    // Blending has to be off again afterwards, so that whatever is drawn next is not blended by
    // accident.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(TextOnContextTest, DrawsTheGlyphUprightWhereThePenIs) {
    const auto text = Text::create(face);
    GLuint target = 0, framebuffer = 0;
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    // An off-screen target of known size, cleared to opaque black, so that the pixels read back
    // come from the glyph alone.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    glViewport(0, 0, 64, 64);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST); // no depth buffer here: must not matter

    // 'T' (23 x 30, left bearing 0) at pen (10, 20): the bar spans the top rows, the stem only the middle.
    text->renderText(shader, "T", 10.0f, 20.0f, 1.0f, glm::vec3(1.0f), 64, 64);
    glDisable(GL_DEPTH_TEST);
    std::vector<unsigned char> pixels(64 * 64 * 4);
    // Rows are read from the bottom up, as the pen counts, so the 'T' covers x 10 to 32 and y 20
    // to 49 in the checks below.
    glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &target);

    // Four bytes per pixel, red first. White text on black makes red a measure of coverage, and
    // the limits of 128 and 32 leave room for soft edges.
    const auto red = [&](int x, int y) { return pixels[(y * 64 + x) * 4]; };
    EXPECT_GT(red(12, 47), 128) << "left end of the bar, near the top";
    EXPECT_GT(red(30, 47), 128) << "right end of the bar";
    EXPECT_GT(red(21, 22), 128) << "stem near the baseline";
    EXPECT_LT(red(12, 22), 32) << "left of the stem near the baseline";
    EXPECT_LT(red(5, 30), 32) << "left of the glyph";
    EXPECT_LT(red(21, 55), 32) << "above the glyph";
}

TEST_F(TextOnContextTest, DestroyingTheTextFreesItsGlyphTextures) {
    auto text = Text::create(face);
    // The ids are copied out because the glyph map goes away with the text.
    const GLuint eTexture = text->glyphs().at('E').texture;
    const GLuint buffer = text->vertexBufferId();
    // Without this check, the test below would also pass for a texture that had never existed.
    ASSERT_TRUE(glIsTexture(eTexture));
    text.reset();
    EXPECT_FALSE(glIsTexture(eTexture));
    EXPECT_FALSE(glIsBuffer(buffer));
}

TEST_F(TextOnContextTest, FaceThatLoadsNothingGivesAnEmptyCacheAndNoCrash) {
    testing::internal::CaptureStdout();
    // FreeType refuses to load a character from a null face, so all 128 codes fail and none is
    // cached.
    const auto text = Text::create(nullptr);
    const std::string loading = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(text->glyphs().empty());
    EXPECT_NE(loading.find("ERROR::FREETYPE: Failed to load Glyph 'A' (65)\n"), std::string::npos);
    size_t lines = 0;
    // Searching again from one past each match counts the reports, one for each code from 0 to
    // 127.
    for (size_t at = loading.find("ERROR::FREETYPE"); at != std::string::npos;
         at = loading.find("ERROR::FREETYPE", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 128u);

    testing::internal::CaptureStdout();
    // Text is drawn every frame: each missing character is reported once, not on every frame.
    for (int frame = 0; frame < 3; ++frame) {
        text->renderText(shader, "HiH", 0.0f, 0.0f, 1.0f, glm::vec3(1.0f), 64, 64);
    }
    // H and i have already been reported by the frames above, so this line adds y and a alone.
    text->renderText(shader, "Hiya", 0.0f, 0.0f, 1.0f, glm::vec3(1.0f), 64, 64);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Character H not found in the character map\nCharacter i not found in the character map\n"
              "Character y not found in the character map\nCharacter a not found in the character map\n");
}

} // namespace
