#include "render/bloom.h"

#include "framework/shader.h"
#include "render/blur_kernel.h"

#include <algorithm>
#include <cmath>

namespace {

// Without an explicit minifying filter the default would want mipmaps, which these textures lack.
// Linear filtering lets one read blend neighbouring texels, and clamping keeps reads past a border
// from wrapping to the opposite edge. The texture stays bound on the active unit.
void allocateTarget(GLuint texture, int width, int height) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

const GLenum sceneOutputs[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
// The fast picture's scene writes its colour alone: a second target costs a software renderer
// about a twentieth of a frame, and the blur pulls the bright part out of the colour instead.
const GLenum colourOutputOnly[2] = {GL_COLOR_ATTACHMENT0, GL_NONE};

// x, y, z, u, v per corner, as a triangle strip.
const float quadVertices[20] = {
    -1.0f, 1.0f,  0.0f, 0.0f, 1.0f, //
    -1.0f, -1.0f, 0.0f, 0.0f, 0.0f, //
    1.0f,  1.0f,  0.0f, 1.0f, 1.0f, //
    1.0f,  -1.0f, 0.0f, 1.0f, 0.0f, //
};

// The full picture's ten passes of blur.frag over the window's pixels, five each way, spread the
// light by a Gaussian of variance 3.43 texels² each: the glow's variance each way, in window pixels².
constexpr float tenPassVariance = 5.0f * 3.4277f;
// A Gaussian narrower than this (in blur texels) gives its neighbours under a thousandth: the passes
// would be copies.
constexpr float narrowestGlowSigma = 0.25f;

} // namespace

// Needs a current OpenGL context, because the targets are made at once. A divisor below 1 becomes
// 1, as sizes are divided by it later.
Bloom::Bloom(int width, int height, Shader& blurProgram, Shader& composeProgram, int blurDivisor,
             Shader* maskProgram)
    : width(width), height(height), blurDivisor(std::max(1, blurDivisor)), windowWidth(width),
      windowHeight(height), sceneWidth(width), sceneHeight(height), blurProgram(blurProgram),
      composeProgram(composeProgram), maskProgram(maskProgram) {
    createTargets();
}

Bloom::~Bloom() {
    // The quad survives a resize, so it is freed here and not in deleteTargets; 0 means it was
    // never drawn.
    if (quadVertexArray != 0) {
        glDeleteVertexArrays(1, &quadVertexArray);
    }
    if (quadBuffer != 0) {
        glDeleteBuffers(1, &quadBuffer);
    }
    deleteTargets();
}

// Frees what createTargets made but leaves the old names in the members, so only a fresh
// createTargets or the end of the object may follow.
void Bloom::deleteTargets() {
    glDeleteRenderbuffers(1, &depthRenderbuffer);
    glDeleteFramebuffers(1, &sceneFramebuffer);
    glDeleteTextures(2, colourBuffers.data());
    glDeleteFramebuffers(2, pingPongFramebuffers.data());
    glDeleteTextures(2, pingPongTextures.data());
    glDeleteFramebuffers(1, &composedFramebuffer);
    glDeleteTextures(1, &composedTexture);
    if (maskProgram) {
        glDeleteFramebuffers(1, &maskFramebuffer);
        glDeleteTextures(1, &maskTexture);
        glDeleteVertexArrays(1, &regionVertexArray);
        glDeleteBuffers(1, &regionBuffer);
    }
}

// The viewport sizes are not touched: after a change the caller sets them again through
// setViewports, which limits the scene to the new targets. The quad and the wide blur's taps do
// not depend on the size and are kept.
void Bloom::resize(int newWidth, int newHeight) {
    if (newWidth == width && newHeight == height) {
        return;
    }
    deleteTargets();
    width = newWidth;
    height = newHeight;
    createTargets();
}

void Bloom::noteIncomplete(const char* what) {
    if (problem.empty()) {
        problem = what;
    }
}

void Bloom::createTargets() {
    problem.clear();
    glGenFramebuffers(1, &sceneFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer);
    glGenTextures(2, colourBuffers.data());
    for (GLenum i = 0; i < 2; ++i) {
        allocateTarget(colourBuffers[i], width, height);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, colourBuffers[i], 0);
    }
    glGenRenderbuffers(1, &depthRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRenderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRenderbuffer);
    glDrawBuffers(2, sceneOutputs);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        noteIncomplete("Color-Framebuffer not complete!");
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    glGenFramebuffers(2, pingPongFramebuffers.data());
    glGenTextures(2, pingPongTextures.data());
    for (int i = 0; i < 2; ++i) {
        glBindFramebuffer(GL_FRAMEBUFFER, pingPongFramebuffers[i]);
        allocateTarget(pingPongTextures[i], std::max(1, width / blurDivisor),
                       std::max(1, height / blurDivisor));
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pingPongTextures[i], 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            noteIncomplete("Ping-Pong Framebuffer not complete!");
        }
    }
    if (maskProgram) {
        createMaskTargets();
    }
    // The composed picture at the scene's size, stretched onto the window afterwards.
    glGenFramebuffers(1, &composedFramebuffer);
    glGenTextures(1, &composedTexture);
    glBindTexture(GL_TEXTURE_2D, composedTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Complete without mipmaps, so the upscale can read it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, composedFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, composedTexture, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Bloom::createMaskTargets() {
    const int targetWidth = std::max(1, width / blurDivisor);
    const int targetHeight = std::max(1, height / blurDivisor);
    // Blocks the passes skip keep what they hold: start them as a pass over darkness leaves them.
    const float darkness[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (GLuint framebuffer : pingPongFramebuffers) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glClearBufferfv(GL_COLOR, 0, darkness);
    }

    regions.resize(targetWidth, targetHeight);
    maskCells.assign(static_cast<size_t>(regions.columns()) * regions.rows(), 0);
    glGenTextures(1, &maskTexture);
    glBindTexture(GL_TEXTURE_2D, maskTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, regions.columns(), regions.rows(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &maskFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, maskFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, maskTexture, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        noteIncomplete("Blur mask framebuffer not complete!");
    }

    glGenVertexArrays(1, &regionVertexArray);
    glGenBuffers(1, &regionBuffer);
    glBindVertexArray(regionVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, regionBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(regions.maxVertices() * 2 * sizeof(float)), nullptr,
                 GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
}

void Bloom::setViewports(int newWindowWidth, int newWindowHeight, int newSceneWidth, int newSceneHeight) {
    windowWidth = newWindowWidth;
    windowHeight = newWindowHeight;
    // The scene part neither exceeds the targets nor drops to 0, so it always fits the textures
    // that the passes and the composition draw into.
    sceneWidth = std::clamp(newSceneWidth, 1, width);
    sceneHeight = std::clamp(newSceneHeight, 1, height);
}

void Bloom::bindSceneTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer);
    glViewport(0, 0, sceneWidth, sceneHeight);
    // Selected before the clear, since glClear touches only the outputs selected at that moment.
    // The viewport does not limit the clear.
    glDrawBuffers(2, wideBlurProgram ? colourOutputOnly : sceneOutputs);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Bloom::bindWindowTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth, windowHeight);
}

// The factor shrinks coordinates that run from 0 to 1 over a whole texture to the part in use: a
// scene 640 wide in a target 1280 wide gives 0.5.
void Bloom::setUvScale(Shader& program) {
    program.setUniform("uvScale", glm::vec2(static_cast<float>(sceneWidth) / static_cast<float>(width),
                                            static_cast<float>(sceneHeight) / static_cast<float>(height)));
}

// Draws the mask at one pixel per block, fetches it and lets BlurRegions turn it into rectangles.
// It changes the current program, framebuffer and viewport, so blur calls it before setting its
// own. Reading into memory waits until the GPU has finished the mask.
int Bloom::findLitRegions() {
    const int usedColumns = BlurRegions::cellsFor(blurWidth());
    const int usedRows = BlurRegions::cellsFor(blurHeight());
    glBindFramebuffer(GL_FRAMEBUFFER, maskFramebuffer);
    glViewport(0, 0, usedColumns, usedRows);
    maskProgram->use();
    maskProgram->setUniform("image", 0);
    // Blur pixel x reads the bright image around (x + 0.5) × sceneWidth / blurWidth.
    maskProgram->setUniform(
        "texelsPerCell", glm::vec2(static_cast<float>(BlurRegions::blockSize * sceneWidth) / blurWidth(),
                                   static_cast<float>(BlurRegions::blockSize * sceneHeight) / blurHeight()));
    glBindTexture(GL_TEXTURE_2D, colourBuffers[1]);
    renderQuad();

    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    // Rows must lie end to end in maskCells. With an alignment of 4, a row of 5 bytes would take
    // up 8, which shifts the later rows and can run past the end of the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, usedColumns, usedRows, GL_RED, GL_UNSIGNED_BYTE, maskCells.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);

    const int corners = regions.update(maskCells.data(), usedColumns, blurWidth(), blurHeight());
    glBindBuffer(GL_ARRAY_BUFFER, regionBuffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(corners * 2 * sizeof(float)),
                    regions.vertices());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return corners;
}

// Expects program, framebuffer and viewport to be set. With a mask and no corners nothing is
// drawn, and the target keeps what it held.
void Bloom::drawPassArea(int regionCorners) {
    if (!maskProgram) {
        renderQuad();
        return;
    }
    if (regionCorners > 0) {
        glBindVertexArray(regionVertexArray);
        glDrawArrays(GL_TRIANGLES, 0, regionCorners);
        glBindVertexArray(0);
    }
}

void Bloom::blur() {
    horizontal = true;
    firstPass = true;
    // Every pass covers what it draws: blending (the flames leave it on) would only make a software
    // renderer read each pixel back for nothing.
    glDisable(GL_BLEND);
    // The textured minimap leaves unit 1 active; the blur samples unit 0.
    glActiveTexture(GL_TEXTURE0);
    if (wideBlurProgram) {
        // Three cheap passes over a small target: a mask and its read-back would cost more.
        blurCorners = 4;
        runWidePasses();
        return;
    }
    const int regionCorners = maskProgram ? findLitRegions() : 4;
    blurCorners = regionCorners;
    blurProgram.use();
    blurProgram.setUniform("image", 0);
    // The passes place their samples by pixel, not by an interpolated coordinate, so a rectangle
    // gives exactly the pixels the whole target would.
    blurProgram.setUniform(
        "pixelToUv", glm::vec2(static_cast<float>(sceneWidth) / static_cast<float>(width) / blurWidth(),
                               static_cast<float>(sceneHeight) / static_cast<float>(height) / blurHeight()));
    glViewport(0, 0, blurWidth(), blurHeight());
    for (unsigned int pass = 0; pass < blurPassCount; ++pass) {
        glBindFramebuffer(GL_FRAMEBUFFER, pingPongFramebuffers[horizontal ? 1 : 0]);
        blurProgram.setUniform("horizontal", horizontal ? 1 : 0);
        // The previous pass's output is the other ping-pong texture.
        glBindTexture(GL_TEXTURE_2D, firstPass ? colourBuffers[1] : pingPongTextures[horizontal ? 0 : 1]);
        if (passObserver) {
            passObserver(passObserverContext);
        }
        drawPassArea(regionCorners);
        horizontal = !horizontal;
        firstPass = false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth, windowHeight);
    Shader::unuse();
}

void Bloom::runWidePasses() {
    Shader& program = *wideBlurProgram;
    program.use();
    program.setUniform("image", 0);
    // Blur pixel x holds the scene's texels divisor × x onwards: a scene whose size the divisor does
    // not divide gets a last, partly covered pixel, so the composition finds the glow in place.
    const int targetWidth = std::max(1, width / blurDivisor);
    const int targetHeight = std::max(1, height / blurDivisor);
    const int columns = std::min(targetWidth, (sceneWidth + blurDivisor - 1) / blurDivisor);
    const int rows = std::min(targetHeight, (sceneHeight + blurDivisor - 1) / blurDivisor);
    const GLint tapsLocation = program.getUniformLocation("taps[0]");
    // The glow covers the same share of the picture as the full one's at any scale: a scene drawn
    // at 0.4 of the window needs 0.4 of its spread in scene texels. What the average and the
    // stretch back do not spread yet, a Gaussian each way adds; at the default scales they spread
    // it far enough, and the blur is the one averaging pass.
    const float shareAcross = static_cast<float>(sceneWidth) / static_cast<float>(std::max(windowWidth, 1));
    const float shareDown = static_cast<float>(sceneHeight) / static_cast<float>(std::max(windowHeight, 1));
    const float sigmaAcross = remainingGlowSigma(tenPassVariance * shareAcross * shareAcross, blurDivisor);
    const float sigmaDown = remainingGlowSigma(tenPassVariance * shareDown * shareDown, blurDivisor);
    const std::array<BlurTaps, 2> wideTaps{gaussianTaps(sigmaAcross), gaussianTaps(sigmaDown)};
    const int passes = std::max(sigmaAcross, sigmaDown) >= narrowestGlowSigma ? 3 : 1;
    wideBlurPasses = passes;
    glViewport(0, 0, columns, rows);
    for (int pass = 0; pass < passes; ++pass) {
        glBindFramebuffer(GL_FRAMEBUFFER, pingPongFramebuffers[horizontal ? 1 : 0]);
        // The first pass reads the scene's colour, the others the pass before.
        glBindTexture(GL_TEXTURE_2D, firstPass ? colourBuffers[0] : pingPongTextures[horizontal ? 0 : 1]);
        // From the pixel to the texel it reads, and the last texel in use (nothing beyond it is
        // this frame's).
        if (pass == 0) {
            program.setUniform("pixelToUv",
                               glm::vec2(static_cast<float>(blurDivisor) / static_cast<float>(width),
                                         static_cast<float>(blurDivisor) / static_cast<float>(height)));
            program.setUniform("uvLimit", glm::vec2((sceneWidth - 0.5f) / static_cast<float>(width),
                                                    (sceneHeight - 0.5f) / static_cast<float>(height)));
        } else if (pass == 1) {
            program.setUniform("pixelToUv", glm::vec2(1.0f / static_cast<float>(targetWidth),
                                                      1.0f / static_cast<float>(targetHeight)));
            program.setUniform("uvLimit", glm::vec2((columns - 0.5f) / static_cast<float>(targetWidth),
                                                    (rows - 0.5f) / static_cast<float>(targetHeight)));
        }
        program.setUniform("downsample", pass == 0 ? 1 : 0);
        if (pass > 0) {
            const BlurTaps& taps = wideTaps[static_cast<std::size_t>(pass - 1)];
            program.setUniform("direction", pass == 2 ? glm::vec2(0.0f, 1.0f) : glm::vec2(1.0f, 0.0f));
            program.setUniform("centreWeight", taps.centre);
            if (tapsLocation != -1) {
                glUniform2fv(tapsLocation, BlurTaps::maxPairs, &taps.taps[0].x);
            }
        }
        if (passObserver) {
            passObserver(passObserverContext);
        }
        renderQuad();
        horizontal = !horizontal;
        firstPass = false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth, windowHeight);
    Shader::unuse();
}

void Bloom::compose(float exposure) {
    glDisable(GL_BLEND);
    composeProgram.use();
    setUvScale(composeProgram);
    composeProgram.setUniform("scene", 0);
    composeProgram.setUniform("bloomBlur", 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, colourBuffers[0]);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, pingPongTextures[horizontal ? 0 : 1]);
    composeProgram.setUniform("bloom", bloomOn ? 1 : 0);
    composeProgram.setUniform("exposure", exposure);
    composeProgram.setUniform("bloomStrength", bloomStrength);
    const bool stretch = composeAtSceneSize && (sceneWidth < windowWidth || sceneHeight < windowHeight);
    if (!stretch) {
        renderQuad();
        Shader::unuse();
        return;
    }
    // The exposure curve per scene pixel, then a plain filtered copy over the window's pixels.
    GLint window = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &window);
    glBindFramebuffer(GL_FRAMEBUFFER, composedFramebuffer);
    glViewport(0, 0, sceneWidth, sceneHeight);
    renderQuad();
    Shader::unuse();
    if (!upscaleProgram) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, composedFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(window));
        glBlitFramebuffer(0, 0, sceneWidth, sceneHeight, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(window));
        glViewport(0, 0, windowWidth, windowHeight);
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(window));
    glViewport(0, 0, windowWidth, windowHeight);
    upscaleProgram->use();
    upscaleProgram->setUniform("picture", 0);
    upscaleProgram->setUniform("windowToScene",
                               glm::vec2(static_cast<float>(sceneWidth) / static_cast<float>(windowWidth),
                                         static_cast<float>(sceneHeight) / static_cast<float>(windowHeight)));
    upscaleProgram->setUniform(
        "lastTexel", glm::vec2(static_cast<float>(sceneWidth - 1), static_cast<float>(sceneHeight - 1)));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, composedTexture);
    renderQuad();
    Shader::unuse();
}

void Bloom::renderQuad() {
    // The vertex array remembers the attribute layout and its buffer, so later calls only bind it.
    // The caller must have a program in use.
    if (quadVertexArray == 0) {
        glGenVertexArrays(1, &quadVertexArray);
        glGenBuffers(1, &quadBuffer);
        glBindVertexArray(quadVertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof(quadVertices), quadVertices, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        // Five floats a corner make a stride of 20 bytes, and the texture coordinates start after
        // the 12 bytes of position.
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                              reinterpret_cast<const void*>(3 * sizeof(float)));
    }
    glBindVertexArray(quadVertexArray);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
}
