#pragma once

#include <GL/glew.h>

#include <cstddef>
#include <cstdint>

// Where a window's picture lands in a frame of another size: scaled to fit, aspect kept, centred;
// the rest of the frame stays black. [x0, x1) x [y0, y1) in the frame's pixels.
struct FitRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
FitRect fitInside(int sourceWidth, int sourceHeight, int frameWidth, int frameHeight);

// Receives the frames a FrameReadback has read: rows bottom-up as OpenGL reads them, RGB, tightly
// packed, frameBytes() long. The pointer is valid during the call only.
class FrameSink {
public:
    virtual void takeFrame(const std::uint8_t* rgb) = 0;

protected:
    ~FrameSink() = default;
};

// Reads the window's picture every frame without waiting for it: glReadPixels fills one pixel
// buffer while the other, filled a frame earlier, is mapped and handed on. Frames keep the size
// they were made with; a window of another size is scaled into it (see fitInside). Every GL object
// is made here, once, and deleted with it; it needs the context that was current when it was made.
class FrameReadback {
public:
    FrameReadback(int width, int height);
    ~FrameReadback();
    FrameReadback(const FrameReadback&) = delete;
    FrameReadback& operator=(const FrameReadback&) = delete;

    int width() const { return frameWidth; }
    int height() const { return frameHeight; }
    std::size_t frameBytes() const { return static_cast<std::size_t>(frameWidth) * 3 * frameHeight; }

    // Starts reading the window's back buffer (windowWidth x windowHeight) and hands the frame read
    // by the previous call, if any, to `sink`.
    void capture(int windowWidth, int windowHeight, FrameSink& sink);
    // Hands the frame still being read, if any, to `sink`: the last one, at the end.
    void flush(FrameSink& sink);

private:
    void handOn(int index, FrameSink& sink);

    int frameWidth;
    int frameHeight;
    GLuint pixelBuffers[2] = {0, 0};
    // The window's picture scaled to the frame size, when the window's size differs.
    GLuint scaledFramebuffer = 0;
    GLuint scaledColour = 0;
    int next = 0;         // the buffer the next capture reads into
    bool pending = false; // the other buffer holds a frame not handed on yet
};
