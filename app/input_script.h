#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// Demos: timed input events in a small text format, replayed into the same callbacks the window
// system drives, or recorded from a real player. Format, one event per line ('#' starts a comment):
//   wait SECONDS     let that much game-clock time pass (frames keep running)
//   frames N         let N frames pass
//   press KEY        key down  (KEY: W A S D SPACE E M L T N ESCAPE F1 F2)
//   release KEY      key up
//   tap KEY          key down now, key up on the next frame
//   mouse DX DY      move the cursor by DX, DY pixels (turns the view while playing)
//   click X Y        left click at window position X, Y (pixels from the top-left corner)
// Events on consecutive lines without a wait between them happen in the same frame.
struct ScriptEvent {
    enum class Kind { Wait, Frames, Press, Release, Tap, Mouse, Click };
    Kind kind = Kind::Wait;
    double seconds = 0.0;    // Wait
    std::int64_t frames = 0; // Frames
    int key = 0;             // Press, Release, Tap: the window system's key code
    double x = 0.0, y = 0.0; // Mouse: relative motion; Click: window position
    int line = 0;
};

struct ScriptParseResult {
    std::vector<ScriptEvent> events;
    std::string error; // "FILE:LINE: what is wrong"; empty when the script is good
};

ScriptParseResult parseInputScript(const std::string& text, const std::string& fileName);
// Reads and parses a file; an unreadable file is an error like any other.
ScriptParseResult loadInputScript(const std::string& fileName);

// Key names of the format, both ways. Unknown: nullopt / empty string.
std::optional<int> keyFromName(const std::string& name);
std::string nameFromKey(int key);

// What the frame must feed in this frame, in order.
struct ScriptAction {
    enum class Kind { KeyDown, KeyUp, Mouse, Click };
    Kind kind;
    int key = 0;
    double x = 0.0, y = 0.0;
};

// Walks a parsed script frame by frame. Pure: the caller turns actions into callback calls.
class ScriptPlayer {
public:
    explicit ScriptPlayer(std::vector<ScriptEvent> events);

    // Called once per frame with the game clock's time; fills `actions` (cleared first, never
    // reallocated once warm) with what happens in this frame.
    void advance(double now, std::vector<ScriptAction>& actions);
    bool finished() const { return next >= events.size() && pendingTapRelease.empty() && !waiting; }

private:
    std::vector<ScriptEvent> events;
    std::size_t next = 0;
    bool waiting = false;
    double waitUntil = 0.0;
    std::int64_t framesLeft = 0;
    std::vector<int> pendingTapRelease;
};

// Writes what a player really does in the same format, so the run can be replayed.
class ScriptRecorder {
public:
    ScriptRecorder() = default;
    ~ScriptRecorder();
    ScriptRecorder(const ScriptRecorder&) = delete;
    ScriptRecorder& operator=(const ScriptRecorder&) = delete;

    bool open(const std::string& fileName);
    bool isOpen() const { return file != nullptr; }

    void key(double now, int key, bool down);
    void mouse(double now, double dx, double dy);
    void click(double now, double x, double y);

private:
    void waitUntil(double now);
    std::FILE* file = nullptr;
    double last = -1.0;
};
