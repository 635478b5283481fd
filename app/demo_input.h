#pragma once

#include "app/input_script.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

struct GLFWwindow;

// Demos and recordings in the frame loop. A script's events of a frame are fed into the same
// handlers the window system's events reach, right after that frame's events were polled; a
// recording writes what the real player did, frame by frame, in the same format.
class DemoInput {
public:
    using KeyHandler = void (*)(GLFWwindow*, int key, int scancode, int action, int modifiers);
    using MouseButtonHandler = void (*)(GLFWwindow*, int button, int action, int modifiers);

    DemoInput() = default;
    DemoInput(const DemoInput&) = delete;
    DemoInput& operator=(const DemoInput&) = delete;
    ~DemoInput();

    // Both before the window opens, the script first. On failure `error` holds one line naming
    // the file. A recording is refused where the path is no regular file or is the script itself.
    bool loadScript(const std::string& path, std::string& error);
    // A demo instead (see checkDemoEvents); `seconds` gets how long it plays.
    bool loadDemo(const std::string& path, std::string& error, double& seconds);
    bool openRecording(const std::string& path, std::string& error);

    bool hasScript() const { return player.has_value(); }
    // The cave the script or demo names in its header, if it names one.
    std::optional<std::uint32_t> scriptSeed() const { return seed; }
    bool isRecording() const { return recorder.isOpen(); }
    // True once every event of the script has been fed.
    bool scriptFinished() const { return player && player->finished(); }

    // The handlers to install on the window: while recording, wrappers that note each event and
    // then pass it on to `key` and `mouseButton`. Scripted events go through the same handlers.
    // The wrappers find the recording DemoInput as the game's (see appOf).
    KeyHandler installKeyHandler(KeyHandler key);
    MouseButtonHandler installMouseButtonHandler(MouseButtonHandler mouseButton);

    // Right after the window system's events of the frame at game time `now`. True when the script
    // fed something in this frame.
    bool feed(GLFWwindow* window, double now);
    // When the script has its next event (ScriptPlayer::dueAt); infinity without a script.
    double dueAt() const;

    // The gamepad the script stands in for, when it has pad events; nullptr otherwise (the game
    // reads the devices then).
    const GamepadState* scriptedPad() const { return padScripted ? &pad : nullptr; }
    // The pad's state as the game read it in the frame at `now`, for the recording.
    void notePad(double now, const GamepadState& state) { recorder.pad(now, state); }

    // The cursor a playing frame handed to the camera; the motion since the previous playing frame
    // goes into the recording. A frame of any other state breaks the chain (a new session does
    // not turn the view by where the cursor went meanwhile).
    void notePlayingCursor(double now, double x, double y);
    void breakCursorChain() { cursorChainValid = false; }

private:
    bool play(ScriptParseResult parsed, const std::string& path, std::string& error);
    static void recordingKeyHandler(GLFWwindow* window, int key, int scancode, int action, int modifiers);
    static void recordingMouseButtonHandler(GLFWwindow* window, int button, int action, int modifiers);
    void flushPending(double now);

    struct PendingEvent {
        bool isClick = false;
        int key = 0;
        bool down = false;
        double x = 0.0, y = 0.0;
    };

    std::optional<ScriptPlayer> player;
    std::string scriptPath;
    std::vector<ScriptAction> actions;
    bool padScripted = false;
    std::optional<std::uint32_t> seed;
    GamepadState pad;
    ScriptRecorder recorder;
    // What the window calls (and the script feeds), and where the recording wrappers pass events on.
    KeyHandler installedKeyHandler = nullptr;
    MouseButtonHandler installedMouseButtonHandler = nullptr;
    KeyHandler keyHandler = nullptr;
    MouseButtonHandler mouseButtonHandler = nullptr;
    // Events noted inside event polling wait here until the frame's time is known.
    std::array<PendingEvent, 64> pending{};
    std::size_t pendingCount = 0;
    bool cursorChainValid = false;
    double lastCursorX = 0.0;
    double lastCursorY = 0.0;
};

// Feeds one frame's scripted actions into the handlers the window system's events reach: keys as
// presses and releases, mouse motion as cursor travel, clicks at their window position; pad
// actions change `pad` (ignored when it is nullptr).
void feedScriptActions(GLFWwindow* window, const std::vector<ScriptAction>& actions,
                       DemoInput::KeyHandler key, DemoInput::MouseButtonHandler mouseButton,
                       GamepadState* pad = nullptr);
