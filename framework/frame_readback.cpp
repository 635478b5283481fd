/*
 * Delivers the window's picture one frame late, so the processor seldom waits for the GPU. capture
 * scales the back buffer when sizes differ, queues a read into one pixel buffer, then passes the
 * other to handOn, which maps it for the sink. The two buffers swap roles on each call, so the
 * last frame reaches a sink only through flush.
 */
#include "framework/frame_readback.h"

FitRect fitInside(int sourceWidth, int sourceHeight, int frameWidth, int frameHeight) {
    if (sourceWidth <= 0 || sourceHeight <= 0) {
        return {};
    }
    // The larger scale that still fits both sides; integer maths so the edges are exact.
    const long long wideSide = static_cast<long long>(frameWidth) * sourceHeight;
    const long long tallSide = static_cast<long long>(frameHeight) * sourceWidth;
    int width = frameWidth;
    int height = frameHeight;
    // Comparing cross products finds the limiting side without dividing. A 1600x900 source in a
    // 1000x1000 frame gives 900000 against 1600000, so the width stays 1000, the height becomes
    // 900000 / 1600 = 562, and y runs from 219 to 781.
    if (wideSide > tallSide) {
        width = static_cast<int>(tallSide / sourceHeight);
    } else {
        height = static_cast<int>(wideSide / sourceWidth);
    }
    const int x0 = (frameWidth - width) / 2;
    const int y0 = (frameHeight - height) / 2;
    return {x0, y0, x0 + width, y0 + height};
}

FrameReadback::FrameReadback(int width, int height) : frameWidth(width), frameHeight(height) {
    glGenBuffers(2, pixelBuffers);
    for (const GLuint buffer : pixelBuffers) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
        glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(frameBytes()), nullptr, GL_STREAM_READ);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);

    // Attaching the renderbuffer needs a bind, so the caller's draw framebuffer is remembered and
    // put back.
    GLint drawFramebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGenRenderbuffers(1, &scaledColour);
    glBindRenderbuffer(GL_RENDERBUFFER, scaledColour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &scaledFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scaledFramebuffer);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scaledColour);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
}

FrameReadback::~FrameReadback() {
    glDeleteFramebuffers(1, &scaledFramebuffer);
    glDeleteRenderbuffers(1, &scaledColour);
    glDeleteBuffers(2, pixelBuffers);
}

void FrameReadback::capture(int windowWidth, int windowHeight, FrameSink& sink) {
    GLint readFramebuffer = 0;
    GLint drawFramebuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    if (windowWidth != frameWidth || windowHeight != frameHeight) {
        // Blits ignore the viewport but not the scissor or the colour mask: the overlays use neither.
        const FitRect fit = fitInside(windowWidth, windowHeight, frameWidth, frameHeight);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scaledFramebuffer);
        GLfloat clearColour[4];
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        // The blit covers only the fitted rectangle; without this clear the bars would keep old
        // pixels.
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
        glBlitFramebuffer(0, 0, windowWidth, windowHeight, fit.x0, fit.y0, fit.x1, fit.y1,
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
        // From here the read below takes the scaled picture instead of the window's.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scaledFramebuffer);
    }

    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    // Rows must be tightly packed to fit frameBytes(): at width 5 a row is 15 bytes, which an
    // alignment of 4 would pad to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, pixelBuffers[next]);
    // Into the buffer, not client memory: the call returns before the pixels are there.
    glReadPixels(0, 0, frameWidth, frameHeight, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));

    // XOR with 1 swaps 0 and 1, giving the buffer filled by the previous call. On the first call
    // pending is still false, so nothing is handed on.
    const int previous = next ^ 1;
    next = previous;
    if (pending) {
        handOn(previous, sink);
    }
    pending = true;
}

void FrameReadback::flush(FrameSink& sink) {
    if (pending) {
        handOn(next ^ 1, sink);
        pending = false;
    }
}

void FrameReadback::handOn(int index, FrameSink& sink) {
    glBindBuffer(GL_PIXEL_PACK_BUFFER, pixelBuffers[index]);
    const void* pixels =
        glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(frameBytes()), GL_MAP_READ_BIT);
    if (pixels != nullptr) {
        sink.takeFrame(static_cast<const std::uint8_t*>(pixels));
        // Unmapping ends the pointer's life, and must happen before a later capture reads into
        // this buffer again.
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}
