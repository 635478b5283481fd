#pragma once

#include <GL/glew.h>

#include "render/blur_kernel.h"
#include "render/blur_regions.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class Shader;

// The playing view's HDR path: the scene renders into two float colour outputs (the picture and its
// bright part), the bright part is blurred by ten alternating ping-pong passes, and the composition
// draws both onto the framebuffer that is bound. All targets have the size given at construction or
// at the last resize.
//
// With a mask program the passes only cover the blocks near light (see BlurRegions): the mask pass
// marks the blocks of the bright image that have any, the driver hands back that small mask, and
// the passes draw rectangles around them. The blurred image is the same as with whole passes.
class Bloom {
public:
    // The programs belong to the caller and must outlive the Bloom.
    // `blurDivisor` 2 blurs at half the scene's width and height (a cheaper, softer bloom).
    // Without `maskProgram` every pass covers the whole target.
    Bloom(int width, int height, Shader& blurProgram, Shader& composeProgram, int blurDivisor = 1,
          Shader* maskProgram = nullptr);
    ~Bloom();

    Bloom(const Bloom&) = delete;
    Bloom& operator=(const Bloom&) = delete;

    // The window's size, and the part of the targets a frame draws into (at most their size): a
    // scene drawn smaller than the window is stretched over it by the composition. Until set, both
    // are the targets' size.
    void setViewports(int windowWidth, int windowHeight, int sceneWidth, int sceneHeight);
    int getSceneWidth() const { return sceneWidth; }
    int getSceneHeight() const { return sceneHeight; }

    // New targets of the new size (the old ones are deleted); nothing happens when the size is the same.
    void resize(int newWidth, int newHeight);
    // Why the targets last made cannot be drawn into ("Color-Framebuffer not complete!"), or "".
    // The targets are made anyway; whoever made them decides whether to go on.
    const std::string& targetProblem() const { return problem; }

    // Binds and clears the scene target, selects both of its colour outputs and its viewport.
    void bindSceneTarget();
    // The window, with its own viewport.
    void bindWindowTarget();
    void blur();
    void compose(float exposure);
    // Compose at the scene's size and stretch the result over the window, in place of composing
    // every window pixel: the same picture within a rounding of the stretch, far cheaper when the
    // scene is drawn much smaller than a large window.
    void setComposeAtSceneSize(bool on) { composeAtSceneSize = on; }
    // With a program (blur.vert with blur_wide.frag), the blur is at most three passes in place of
    // ten: the bright part of the scene's colour averaged down to the blur's size (a `blurDivisor`
    // of 4), then, where that and the stretch back are not wide enough, one Gaussian each way, so
    // the glow spreads over as much of the picture as the full picture's ten passes over the
    // window; over the whole blur target, without the mask. The scene then writes its colour alone (the
    // second target is left as it was). Null (the default) runs the ten passes on the bright image.
    void setWideBlur(Shader* program) { wideBlurProgram = program; }
    // With a program (blur.vert with upscale.frag), the picture composed at the scene's size is
    // stretched over the window by it (edges kept sharp) in place of a filtered copy.
    void setUpscale(Shader* program) { upscaleProgram = program; }
    // The full-window quad, created on first use; leaves depth, blending and viewport alone.
    void renderQuad();

    // Called right before each blur pass draws (after its framebuffer, texture and direction are
    // set), so tools and tests can watch the real bindings. Plain function pointer: no allocation.
    using PassObserver = void (*)(void* context);
    void setPassObserver(PassObserver observer, void* context) {
        passObserver = observer;
        passObserverContext = context;
    }

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    GLuint sceneFramebufferId() const { return sceneFramebuffer; }
    GLuint depthRenderbufferId() const { return depthRenderbuffer; }
    GLuint colourBufferId(int index) const { return colourBuffers[index & 1]; }
    GLuint pingPongFramebufferId(int index) const { return pingPongFramebuffers[index & 1]; }
    GLuint pingPongTextureId(int index) const { return pingPongTextures[index & 1]; }
    GLuint quadVertexArrayId() const { return quadVertexArray; }
    GLuint quadBufferId() const { return quadBuffer; }
    // Corners the passes of the last blur drew (4 for the whole target).
    int lastBlurCorners() const { return blurCorners; }
    // Passes the last wide blur ran: 1 (the average alone) when it spreads the glow far enough.
    int lastWideBlurPasses() const { return wideBlurPasses; }
    bool isHorizontal() const { return horizontal; }

    static constexpr float bloomStrength = 0.6f;

private:
    void createTargets();
    void createMaskTargets();
    void deleteTargets();
    void noteIncomplete(const char* what);

    void setUvScale(Shader& program);
    // The mask pass and its read-back; returns the corners of the rectangles to blur.
    int findLitRegions();
    void drawPassArea(int regionCorners);
    void runWidePasses();
    int blurWidth() const { return std::max(1, sceneWidth / blurDivisor); }
    int blurHeight() const { return std::max(1, sceneHeight / blurDivisor); }

    int width;
    int height;
    int blurDivisor;
    int windowWidth;
    int windowHeight;
    int sceneWidth;
    int sceneHeight;
    GLuint sceneFramebuffer = 0;
    GLuint depthRenderbuffer = 0;
    std::array<GLuint, 2> colourBuffers{};
    std::array<GLuint, 2> pingPongFramebuffers{};
    std::array<GLuint, 2> pingPongTextures{};
    GLuint quadVertexArray = 0; // both 0 until the quad is first drawn
    GLuint quadBuffer = 0;
    Shader& blurProgram;
    Shader& composeProgram;
    bool horizontal = true; // direction of the next pass; afterwards it selects the blurred result
    bool firstPass = true;
    unsigned int blurPassCount = 10;
    bool bloomOn = true;
    PassObserver passObserver = nullptr;
    void* passObserverContext = nullptr;

    bool composeAtSceneSize = false;
    std::string problem;
    Shader* wideBlurProgram = nullptr;
    Shader* upscaleProgram = nullptr;
    int wideBlurPasses = 0;
    GLuint composedFramebuffer = 0;
    GLuint composedTexture = 0;

    Shader* maskProgram;
    GLuint maskFramebuffer = 0;
    GLuint maskTexture = 0;
    GLuint regionVertexArray = 0;
    GLuint regionBuffer = 0;
    BlurRegions regions;
    std::vector<std::uint8_t> maskCells; // read back from the mask target
    int blurCorners = 0;
};
