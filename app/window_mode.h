#pragma once

#include <chrono>
#include <iosfwd>

struct GLFWwindow;
struct WindowSettings;

// Where a window stood before it went full screen, so Alt+Enter can bring it back.
struct WindowPlace {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A window larger than the screen area, shrunk to fit it with its aspect kept; a window that fits
// (or a screen of no size) stays as it is.
struct FittedSize {
    int width = 0;
    int height = 0;
    bool reduced = false;
};
FittedSize fitInsideScreen(int width, int height, int screenWidth, int screenHeight);

// Before a windowed window opens: fits the size to the primary monitor's work area, with one line
// on `log` when it had to shrink.
void fitToPrimaryMonitor(int& width, int& height, std::ostream& log);

// Once the context is current: the swap interval (vsync) and raw mouse motion where the window
// system has it.
void applyWindowComforts(GLFWwindow* window, const WindowSettings& settings);

// Window to full screen on the window's monitor (its current mode) and back to where it was. The
// framebuffer-size path does the rest.
void toggleFullscreen(GLFWwindow* window, WindowPlace& windowed);

// The Options screen's window: full screen on the window's monitor, or a window of width x height
// (in full screen that size is kept for when it is windowed again).
void applyWindowShape(GLFWwindow* window, bool fullscreen, int width, int height, WindowPlace& windowed);

// The primary monitor's work area, 0 x 0 when there is none.
void primaryWorkArea(int& width, int& height);

// max_fps: after each frame, sleeps off what is left of the frame's share of a second. 0 = no cap.
class FramePacer {
public:
    explicit FramePacer(int maxFps = 0);
    // A new cap from the next frame on.
    void setMaxFps(int maxFps);
    void endFrame();

private:
    std::chrono::steady_clock::duration frameLength{};
    std::chrono::steady_clock::time_point nextFrame{};
    bool capped = false;
};

// The driver takes the size of the window's picture from the window system at the first draw to the
// window after each swap; a size it cannot allocate (a window made 32767 x 32767 by another program)
// brings it down inside that draw. While a hold lives, no other program can change the window's size:
// the frame checks the size the window really has (not the last one the events told of) and, when
// it fits, has the driver take that size at once, so the whole frame draws at a size that was checked.
class WindowSizeHold {
public:
    explicit WindowSizeHold(GLFWwindow* window);
    ~WindowSizeHold();
    WindowSizeHold(const WindowSizeHold&) = delete;
    WindowSizeHold& operator=(const WindowSizeHold&) = delete;

    // In pixels.
    int width() const { return size[0]; }
    int height() const { return size[1]; }
    // The driver sizes the window's picture now, to width() x height().
    void settleDrawingSize() const;

private:
    void* display = nullptr; // the X display while the server is held
    int size[2] = {0, 0};
};

// The size the driver has taken for the window's picture: it keeps it from the first draw after a
// swap until the next swap. A still screen draws nothing for a while, and a size taken then would
// hold for its next picture however the window changed meanwhile.
class DriverWindowSize {
public:
    // Under a hold whose size the driver can draw: has the driver take that size, once after each
    // swap and again when the window changed since (a swap of the unchanged picture first makes it
    // ask for the size again).
    void settle(GLFWwindow* window, const WindowSizeHold& hold);
    void swapped() { taken = false; }

private:
    bool taken = false;
    int size[2] = {0, 0};
};
