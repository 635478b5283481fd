#pragma once

#include "app/gamepad.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// Demos: timed input events in a small text format, replayed into the same callbacks the window
// system drives, or recorded from a real player. Format, one event per line ('#' starts a comment):
//   wait SECONDS     let that much game-clock time pass (frames keep running), at most a week
//   frames N         let N frames pass
//   press KEY        key down  (KEY: W A S D SPACE E M L T N ESCAPE F1 F2 P F12 TAB)
//   release KEY      key up
//   tap KEY          key down now, key up on the next frame
//   mouse DX DY      move the cursor by DX, DY pixels (turns the view while playing)
//   click X Y        left click at window position X, Y (pixels from the top-left corner)
//   pad connect      a gamepad appears: the script's own, so no device is read while it plays
//   pad disconnect   the script's gamepad goes away
//   pad press B      gamepad button down (B: GLFW's names, A B X Y START BACK DPAD_UP ...)
//   pad release B    button up
//   pad tap B        button down now, up on the next frame
//   pad axis AXIS V  a stick or trigger at V, -1 to 1 (LEFT_X LEFT_Y RIGHT_X RIGHT_Y LEFT_TRIGGER
//                    RIGHT_TRIGGER; a stick's y grows downward, as the pad reports it)
//   seed N           before any event: the cave the script plays (0, the default: the shipped cave)
// Events on consecutive lines without a wait between them happen in the same frame.
struct ScriptEvent {
    enum class Kind {
        Wait,
        Frames,
        Press,
        Release,
        Tap,
        Mouse,
        Click,
        PadConnect,
        PadDisconnect,
        PadPress,
        PadRelease,
        PadTap,
        PadAxis
    };
    Kind kind = Kind::Wait;
    double seconds = 0.0;    // Wait
    std::int64_t frames = 0; // Frames
    int key = 0;             // Press, Release, Tap: the window system's key code; Pad*: button or axis
    double x = 0.0, y = 0.0; // Mouse: relative motion; Click: window position; PadAxis: x is the value
    int line = 0;
};

// Whether a script drives a gamepad of its own (has any pad event).
bool scriptUsesPad(const std::vector<ScriptEvent>& events);

struct ScriptParseResult {
    std::vector<ScriptEvent> events;
    std::optional<std::uint32_t> seed; // the cave its header names
    std::string error; // "FILE:LINE: what is wrong"; empty when the script is good
};

// The longest wait a script may hold: a week. A longer one is no run anyone plays, and its end would
// lie past any count of frames.
constexpr double maxWaitSeconds = 604800.0;

// Scripts and recordings stay small: a recording of this size is about 45 minutes of mouse
// motion at 60 frames per second, and a bigger file is not a script someone wrote.
constexpr std::size_t maxScriptBytes = 8u << 20; // 8 MiB

// A UTF-8 byte-order mark at the very start (some editors write one) is skipped.
ScriptParseResult parseInputScript(const std::string& text, const std::string& fileName);
// Reads and parses a file; an unreadable file is an error like any other. Only regular files of
// at most maxScriptBytes are read: a device such as /dev/zero never ends and a FIFO would block.
ScriptParseResult loadInputScript(const std::string& fileName);

// A demo plays a run the game has started itself, in any window at any frame step: its events are
// only waits in seconds, mouse motion and the run's keys (W A S D SPACE E). A click would land on a
// pixel of one window size, `frames` would depend on the step, and the other keys would change the
// player's switches or leave the run. An event outside that is refused as "FILE:LINE: why".
ScriptParseResult checkDemoEvents(ScriptParseResult parsed, const std::string& fileName);
// Reads, parses and checks a demo.
ScriptParseResult loadDemo(const std::string& fileName);
// The game seconds a script's waits add up to: how long it plays.
double scriptSeconds(const std::vector<ScriptEvent>& events);

// Whether `fileName` can take a recording: a path that exists must be a regular file. On a
// problem `error` holds "FILE: what is wrong".
bool checkRecordingPath(const std::string& fileName, std::string& error);
// True when both paths name the same file (also through links); false when either does not exist
// and the two are spelt differently.
bool sameFile(const std::string& first, const std::string& second);

// Key names of the format, both ways. Unknown: nullopt / empty string.
std::optional<int> keyFromName(const std::string& name);
std::string nameFromKey(int key);

// What the frame must feed in this frame, in order.
struct ScriptAction {
    enum class Kind { KeyDown, KeyUp, Mouse, Click, PadConnect, PadDisconnect, PadDown, PadUp, PadAxis };
    Kind kind;
    int key = 0; // a key; PadDown, PadUp: the button; PadAxis: the axis
    double x = 0.0, y = 0.0;
};

// A script's pad actions on the state of the pad it stands in for.
void applyPadAction(const ScriptAction& action, GamepadState& pad);

// Walks a parsed script frame by frame. Pure: the caller turns actions into callback calls.
class ScriptPlayer {
public:
    explicit ScriptPlayer(std::vector<ScriptEvent> events);

    // Called once per frame with the game clock's time; fills `actions` (cleared first, never
    // reallocated once warm) with what happens in this frame.
    void advance(double now, std::vector<ScriptAction>& actions);
    bool finished() const { return next >= events.size() && pendingTapRelease.empty() && !waiting; }
    // The game time of the next frame that has something to feed: the end of a wait in seconds,
    // minus infinity while the next frame has (a tap to let go, a count of frames), infinity once
    // finished. The frame loop may sleep until then.
    double dueAt() const;
    // From the first event again, without giving up any memory (a demo that loops).
    void restart();

private:
    std::vector<ScriptEvent> events;
    std::size_t next = 0;
    bool waiting = false;
    double waitUntil = 0.0;
    std::int64_t framesLeft = 0;
    std::vector<int> pendingTapRelease;
    std::vector<int> pendingPadRelease;
};

// Writes what a player really does in the same format, so the run can be replayed. Every line
// goes to the file at once (a game stopped by a signal or a crash keeps what was played). A write
// that fails, or a recording that would outgrow what a script may hold, ends the recording with
// one line ("FILE: the input recording stopped: reason") and marks the run's output as lost.
class ScriptRecorder {
public:
    explicit ScriptRecorder(std::size_t maxBytes = maxScriptBytes) : maxBytes(maxBytes) {}
    ~ScriptRecorder();
    ScriptRecorder(const ScriptRecorder&) = delete;
    ScriptRecorder& operator=(const ScriptRecorder&) = delete;

    bool open(const std::string& fileName);
    bool isOpen() const { return file != nullptr; }
    // True once a write failed or the size limit was reached.
    bool failed() const { return stopped; }

    void key(double now, int key, bool down);
    void mouse(double now, double dx, double dy);
    void click(double now, double x, double y);
    // The pad's state in a frame: what changed since the last one becomes pad lines.
    void pad(double now, const GamepadState& state);

private:
    void waitUntil(double now);
    // Writes one line and hands it to the system; false (and the recording stopped) on failure.
    bool writeLine(const char* line, int length);
    void stop(const std::string& reason);

    std::FILE* file = nullptr;
    std::string path;
    std::size_t maxBytes;
    std::size_t written = 0;
    bool stopped = false;
    double last = -1.0;
    GamepadState lastPad;
};
