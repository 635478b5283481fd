// The HUD and screens drawing on the real context: the window size they draw at, prompts that stay
// visible over the finished bloom picture, text that stays whole and filled whatever the scene's
// switches are, and the state the overlays leave behind.
#include "framework/shader.h"
#include "render/bloom.h"
#include "render/hud.h"
#include "render/menu_screens.h"
#include "render/renderer.h"
#include "render/text.h"
#include "support/gl_context.h"
#include "support/hud_font.h"
#include "support/screen_fonts.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// GoogleTest builds a new fixture object for each test, so a switch or uniform left behind by one
// test can't reach the next through this context. State does carry over between the draws inside
// one test.
class HudOnContextTest : public testing::Test {
protected:
    // A failed ASSERT here ends SetUp and GoogleTest skips the test body, so the bodies can use
    // text and textProgram without checking the context and the font again.
    void SetUp() override {
        ASSERT_TRUE(context.ok());
        ASSERT_TRUE(font.ok());
        text = Text::create(font.face());
        textProgram = Shader::create("assets/shaders/text.vert", "assets/shaders/text.frag");
    }

    // Reads the uniform back from the program object, so it shows what the last draw left there.
    // The matrix starts as zeros: if the uniform weren't found, glGetUniformfv would write nothing
    // and the zeros would match no projection.
    glm::mat4 projectionInUse() const {
        glm::mat4 projection(0.0f);
        glGetUniformfv(textProgram->id(), glGetUniformLocation(textProgram->id(), "projection"),
                       glm::value_ptr(projection));
        return projection;
    }

    // Declared first, so it is constructed before the members below and destroyed after them. The
    // program and the text need a current context for their whole life.
    GlContext context{64, 64};
    HudFont font;
    std::shared_ptr<Text> text;
    std::shared_ptr<Shader> textProgram;
};

// Each way of drawing has to set the projection itself and not lean on an earlier draw. The table
// runs them one by one and reads the matrix back after each.
TEST_F(HudOnContextTest, EveryLineDrawsAtTheCurrentWindowSize) {
    SessionState session;
    session.nearKey1 = true;
    // One Text fills all four places because only the projection is compared here, not how the
    // lines look.
    MenuScreens screens(text, text, text, text, screenFonts().standard, screenFonts().title);
    const FaceMetrics& metrics = screenFonts().standard;
    const UiSize ui = hudUiSize(300, 200, 1.0f, metrics);
    RunMessages messages;
    // A knock is fed into one playing frame so that the messages entry has an event behind it;
    // with no message to show, its draw might have nothing to do.
    WorldEvents knock;
    knock.doorKnock = true;
    messages.notePlayingFrame(session, knock, 0.1f, true);
    // The lambdas capture the locals above by reference, so they may run only while this scope
    // lives. HUD lines get the window as plain numbers, the others through ui or as floats, but
    // all name 300 by 200.
    const std::vector<std::pair<const char*, std::function<void()>>> draws = {
        {"time", [&] { drawHudLine(textProgram, *text, timeLeftLine(session, ui, metrics), 300, 200); }},
        {"keys", [&] { drawHudLine(textProgram, *text, keyCounterLine(session, ui, metrics), 300, 200); }},
        {"frame rate", [&] { drawHudLine(textProgram, *text, frameRateLine(60.0f, ui, metrics), 300, 200); }},
        {"prompts",
         [&] { drawPromptLines(textProgram, *text, promptLines(session, ui, metrics), ui, metrics); }},
        {"hint", [&] { drawTextLines(textProgram, *text, hintLines(session, ui, metrics), ui, metrics); }},
        {"messages",
         [&] { drawTextLines(textProgram, *text, messageLines(messages, ui, metrics), ui, metrics); }},
        {"title", [&] { screens.drawScreen(GameState::Title, textProgram, 300.0f, 200.0f); }},
        {"won", [&] { screens.drawScreen(GameState::Won, textProgram, 300.0f, 200.0f); }},
        {"lost", [&] { screens.drawScreen(GameState::Lost, textProgram, 300.0f, 200.0f); }},
        {"paused", [&] { screens.drawScreen(GameState::Paused, textProgram, 300.0f, 200.0f); }},
    };
    for (const auto& [what, draw] : draws) {
        // The identity goes in before each draw. Without it, a draw that left the projection alone
        // would still hold the previous entry's correct matrix and pass. The expected matrix
        // scales x by 2/300 and y by 2/200, so the two can't be confused.
        textProgram->use();
        textProgram->setUniform("projection", glm::mat4(1.0f));
        draw();
        EXPECT_EQ(projectionInUse(), glm::ortho(0.0f, 300.0f, 0.0f, 200.0f)) << what;
    }
}

// A stand-in for the window: colour and depth, like the default framebuffer; bound while it lives.
class WindowStandIn {
public:
    // The texture is allocated without contents, so a test must clear before it reads pixels. The
    // object leaves its framebuffer bound, and its viewport and clear colour stay set after it is
    // gone.
    WindowStandIn(int width, int height) : width(width), height(height) {
        glGenTextures(1, &colour);
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glGenFramebuffers(1, &framebuffer);
        // Attachments go to whichever framebuffer is bound, so this has to come before the two
        // attach calls.
        bind();
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        // The viewport belongs to the context and not to the framebuffer, so binding alone would
        // keep the old drawing area.
        glViewport(0, 0, width, height);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    }
    ~WindowStandIn() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &depth);
        glDeleteTextures(1, &colour);
    }
    // A copy would hold the same GL names and delete them a second time.
    WindowStandIn(const WindowStandIn&) = delete;
    WindowStandIn& operator=(const WindowStandIn&) = delete;

    bool complete() const { return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE; }
    void bind() const { glBindFramebuffer(GL_FRAMEBUFFER, framebuffer); }
    // RGBA, bottom row first.
    std::vector<unsigned char> rgba() const {
        // The width is widened first so the product is computed in size_t. Four bytes a pixel make
        // each row a multiple of GL's default pack alignment of 4, so the rows come without
        // padding.
        std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    // The red channel, bottom row first.
    std::vector<unsigned char> red() const {
        std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4);
        // Reads the bound framebuffer, so anything that bound another one must be followed by
        // bind() before this.
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        std::vector<unsigned char> channel(static_cast<std::size_t>(width) * height);
        for (std::size_t i = 0; i < channel.size(); ++i) {
            // Pixel (5, 2) of a window 320 wide is i = 2 * 320 + 5 = 645, and its red byte is at
            // 2580.
            channel[i] = pixels[i * 4];
        }
        return channel;
    }

    const int width;
    const int height;

private:
    GLuint colour = 0;
    GLuint depth = 0;
    GLuint framebuffer = 0;
};

// The crosshair lights its box at the window's centre and nothing else.
TEST_F(HudOnContextTest, TheCrosshairIsADotAtTheCentre) {
    WindowStandIn window(320, 200);
    ASSERT_TRUE(window.complete());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const UiSize ui = hudUiSize(320, 200, 1.0f, screenFonts().standard);
    drawCrosshair(textProgram, *text, ui, false);
    const TextBox dot = crosshairBox(ui);
    const std::vector<unsigned char> red = window.red();
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            // The box is half open: a dot from 159 to 161 covers columns 159 and 160. This matches
            // whole pixels only because the box lies on whole pixels, which CrosshairPlace checks.
            const bool inside = x >= dot.x && x < dot.right() && y >= dot.y && y < dot.top();
            const int value = red[static_cast<std::size_t>(y) * 320 + x];
            if (inside) {
                // Asks for clearly lit and not for full white, so the dot may be translucent.
                // ASSERT stops at the first wrong pixel instead of reporting up to 64000 of them.
                ASSERT_GT(value, 100) << x << ", " << y;
            } else {
                ASSERT_EQ(value, 0) << x << ", " << y;
            }
        }
    }
}

// Plays the end of a frame in its real order, bloom first and prompt last, with the depth test on
// as a scene would leave it. The prompt must then be visible, centred and alone on the black
// picture.
TEST_F(HudOnContextTest, PromptsShowCentredOverTheComposedPicture) {
    constexpr int width = 1040; // UI scale 0.4
    constexpr int height = 640;
    const auto blurProgram = Shader::create("assets/shaders/blur.vert", "assets/shaders/blur.frag");
    const auto composeProgram =
        Shader::create("assets/shaders/bloom_final.vert", "assets/shaders/bloom_final.frag");
    Bloom bloom(width, height, *blurProgram, *composeProgram);
    WindowStandIn window(width, height);
    ASSERT_TRUE(window.complete());
    glEnable(GL_DEPTH_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The playing frame's end: a dark scene composed onto the window.
    bloom.bindSceneTarget();
    bloom.bindWindowTarget();
    bloom.blur();
    window.bind();
    bloom.compose(0.8f);

    SessionState session;
    session.nearKey2 = true;
    const FaceMetrics& metrics = screenFonts().standard;
    const UiSize ui = hudUiSize(width, height, 1.0f, metrics);
    const PromptLines prompts = promptLines(session, ui, metrics);
    drawPromptLines(textProgram, *text, prompts, ui, metrics);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << "the depth test is given back";
    const std::vector<unsigned char> red = window.red();

    // "PRESS E TO COLLECT KEY" sits on the middle, half on each side.
    const TextBox box = measureText(metrics, keyPrompt, prompts.x[0], prompts.y, prompts.scale);
    EXPECT_NEAR(box.x + box.width / 2, width / 2, 1.0f);
    // Cutting to an int loses up to a pixel, and glyph edges may spread a little, so two pixels
    // are added: a box 301.4 wide gives 150 + 2 = 152 on each side of column 520.
    const int halfWidth = static_cast<int>(box.width / 2) + 2;
    int leftHalf = 0, rightHalf = 0, beyond = 0;
    for (int y = static_cast<int>(box.y); y < static_cast<int>(box.top()) + 1; ++y) {
        for (int x = 0; x < width; ++x) {
            const int value = red[static_cast<std::size_t>(y) * width + x];
            // Keeps just the brightest value of each zone. The dark band behind the prompt may
            // reach into the outer zone, but over a black picture it stays at 0.
            if (x < width / 2 - halfWidth || x > width / 2 + halfWidth) {
                beyond = std::max(beyond, value);
            } else {
                (x < width / 2 ? leftHalf : rightHalf) =
                    std::max(x < width / 2 ? leftHalf : rightHalf, value);
            }
        }
    }
    // Both halves need a bright pixel, so a prompt drawn on one side alone, or hidden by the depth
    // test, fails.
    EXPECT_GT(leftHalf, 200);
    EXPECT_GT(rightHalf, 200);
    EXPECT_EQ(beyond, 0);
}

TEST_F(HudOnContextTest, PromptsSitOnADarkBandThatFadesWithTheirText) {
    constexpr int width = 800;
    constexpr int height = 450;
    WindowStandIn window(width, height);
    ASSERT_TRUE(window.complete());
    const FaceMetrics& metrics = screenFonts().standard;
    const UiSize ui = hudUiSize(width, height, 1.0f, metrics);
    // A bright picture, as over a torch; the prompt, then a message at half its opacity.
    glClearColor(0.9f, 0.9f, 0.9f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SessionState session;
    session.nearKey1 = true;
    const PromptLines prompts = promptLines(session, ui, metrics);
    drawPromptLines(textProgram, *text, prompts, ui, metrics);
    // Built by hand so that the opacity is exactly 0.5. It stands at the upper left, away from the
    // centred prompt, and count tells how many entries of the arrays are in use.
    TextLines faded;
    faded.texts[0] = tremorMessage;
    faded.x[0] = 20.0f;
    faded.y[0] = 400.0f;
    faded.opacity[0] = 0.5f;
    faded.scale = prompts.scale;
    faded.count = 1;
    drawTextLines(textProgram, *text, faded, ui, metrics);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    const std::vector<unsigned char> red = window.red();
    // Cuts the coordinates down to a pixel and checks no bounds, so each sampled point must lie
    // inside the window.
    const auto at = [&](float x, float y) {
        return static_cast<int>(red[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)]);
    };

    const TextBox textBox = measureText(metrics, keyPrompt, prompts.x[0], prompts.y, prompts.scale);
    const TextBox band = bandBox(textBox, ui);
    // In bytes the picture is 0.9 * 255 = 229.5, about 230; under the full band 0.9 * 0.4 * 255 =
    // 91.8, about 92; under the half faded band 0.9 * 0.7 * 255 = 160.65, about 161. The
    // tolerances absorb rounding.
    const float middleY = textBox.y + textBox.height / 2;
    // Between the band's edge and the text: darkened to 0.9 x (1 - 0.6) of full.
    EXPECT_NEAR(at(band.x + 2, middleY), 92, 3);
    EXPECT_NEAR(at(band.x + 2, band.y + 1), 92, 3);
    // Just outside the band: the picture as it was.
    EXPECT_NEAR(at(band.x - 2, middleY), 230, 1);
    EXPECT_NEAR(at(band.right() + 2, middleY), 230, 1);
    // The text on it is white.
    int brightest = 0;
    // Many samples on this row fall between the strokes of letters, so the brightest one stands
    // for the text's colour.
    for (float x = textBox.x; x < textBox.right(); x += 1.0f) {
        brightest = std::max(brightest, at(x, middleY));
    }
    EXPECT_GT(brightest, 240);
    // The faded message's band darkens half as much: 0.9 x (1 - 0.3).
    const TextBox fadedBand = bandBox(measureText(metrics, tremorMessage, 20.0f, 400.0f, prompts.scale), ui);
    EXPECT_NEAR(at(fadedBand.x + 2, fadedBand.y + 1), 161, 3);
}

// The title face at the game's size, for the screens' large lines.
class TitleFont {
public:
    // Each step runs only if the one before it worked, so any failure leaves face null, and the
    // test has to check that before using it.
    TitleFont() {
        if (FT_Init_FreeType(&library) == 0 &&
            FT_New_Face(library, PELLIX_SOURCE_DIR "/assets/fonts/edo.ttf", 0, &face) == 0) {
            FT_Set_Pixel_Sizes(face, 0, titleFacePixels);
        }
    }
    // Releasing the library also releases the faces opened from it, so the face isn't freed
    // separately. Whatever uses the face has to go first, which declaring the TitleFont before it
    // ensures.
    ~TitleFont() {
        if (library) {
            FT_Done_FreeType(library);
        }
    }
    TitleFont(const TitleFont&) = delete;
    TitleFont& operator=(const TitleFont&) = delete;

    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// Draws the same picture twice, first with neutral switches as the reference and then with the
// scene's, and compares them byte for byte.
TEST_F(HudOnContextTest, ScreensAndHudStayWholeAndFilledWhateverTheScenesSwitchesAre) {
    TitleFont titleFont;
    ASSERT_NE(titleFont.face, nullptr);
    const auto title = Text::create(titleFont.face);
    MenuScreens screens(title, text, text, text, screenFonts().standard, screenFonts().title);
    constexpr int width = 1300; // UI scale 0.5: "Tobolt Pellix" at 0.875, its glyphs overlapping
    constexpr int height = 800;
    WindowStandIn window(width, height);
    ASSERT_TRUE(window.complete());
    SessionState session;
    // Clears colour and depth on each call, so the second picture can't inherit pixels or depth
    // values from the first.
    auto drawAll = [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        screens.drawScreen(GameState::Title, textProgram, width, height);
        drawHudLine(textProgram, *text,
                    timeLeftLine(session, hudUiSize(width, height, 1.0f, screenFonts().standard),
                                 screenFonts().standard),
                    width, height);
        return window.red();
    };

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    const std::vector<unsigned char> plain = drawAll();
    // Without this, two empty pictures would be equal and the comparison below would pass for
    // nothing.
    ASSERT_GT(std::count_if(plain.begin(), plain.end(), [](unsigned char v) { return v > 200; }), 1000);

    // The scene's switches as F1, F2 and the depth setting leave them.
    glEnable(GL_DEPTH_TEST);
    // With GL_LESS a fragment at the same depth as the one already there is rejected, so
    // overlapping glyph quads would cut into each other if the text were drawn with the depth test
    // on.
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    const std::vector<unsigned char> switched = drawAll();
    // Compared as one bool, so a failure prints the sentence and not two vectors of 1040000 bytes.
    EXPECT_TRUE(switched == plain) << "each glyph whole, none cut by the one before, none in lines";

    GLint mode[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_LINE) << "the scene's switches are given back";
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_CULL_FACE);
}

TEST_F(HudOnContextTest, TheButtonUnderThePointerIsDrawnInTheHoverColour) {
    MenuScreens screens(text, text, text, text, screenFonts().standard, screenFonts().title);
    constexpr int width = 800;
    constexpr int height = 450;
    WindowStandIn window(width, height);
    ASSERT_TRUE(window.complete());
    // The layout is computed for the same size as the draw below, so its boxes are where the
    // buttons are drawn. The pointers found in it are valid only while it lives.
    const ScreenLayout layout = screens.titleScreenLayout(width, height);
    const ScreenLine* start = findButton(layout, ScreenAction::Start);
    const ScreenLine* quit = findButton(layout, ScreenAction::Quit);
    ASSERT_TRUE(start && quit);
    glClear(GL_COLOR_BUFFER_BIT);
    screens.drawScreen(GameState::Title, textProgram, width, height, start->box.x + 2, start->box.y + 2);
    const std::vector<unsigned char> pixels = window.rgba();
    // The most covered pixel of each button: its colour is the text's.
    const auto strongest = [&](const TextBox& box) {
        glm::ivec3 best(0);
        for (int y = static_cast<int>(box.y); y < static_cast<int>(box.top()); ++y) {
            for (int x = static_cast<int>(box.x); x < static_cast<int>(box.right()); ++x) {
                const unsigned char* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
                // Red works as the measure of coverage for both colours, since amber and white are
                // both high in it. Over black, a partly covered edge pixel is darker in all
                // channels and loses.
                if (p[0] > best.x) {
                    best = glm::ivec3(p[0], p[1], p[2]);
                }
            }
        }
        return best;
    };
    const glm::ivec3 hovered = strongest(start->box);
    const glm::ivec3 plain = strongest(quit->box);
    EXPECT_GT(hovered.x, 230);
    EXPECT_LT(hovered.z, 120) << "amber, not white";
    EXPECT_GT(plain.z, 230) << "the other button stays white";
}

// The callback looks at the GL state from inside the overlay's draw. Running with the depth test
// off and on before shows that the old setting comes back, not a fixed one.
TEST_F(HudOnContextTest, MinimapOverlayDrawsBlendedFilledWithoutDepthAndGivesTheStateBack) {
    for (const bool depthBefore : {false, true}) {
        SCOPED_TRACE(depthBefore ? "depth test on before" : "depth test off before");
        depthBefore ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        // Each variable starts at a value that the checks reject, so a callback that is never
        // called fails the test.
        GLboolean depthDuring = GL_TRUE, blendDuring = GL_FALSE, depthWrites = GL_TRUE;
        GLint source = 0, destination = 0, mode[2] = {};
        drawMinimapBlended([&] {
            depthDuring = glIsEnabled(GL_DEPTH_TEST);
            blendDuring = glIsEnabled(GL_BLEND);
            glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
            glGetIntegerv(GL_POLYGON_MODE, mode);
            glGetIntegerv(GL_BLEND_SRC_RGB, &source);
            glGetIntegerv(GL_BLEND_DST_RGB, &destination);
        });
        EXPECT_FALSE(depthDuring);
        EXPECT_FALSE(depthWrites);
        EXPECT_EQ(mode[0], GL_FILL);
        EXPECT_TRUE(blendDuring);
        EXPECT_EQ(source, GL_SRC_ALPHA);
        EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), depthBefore ? GL_TRUE : GL_FALSE) << "as it was";
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
}

} // namespace

namespace {

// The crosshair's dot sits on the window's centre at every size, on whole pixels, never vanishing.
TEST(CrosshairPlace, ASmallDotOnTheCentreAtEverySize) {
    for (const auto& [width, height] :
         {std::pair{2600, 1600}, std::pair{1280, 720}, std::pair{731, 450}, std::pair{320, 200}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        UiSize ui;
        ui.width = static_cast<float>(width);
        ui.height = static_cast<float>(height);
        // The tighter side sets the scale: 1280 by 720 gives min(0.492, 0.45) = 0.45. The struct
        // is filled by hand, so this test needs neither a context nor a font.
        ui.layout = std::min(ui.width / 2600.0f, ui.height / 1600.0f);
        const TextBox dot = crosshairBox(ui);
        EXPECT_GE(dot.width, 2.0f);
        EXPECT_EQ(dot.width, dot.height);
        EXPECT_LE(dot.width, 6.0f);
        EXPECT_EQ(dot.x, std::floor(dot.x));
        // Half a pixel is the price of whole pixels: at width 731 the centre is 365.5, and a dot 2
        // wide can only be centred on 365 or 366.
        EXPECT_NEAR(dot.x + dot.width * 0.5f, width * 0.5f, 0.5f);
        EXPECT_NEAR(dot.y + dot.height * 0.5f, height * 0.5f, 0.5f);
    }
}

} // namespace
