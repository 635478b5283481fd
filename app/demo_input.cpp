/*
 * Plays scripted input into the game and records input through the same window handlers. Open the
 * recording before installing handlers, because the install methods pick the recording wrappers
 * only if isRecording() is already true. The wrappers queue events in `pending` and pass them on;
 * feed() then writes them with the frame's time, sends the script's events through the installed
 * handlers and writes what those queued. A run that plays a script can thus be recorded as well.
 */
#include "app/demo_input.h"

#include "app/app.h"
#include "app/pointer.h"

#include <GLFW/glfw3.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace {

// The recording wrappers find theirs through the game behind the window.
DemoInput* recordingInputOf(GLFWwindow* window) {
    App* app = static_cast<App*>(glfwGetWindowUserPointer(window));
    return app && app->harness.demo.isRecording() ? &app->harness.demo : nullptr;
}

} // namespace

DemoInput::~DemoInput() = default;

bool DemoInput::loadScript(const std::string& path, std::string& error) {
    return play(loadInputScript(path), path, error);
}

bool DemoInput::loadDemo(const std::string& path, std::string& error, double& seconds) {
    ScriptParseResult parsed = ::loadDemo(path);
    // Read before parsed is moved from in the next line.
    seconds = scriptSeconds(parsed.events);
    return play(std::move(parsed), path, error);
}

bool DemoInput::play(ScriptParseResult parsed, const std::string& path, std::string& error) {
    if (!parsed.error.empty()) {
        error = parsed.error;
        return false;
    }
    // Every event of one frame fits without growing the list inside the frame loop.
    actions.reserve(parsed.events.size() + 16);
    // The pad flag is taken from the events before they are moved into the player.
    padScripted = scriptUsesPad(parsed.events);
    seed = parsed.seed;
    player.emplace(std::move(parsed.events));
    scriptPath = path;
    return true;
}

bool DemoInput::openRecording(const std::string& path, std::string& error) {
    // Works only when the script was loaded first; without a player there is no path to compare.
    if (player && sameFile(path, scriptPath)) {
        error = path + ": the same file for --input_script and --record_input; the recording would "
                       "overwrite the script";
        return false;
    }
    if (!checkRecordingPath(path, error)) {
        return false;
    }
    if (!recorder.open(path)) {
        error = path + ": cannot write the input recording: " + std::strerror(errno);
        return false;
    }
    return true;
}

DemoInput::KeyHandler DemoInput::installKeyHandler(KeyHandler key) {
    // keyHandler is the game's own and the one the wrapper calls; installedKeyHandler is what the
    // window and the script call. Keeping both stops the wrapper from calling itself.
    keyHandler = key;
    installedKeyHandler = key;
    if (isRecording()) {
        installedKeyHandler = recordingKeyHandler;
    }
    return installedKeyHandler;
}

DemoInput::MouseButtonHandler DemoInput::installMouseButtonHandler(MouseButtonHandler mouseButton) {
    mouseButtonHandler = mouseButton;
    installedMouseButtonHandler = mouseButton;
    if (isRecording()) {
        installedMouseButtonHandler = recordingMouseButtonHandler;
    }
    return installedMouseButtonHandler;
}

void DemoInput::recordingKeyHandler(GLFWwindow* window, int key, int scancode, int action, int modifiers) {
    DemoInput* input = recordingInputOf(window);
    if (input == nullptr) {
        return;
    }
    // Key repeats are passed on but not noted. When `pending` is full the event is not noted
    // either, yet the game's handler still gets it.
    if ((action == GLFW_PRESS || action == GLFW_RELEASE) && input->pendingCount < input->pending.size()) {
        input->pending[input->pendingCount++] = {false, key, action == GLFW_PRESS, 0.0, 0.0};
    }
    if (input->keyHandler) {
        input->keyHandler(window, key, scancode, action, modifiers);
    }
}

void DemoInput::recordingMouseButtonHandler(GLFWwindow* window, int button, int action, int modifiers) {
    DemoInput* input = recordingInputOf(window);
    if (input == nullptr) {
        return;
    }
    // Only the left press is noted, because feedScriptActions plays a click as a press and a
    // release together. The pointer is read now, as it may have moved by the time of the flush.
    if (button == GLFW_MOUSE_BUTTON_LEFT && action == GLFW_PRESS &&
        input->pendingCount < input->pending.size()) {
        double x = 0.0, y = 0.0;
        readPointer(window, x, y);
        input->pending[input->pendingCount++] = {true, 0, true, x, y};
    }
    if (input->mouseButtonHandler) {
        input->mouseButtonHandler(window, button, action, modifiers);
    }
}

void DemoInput::flushPending(double now) {
    for (std::size_t i = 0; i < pendingCount; ++i) {
        const PendingEvent& event = pending[i];
        if (event.isClick) {
            recorder.click(now, event.x, event.y);
        } else {
            recorder.key(now, event.key, event.down);
        }
    }
    pendingCount = 0;
}

bool DemoInput::feed(GLFWwindow* window, double now) {
    // Events from polling are written before the script's, in the order the game received them.
    flushPending(now);
    if (!player) {
        return false;
    }
    player->advance(now, actions);
    feedScriptActions(window, actions, installedKeyHandler, installedMouseButtonHandler, &pad);
    // Scripted events that went through the recording wrappers belong to this frame too.
    flushPending(now);
    return !actions.empty();
}

double DemoInput::dueAt() const {
    return player ? player->dueAt() : std::numeric_limits<double>::infinity();
}

void DemoInput::notePlayingCursor(double now, double x, double y) {
    // Records travel, not position: from (400, 300) to (410, 295) it writes 10 and -5. The first
    // playing frame after a break writes nothing and just sets the point to measure from.
    if (cursorChainValid && recorder.isOpen()) {
        recorder.mouse(now, x - lastCursorX, y - lastCursorY);
    }
    cursorChainValid = true;
    lastCursorX = x;
    lastCursorY = y;
}

void feedScriptActions(GLFWwindow* window, const std::vector<ScriptAction>& actions,
                       DemoInput::KeyHandler key, DemoInput::MouseButtonHandler mouseButton,
                       GamepadState* pad) {
    for (const ScriptAction& action : actions) {
        switch (action.kind) {
        case ScriptAction::Kind::KeyDown:
        case ScriptAction::Kind::KeyUp:
            if (key) {
                key(window, action.key, glfwGetKeyScancode(action.key),
                    action.kind == ScriptAction::Kind::KeyDown ? GLFW_PRESS : GLFW_RELEASE, 0);
            }
            break;
        case ScriptAction::Kind::Mouse: {
            // While playing the pointer is captured and unbounded; the camera reads it in window
            // units, so a pixel turns the same in any window.
            double x = 0.0, y = 0.0;
            readPointer(window, x, y);
            // Travel is added to where the pointer is: at (100, 50) a motion of (5, -3) puts it at
            // (105, 47). A click below gives the position itself.
            placePointer(window, x + action.x, y + action.y);
            break;
        }
        case ScriptAction::Kind::Click:
            // The pointer is placed first because a button handler may read the cursor to find
            // what was clicked.
            placePointer(window, action.x, action.y);
            if (mouseButton) {
                mouseButton(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
                mouseButton(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
            }
            break;
        default:
            // The remaining kinds are handled as pad actions and skipped when there is no pad
            // state to change.
            if (pad) {
                applyPadAction(action, *pad);
            }
            break;
        }
    }
}
