/*
 * Sizes and places the game window, caps the frame rate and keeps the window's size steady while a
 * frame is drawn. The full-screen functions share a WindowPlace owned by the caller: it is filled
 * on the way into full screen and read on the way back. For drawing, a WindowSizeHold is taken
 * first, then DriverWindowSize::settle compares the held size with the one last settled and makes
 * the driver ask again only when needed.
 */
#include "app/window_mode.h"

#include "app/settings.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#if defined(__linux__)
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xlib.h>
#endif

#include <algorithm>
#include <ostream>
#include <thread>

FittedSize fitInsideScreen(int width, int height, int screenWidth, int screenHeight) {
    if (screenWidth <= 0 || screenHeight <= 0 || width <= 0 || height <= 0 ||
        (width <= screenWidth && height <= screenHeight)) {
        return {width, height, false};
    }
    // The tighter side decides: 1600 x 1000 on an 800 x 900 screen gives min(0.5, 0.9) = 0.5, so
    // 800 x 500.
    const double scale =
        std::min(static_cast<double>(screenWidth) / width, static_cast<double>(screenHeight) / height);
    // The cast rounds down so the result never outgrows the screen; the floor of 1 keeps a very
    // flat window from reaching zero.
    return {std::max(1, static_cast<int>(width * scale)), std::max(1, static_cast<int>(height * scale)),
            true};
}

void fitToPrimaryMonitor(int& width, int& height, std::ostream& log) {
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    if (monitor == nullptr) {
        return;
    }
    int x = 0, y = 0, areaWidth = 0, areaHeight = 0;
    glfwGetMonitorWorkarea(monitor, &x, &y, &areaWidth, &areaHeight);
    const FittedSize fitted = fitInsideScreen(width, height, areaWidth, areaHeight);
    if (fitted.reduced) {
        log << "Window " << width << " x " << height << " does not fit the screen (" << areaWidth << " x "
            << areaHeight << "): using " << fitted.width << " x " << fitted.height << "." << std::endl;
        width = fitted.width;
        height = fitted.height;
    }
}

void applyWindowComforts(GLFWwindow* window, const WindowSettings& settings) {
    glfwSwapInterval(settings.vsync ? 1 : 0);
    if (settings.rawMouse && glfwRawMouseMotionSupported()) {
        glfwSetInputMode(window, GLFW_RAW_MOUSE_MOTION, GLFW_TRUE);
    }
}

void toggleFullscreen(GLFWwindow* window, WindowPlace& windowed) {
    if (glfwGetWindowMonitor(window) != nullptr) {
        glfwSetWindowMonitor(window, nullptr, windowed.x, windowed.y, windowed.width, windowed.height, 0);
        return;
    }
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    if (mode == nullptr) {
        return;
    }
    // Saved before the switch, since afterwards these calls would report the full-screen place.
    glfwGetWindowPos(window, &windowed.x, &windowed.y);
    glfwGetWindowSize(window, &windowed.width, &windowed.height);
    glfwSetWindowMonitor(window, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
}

void applyWindowShape(GLFWwindow* window, bool fullscreen, int width, int height, WindowPlace& windowed) {
    const bool isFull = glfwGetWindowMonitor(window) != nullptr;
    if (fullscreen) {
        if (!isFull) {
            toggleFullscreen(window, windowed);
        }
        // Must follow the toggle, which stores the old window's size here; the requested one has
        // to win.
        windowed.width = width;
        windowed.height = height;
        return;
    }
    if (isFull) {
        glfwSetWindowMonitor(window, nullptr, windowed.x, windowed.y, width, height, 0);
    } else {
        glfwSetWindowSize(window, width, height);
    }
}

void primaryWorkArea(int& width, int& height) {
    width = height = 0;
    if (GLFWmonitor* monitor = glfwGetPrimaryMonitor(); monitor != nullptr) {
        int x = 0, y = 0;
        glfwGetMonitorWorkarea(monitor, &x, &y, &width, &height);
    }
}

FramePacer::FramePacer(int maxFps) {
    setMaxFps(maxFps);
}

void FramePacer::setMaxFps(int maxFps) {
    capped = maxFps > 0;
    if (capped) {
        // A cap of 50 gives frames of 20 ms.
        frameLength = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(1.0 / maxFps));
        nextFrame = std::chrono::steady_clock::now() + frameLength;
    }
}

void FramePacer::endFrame() {
    if (!capped) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (nextFrame > now) {
        std::this_thread::sleep_until(nextFrame);
        // Counted from the deadline, not from the wake-up, so oversleeping does not add up: with
        // deadlines at 20 and 40 ms, waking at 21 still aims for 40.
        nextFrame += frameLength;
    } else {
        // Late already: the cap starts again from now rather than rushing to catch up.
        nextFrame = now + frameLength;
    }
}

WindowSizeHold::WindowSizeHold(GLFWwindow* window) {
    // The fallback size, kept where there is no X11 window or its geometry cannot be read.
    glfwGetFramebufferSize(window, &size[0], &size[1]);
#if defined(__linux__)
    Display* x = glfwGetX11Display();
    const Window drawable = glfwGetX11Window(window);
    if (x == nullptr || drawable == 0) {
        return;
    }
    // Grab first, then measure: a size read earlier could change before the grab. Other X clients
    // stall until the destructor runs, so a hold should be short-lived.
    XGrabServer(x);
    // Set only once the server is grabbed, so the destructor ungrabs exactly what was grabbed.
    display = x;
    Window root = 0;
    int left = 0, top = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if (XGetGeometry(x, drawable, &root, &left, &top, &width, &height, &border, &depth) != 0) {
        size[0] = static_cast<int>(width);
        size[1] = static_cast<int>(height);
    }
#endif
}

WindowSizeHold::~WindowSizeHold() {
#if defined(__linux__)
    if (display != nullptr) {
        XUngrabServer(static_cast<Display*>(display));
        // The ungrab sits in Xlib's buffer until flushed, and other programs would stay blocked
        // meanwhile.
        XFlush(static_cast<Display*>(display));
    }
#endif
}

void WindowSizeHold::settleDrawingSize() const {
    // A clear of nothing is the cheapest draw that makes the driver look at the window's size.
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    // Only a draw to the window itself counts, so framebuffer 0 is bound briefly and the caller's
    // binding put back.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glClear(0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(bound));
}

void DriverWindowSize::settle(GLFWwindow* window, const WindowSizeHold& hold) {
    if (taken && hold.width() == size[0] && hold.height() == size[1]) {
        return;
    }
    // The driver still holds an older size, say 800 x 600 when the window is now 1000 x 700; the
    // swap ends that, so the clear below picks up the new one.
    if (taken) {
        glfwSwapBuffers(window);
    }
    hold.settleDrawingSize();
    taken = true;
    size[0] = hold.width();
    size[1] = hold.height();
}
