// Over 500 lines on purpose: the script format's reader, its checks and its writer stay together, so
// what is recorded always reads back.
#include "app/input_script.h"

#include "app/settings.h"

#include "app/run_outcome.h"
#include "framework/file_descriptor.h"
#include "framework/file_kind.h"
#include "world/printable_text.h"

#include <GLFW/glfw3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <sstream>
#include <utility>

namespace {

// In seconds. dueAt and advance must use the same tolerance, or the time dueAt names would not be
// the one at which advance ends the wait.
constexpr double waitTolerance = 1e-6;

// Read in both directions: keyFromName for scripts, nameFromKey for recordings, so a key missing
// here can be neither scripted nor recorded. The size must match the list, as a shorter list would
// leave entries with a null name. The key list in parseInputScript's message has to follow changes
// here.
constexpr std::array<std::pair<const char*, int>, 15> keyNames{{
    {"W", GLFW_KEY_W},
    {"A", GLFW_KEY_A},
    {"S", GLFW_KEY_S},
    {"D", GLFW_KEY_D},
    {"SPACE", GLFW_KEY_SPACE},
    {"E", GLFW_KEY_E},
    {"M", GLFW_KEY_M},
    {"L", GLFW_KEY_L},
    {"T", GLFW_KEY_T},
    {"N", GLFW_KEY_N},
    {"ESCAPE", GLFW_KEY_ESCAPE},
    {"F1", GLFW_KEY_F1},
    {"F2", GLFW_KEY_F2},
    {"P", GLFW_KEY_P},
    {"F12", GLFW_KEY_F12},
}};

std::string upper(std::string text) {
    for (char& c : text) {
        // toupper is undefined for negative values, which a plain char can hold for bytes outside
        // ASCII.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// A word of the script as a message shows it: a line of garbage can be megabytes long.
std::string shownWord(const std::string& word) {
    return printableText(word, 40);
}

// A number that is finite and uses the whole word ("1.5" yes, "1.5s" or "nan" no).
bool parseNumber(const std::string& word, double& value) {
    std::istringstream in(word);
    in >> value;
    // eof is set only if reading ran into the end of the word, so letters left over fail the test.
    // A number too large for a double already sets fail.
    return !in.fail() && in.eof() && std::isfinite(value);
}

std::string notRegularFile(const std::string& fileName, mode_t mode, const char* what) {
    return fileName + ": " + fileKindName(mode) + ", not a regular file; " + what;
}

std::string sizeText(std::size_t bytes) {
    // Whole mebibytes are shown as such: 1048576 gives "1 MiB", while 1500 gives "1500 bytes".
    return bytes % (1u << 20) == 0 ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes) + " bytes";
}

std::string tooBig(const std::string& fileName, std::size_t limit) {
    return fileName + ": larger than " + sizeText(limit) + ", the limit for a script";
}

// The whole file, when it is a regular file of at most `limit` bytes.
bool readScriptFile(const std::string& fileName, std::size_t limit, std::string& text, std::string& error) {
    // Non-blocking, so opening a FIFO returns at once instead of waiting for a writer; the type
    // is then checked on what was opened, not on what the path named a moment earlier.
    const FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.fd < 0) {
        error = fileName + ": cannot open the script: " + std::strerror(errno);
        return false;
    }
    struct stat status {};
    if (::fstat(file.fd, &status) != 0) {
        error = fileName + ": cannot open the script: " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        error = notRegularFile(fileName, status.st_mode, "scripts are read from regular files only");
        return false;
    }
    // Refuses a large file before any of it is read; the loop below checks again with the bytes it
    // really gets.
    if (static_cast<unsigned long long>(status.st_size) > limit) {
        error = tooBig(fileName, limit);
        return false;
    }
    text.clear();
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(file.fd, chunk, sizeof chunk);
        // End of file, the only way out with success.
        if (got == 0) {
            return true;
        }
        if (got < 0) {
            // A signal interrupted the read before any byte came, so it is simply tried again.
            if (errno == EINTR) {
                continue;
            }
            error = fileName + ": cannot read the script: " + std::strerror(errno);
            return false;
        }
        // The file may grow while it is read.
        if (text.size() + static_cast<std::size_t>(got) > limit) {
            error = tooBig(fileName, limit);
            return false;
        }
        text.append(chunk, static_cast<std::size_t>(got));
    }
}

// The keys of a run itself: walking, jumping and E.
bool isDemoKey(int key) {
    // The same keys are spelled out in checkDemoEvents' message; change both together.
    for (const int demoKey : {GLFW_KEY_W, GLFW_KEY_A, GLFW_KEY_S, GLFW_KEY_D, GLFW_KEY_SPACE, GLFW_KEY_E}) {
        if (key == demoKey) {
            return true;
        }
    }
    return false;
}

// "pad WHAT ...": fills `event`, or says what is wrong.
std::string parsePadEvent(const std::vector<std::string>& parts, ScriptEvent& event) {
    // parts[0] is the word "pad" itself, so the list must not be empty. "pad axis LEFT_X 0.5" has
    // 3 arguments, with the name in parts[2] and the value in parts[3].
    const std::size_t arguments = parts.size() - 1;
    const std::string what = arguments > 0 ? parts[1] : "";
    if (what == "connect" || what == "disconnect") {
        if (arguments != 1) {
            return "'pad " + what + "' takes nothing more";
        }
        event.kind = what == "connect" ? ScriptEvent::Kind::PadConnect : ScriptEvent::Kind::PadDisconnect;
        return {};
    }
    if (what == "press" || what == "release" || what == "tap") {
        if (arguments != 2) {
            return "'pad " + what + "' takes one gamepad button name";
        }
        event.key = gamepadButtonFromName(parts[2]);
        // The index of the button goes into `key`; a negative one means an unknown name and must
        // not get further, since applyPadAction uses it as an array index.
        if (event.key < 0) {
            return "unknown gamepad button '" + shownWord(parts[2]) +
                   "' (buttons: A B X Y LEFT_BUMPER RIGHT_BUMPER BACK START GUIDE LEFT_THUMB RIGHT_THUMB "
                   "DPAD_UP DPAD_RIGHT DPAD_DOWN DPAD_LEFT)";
        }
        event.kind = what == "press"     ? ScriptEvent::Kind::PadPress
                     : what == "release" ? ScriptEvent::Kind::PadRelease
                                         : ScriptEvent::Kind::PadTap;
        return {};
    }
    if (what == "axis") {
        if (arguments != 3) {
            return "'pad axis' takes an axis name and a number from -1 to 1";
        }
        event.key = gamepadAxisFromName(parts[2]);
        if (event.key < 0) {
            return "unknown gamepad axis '" + shownWord(parts[2]) +
                   "' (axes: LEFT_X LEFT_Y RIGHT_X RIGHT_Y LEFT_TRIGGER RIGHT_TRIGGER)";
        }
        // parseNumber writes straight into the event, even if the range test then fails; the
        // caller drops the event whenever a message comes back.
        if (!parseNumber(parts[3], event.x) || event.x < -1.0 || event.x > 1.0) {
            return "'pad axis' takes an axis name and a number from -1 to 1";
        }
        event.kind = ScriptEvent::Kind::PadAxis;
        return {};
    }
    // A bare "pad" ends here too, with an empty word in the message.
    return "unknown pad event '" + shownWord(what) +
           "' (pad events: connect disconnect press release tap axis)";
}

// A tap: down now, and up on the next frame (once, however often it is tapped in this one).
void tapNow(std::vector<ScriptAction>& actions, ScriptAction::Kind down, int key,
            std::vector<int>& pendingRelease) {
    // `down` is KeyDown or PadDown, and `pendingRelease` must be the list of the same device. Two
    // taps of E in one frame push two downs but leave one release for the next frame.
    actions.push_back({down, key});
    if (std::find(pendingRelease.begin(), pendingRelease.end(), key) == pendingRelease.end()) {
        pendingRelease.push_back(key);
    }
}

// The name the game's connect line gives the script's stand-in pad.
const char* const scriptPadName = "the script's gamepad";

} // namespace

bool scriptUsesPad(const std::vector<ScriptEvent>& events) {
    // Relies on the order of the enum: each kind from PadConnect on counts as a pad event, so a
    // new key or mouse kind has to come before it.
    return std::any_of(events.begin(), events.end(),
                       [](const ScriptEvent& event) { return event.kind >= ScriptEvent::Kind::PadConnect; });
}

// Applies one action to the pad's state and leaves it alone for key and mouse actions. For buttons
// and axes, `key` must be a valid index, as the parser's name lookup provides.
void applyPadAction(const ScriptAction& action, GamepadState& pad) {
    switch (action.kind) {
    case ScriptAction::Kind::PadConnect:
        pad.present = true;
        pad.name = scriptPadName;
        break;
    case ScriptAction::Kind::PadDisconnect:
        // A pad plugged in again starts at rest, as a real one does.
        pad = GamepadState{};
        break;
    case ScriptAction::Kind::PadDown:
    case ScriptAction::Kind::PadUp:
        pad.buttons[static_cast<std::size_t>(action.key)] =
            action.kind == ScriptAction::Kind::PadDown ? 1 : 0;
        break;
    case ScriptAction::Kind::PadAxis:
        pad.axes[static_cast<std::size_t>(action.key)] = static_cast<float>(action.x);
        break;
    default:
        break;
    }
}

std::optional<int> keyFromName(const std::string& name) {
    // Names match in any case, so "space" finds SPACE.
    const std::string wanted = upper(name);
    for (const auto& [keyName, key] : keyNames) {
        if (wanted == keyName) {
            return key;
        }
    }
    return std::nullopt;
}

std::string nameFromKey(int key) {
    for (const auto& [keyName, code] : keyNames) {
        if (code == key) {
            return keyName;
        }
    }
    // An empty name tells ScriptRecorder::key to leave the key out of the recording.
    return {};
}

// Reads the text line by line and stops at the first problem, so a script is taken whole or not at
// all. Each event keeps its line number, which lets checkDemoEvents point to it later.
ScriptParseResult parseInputScript(const std::string& text, const std::string& fileName) {
    ScriptParseResult result;
    static const char byteOrderMark[] = "\xEF\xBB\xBF";
    // Some editors put this three-byte mark before UTF-8 text; left in, it would become part of
    // the first command's word.
    std::istringstream lines(text.compare(0, 3, byteOrderMark) == 0 ? text.substr(3) : text);
    std::string line;
    int lineNumber = 0;
    auto fail = [&](const std::string& what) {
        // Clears what was read so far, so no caller can play the first half of a broken script.
        result.events.clear();
        result.error = fileName + ":" + std::to_string(lineNumber) + ": " + what;
        return result;
    };
    while (std::getline(lines, line)) {
        // Counted before blank and comment lines are skipped, so messages match the line an editor
        // shows.
        ++lineNumber;
        // A comment may start anywhere: "wait 1 # door" keeps "wait 1 ".
        if (const auto hash = line.find('#'); hash != std::string::npos) {
            line.erase(hash);
        }
        // Splitting at white space also drops the carriage return of files with Windows line ends.
        std::istringstream words(line);
        std::vector<std::string> parts;
        for (std::string word; words >> word;) {
            parts.push_back(word);
        }
        if (parts.empty()) {
            continue;
        }
        ScriptEvent event;
        event.line = lineNumber;
        const std::string command = parts[0];
        const std::size_t arguments = parts.size() - 1;
        auto expectArguments = [&](std::size_t count) { return arguments == count; };
        if (command == "seed") {
            std::uint32_t seed = 0;
            // The count is tested first, so parts[1] is read only if it exists; the commands below
            // keep the same order.
            if (!expectArguments(1) || !parseCaveSeed(parts[1].c_str(), seed)) {
                return fail("'seed' takes one whole number from 0 to 4294967295");
            }
            // The seed applies to the whole script, so it is refused after any event and also when
            // given twice.
            if (!result.events.empty() || result.seed) {
                return fail("'seed' belongs before the script's first event, once");
            }
            result.seed = seed;
            // A seed is kept in the result and adds no event.
            continue;
        }
        if (command == "wait") {
            if (!expectArguments(1) || !parseNumber(parts[1], event.seconds) || event.seconds < 0.0) {
                return fail("'wait' takes one number of seconds, 0 or more");
            }
            // The recorder splits longer gaps at this same limit, so its waits pass this test.
            if (event.seconds > maxWaitSeconds) {
                return fail("'wait " + shownWord(parts[1]) + "' is longer than a script may wait: at most " +
                            std::to_string(static_cast<long>(maxWaitSeconds)) + " seconds (a week)");
            }
            event.kind = ScriptEvent::Kind::Wait;
        } else if (command == "frames") {
            // Read as a double, so "1e3" counts as 1000 frames. Comparing with the floor refuses
            // 2.5, and the upper bound keeps the cast to a whole number in range.
            double count = 0.0;
            if (!expectArguments(1) || !parseNumber(parts[1], count) || count < 0.0 ||
                count != std::floor(count) || count > 1e9) {
                return fail("'frames' takes one whole number of frames, 0 or more");
            }
            event.kind = ScriptEvent::Kind::Frames;
            event.frames = static_cast<std::int64_t>(count);
        } else if (command == "press" || command == "release" || command == "tap") {
            if (!expectArguments(1)) {
                return fail("'" + command + "' takes one key name");
            }
            const auto key = keyFromName(parts[1]);
            if (!key) {
                return fail("unknown key '" + shownWord(parts[1]) +
                            "' (keys: W A S D SPACE E M L T N P ESCAPE F1 F2 F12)");
            }
            event.kind = command == "press"     ? ScriptEvent::Kind::Press
                         : command == "release" ? ScriptEvent::Kind::Release
                                                : ScriptEvent::Kind::Tap;
            event.key = *key;
        } else if (command == "mouse" || command == "click") {
            // No range is set for the numbers: a mouse movement may well be negative.
            if (!expectArguments(2) || !parseNumber(parts[1], event.x) || !parseNumber(parts[2], event.y)) {
                return fail("'" + command + "' takes two numbers (pixels)");
            }
            event.kind = command == "mouse" ? ScriptEvent::Kind::Mouse : ScriptEvent::Kind::Click;
        } else if (command == "pad") {
            if (const std::string problem = parsePadEvent(parts, event); !problem.empty()) {
                return fail(problem);
            }
        } else {
            return fail("unknown command '" + shownWord(command) +
                        "' (commands: wait frames press release tap mouse click pad)");
        }
        result.events.push_back(event);
    }
    return result;
}

ScriptParseResult loadInputScript(const std::string& fileName) {
    std::string text;
    ScriptParseResult result;
    // On failure the message is already in the result, and its events are still empty.
    if (!readScriptFile(fileName, maxScriptBytes, text, result.error)) {
        return result;
    }
    return parseInputScript(text, fileName);
}

// Lets through only what plays the same at any frame step and window size: waits, mouse movements
// and the keys of a run. A script that already failed to parse comes back unchanged, with its
// first message.
ScriptParseResult checkDemoEvents(ScriptParseResult parsed, const std::string& fileName) {
    if (!parsed.error.empty()) {
        return parsed;
    }
    auto refuse = [&](const ScriptEvent& event, const std::string& why) {
        // A fresh result, so a refused demo carries the message but neither events nor seed.
        ScriptParseResult refused;
        refused.error = fileName + ":" + std::to_string(event.line) + ": " + why;
        return refused;
    };
    for (const ScriptEvent& event : parsed.events) {
        // There is no default, so a new kind of event would pass unchecked until it gets a case
        // here.
        switch (event.kind) {
        case ScriptEvent::Kind::Wait:
        case ScriptEvent::Kind::Mouse:
            break;
        case ScriptEvent::Kind::Frames:
            return refuse(event,
                          "a demo waits in seconds ('wait'), so that any frame step plays it the same");
        case ScriptEvent::Kind::Click:
            return refuse(event, "a demo has no clicks: the game starts its run, and it fits any window");
        case ScriptEvent::Kind::PadConnect:
        case ScriptEvent::Kind::PadDisconnect:
        case ScriptEvent::Kind::PadPress:
        case ScriptEvent::Kind::PadRelease:
        case ScriptEvent::Kind::PadTap:
        case ScriptEvent::Kind::PadAxis:
            return refuse(event, "a demo uses the keys and the mouse, not a gamepad");
        case ScriptEvent::Kind::Press:
        case ScriptEvent::Kind::Release:
        case ScriptEvent::Kind::Tap:
            if (!isDemoKey(event.key)) {
                return refuse(event, "a demo uses only the keys W A S D SPACE E");
            }
            break;
        }
    }
    return parsed;
}

ScriptParseResult loadDemo(const std::string& fileName) {
    return checkDemoEvents(loadInputScript(fileName), fileName);
}

// Adds up the waits alone, as all other events take no time of their own: "wait 1.5" and "wait
// 0.5" around a tap give 2.0. Frame counts are left out because their length depends on the frame
// step; demos have none.
double scriptSeconds(const std::vector<ScriptEvent>& events) {
    double seconds = 0.0;
    for (const ScriptEvent& event : events) {
        if (event.kind == ScriptEvent::Kind::Wait) {
            seconds += event.seconds;
        }
    }
    return seconds;
}

bool checkRecordingPath(const std::string& fileName, std::string& error) {
    struct stat status {};
    // Any failure of stat passes, not just a missing file; opening the file for writing then shows
    // whether it can be made.
    if (::stat(fileName.c_str(), &status) != 0) {
        return true; // a new file
    }
    if (!S_ISREG(status.st_mode)) {
        error = notRegularFile(fileName, status.st_mode, "recordings are written to regular files only");
        return false;
    }
    return true;
}

bool sameFile(const std::string& first, const std::string& second) {
    // Needed for paths where no file exists yet, since equivalent reports an error for those.
    if (first == second) {
        return true;
    }
    std::error_code error;
    // Compares the files themselves, so a link or another spelling such as "./run.txt" counts as
    // the same file.
    return std::filesystem::equivalent(first, second, error) && !error;
}

ScriptPlayer::ScriptPlayer(std::vector<ScriptEvent> scriptEvents) : events(std::move(scriptEvents)) {
    // tapNow lists each key once at most, so these sizes are enough and advance need not grow the
    // lists in the middle of a run.
    pendingTapRelease.reserve(keyNames.size());
    pendingPadRelease.reserve(GamepadState{}.buttons.size());
}

// Goes back to the first event. Releases still pending are dropped without an action, so whoever
// restarts the script has to let go of the tapped keys.
void ScriptPlayer::restart() {
    next = 0;
    waiting = false;
    waitUntil = 0.0;
    framesLeft = 0;
    pendingTapRelease.clear();
    pendingPadRelease.clear();
}

// The clock time from which advance has something to do: minus infinity for the very next frame,
// plus infinity once the script is through. It changes nothing, so it may be asked at any time
// between frames.
double ScriptPlayer::dueAt() const {
    constexpr double always = -std::numeric_limits<double>::infinity();
    // A tapped key must come up on the next frame, even in the middle of a long wait.
    if (!pendingTapRelease.empty() || !pendingPadRelease.empty()) {
        return always;
    }
    if (waiting) {
        // A wait in frames needs a call on each frame to count down; a timed one can sleep. With
        // waitUntil at 2.0 it is due from 1.999999.
        return framesLeft > 0 ? always : waitUntil - waitTolerance;
    }
    return next < events.size() ? always : std::numeric_limits<double>::infinity();
}

// Meant to be called once per frame, as both taps and frame waits count calls. It replaces the
// contents of `actions` with this frame's: first the releases of the last frame's taps, then,
// unless a wait goes on, the events up to the next wait.
void ScriptPlayer::advance(double now, std::vector<ScriptAction>& actions) {
    actions.clear();
    // Sent before the wait is looked at: in "tap E" then "wait 5" the key still comes up one frame
    // later, not after five seconds.
    for (const int key : pendingTapRelease) {
        actions.push_back({ScriptAction::Kind::KeyUp, key});
    }
    pendingTapRelease.clear();
    for (const int button : pendingPadRelease) {
        actions.push_back({ScriptAction::Kind::PadUp, button});
    }
    pendingPadRelease.clear();

    if (waiting) {
        // A wait counts from the frame it began in; the frame that ends it runs the next events.
        if (framesLeft > 0) {
            // "frames 2" read on frame 10 leaves 1 on frame 11, which returns, and 0 on frame 12,
            // which runs the next events.
            --framesLeft;
        }
        // Waits are written with nine decimals: a wait that ends within a microsecond of a frame
        // ends on that frame, so a recording replays on the frames it was made on.
        if (framesLeft > 0 || now + waitTolerance < waitUntil) {
            return;
        }
        waiting = false;
    }
    while (next < events.size()) {
        // Moves on before the event is handled, so after a wait returns the script goes on with
        // the event behind it.
        const ScriptEvent& event = events[next++];
        switch (event.kind) {
        case ScriptEvent::Kind::Wait:
            if (event.seconds > 0.0) {
                waiting = true;
                // Counted from the frame's own time, not from when the last wait was due, so a
                // late frame moves the rest of the script back. In the same way the rounding of
                // recorded waits does not add up over a long replay.
                waitUntil = now + event.seconds;
                framesLeft = 0;
                return;
            }
            // "wait 0" does not end the frame; the events behind it still run in this one.
            break;
        case ScriptEvent::Kind::Frames:
            if (event.frames > 0) {
                waiting = true;
                // Makes the time test above pass at once, so that only the frame count holds the
                // script.
                waitUntil = now;
                framesLeft = event.frames;
                return;
            }
            break;
        case ScriptEvent::Kind::Press:
            actions.push_back({ScriptAction::Kind::KeyDown, event.key});
            break;
        case ScriptEvent::Kind::Release:
            actions.push_back({ScriptAction::Kind::KeyUp, event.key});
            break;
        case ScriptEvent::Kind::Tap:
            // The release is queued for the next call, so the game sees the key down for one whole
            // frame.
            tapNow(actions, ScriptAction::Kind::KeyDown, event.key, pendingTapRelease);
            break;
        case ScriptEvent::Kind::Mouse:
            actions.push_back({ScriptAction::Kind::Mouse, 0, event.x, event.y});
            break;
        case ScriptEvent::Kind::Click:
            actions.push_back({ScriptAction::Kind::Click, 0, event.x, event.y});
            break;
        case ScriptEvent::Kind::PadConnect:
            actions.push_back({ScriptAction::Kind::PadConnect});
            break;
        case ScriptEvent::Kind::PadDisconnect:
            actions.push_back({ScriptAction::Kind::PadDisconnect});
            break;
        case ScriptEvent::Kind::PadPress:
            actions.push_back({ScriptAction::Kind::PadDown, event.key});
            break;
        case ScriptEvent::Kind::PadRelease:
            actions.push_back({ScriptAction::Kind::PadUp, event.key});
            break;
        case ScriptEvent::Kind::PadTap:
            tapNow(actions, ScriptAction::Kind::PadDown, event.key, pendingPadRelease);
            break;
        case ScriptEvent::Kind::PadAxis:
            actions.push_back({ScriptAction::Kind::PadAxis, event.key, event.x});
            break;
        }
    }
}

// Starts a recording and empties a file that is already there, so checks on the path have to come
// before. False if it cannot be opened.
bool ScriptRecorder::open(const std::string& fileName) {
    file = std::fopen(fileName.c_str(), "w");
    if (file == nullptr) {
        return false;
    }
    path = fileName;
    // Starts with '#', so the reader skips it as a comment.
    static const char header[] = "# Tobolt Pellix input recording (replay with --input_script)\n";
    // The size without the closing zero byte; the header counts towards the size limit like any
    // other line.
    writeLine(header, static_cast<int>(sizeof header - 1));
    return true;
}

ScriptRecorder::~ScriptRecorder() {
    // stop sets the pointer to null after closing, so the file is not closed twice.
    if (file) {
        std::fclose(file);
    }
}

// Ends the recording for good while the game plays on. The file must be open. With `file` null
// afterwards, key, mouse, click and pad return at once, and the reason is printed one time only.
void ScriptRecorder::stop(const std::string& reason) {
    std::fclose(file);
    file = nullptr;
    stopped = true;
    std::cout << path << ": the input recording stopped: " << reason << std::endl;
    noteLostOutput();
}

// Writes one finished line, with `length` taken from snprintf; the file must be open. It may call
// stop and so set `file` to null, which is why callers test `file` again before their next line.
bool ScriptRecorder::writeLine(const char* line, int length) {
    if (length <= 0) {
        return false;
    }
    const auto size = static_cast<std::size_t>(length);
    // Tested before writing, so the limit never cuts a line in two: at a limit of 100, a 20-byte
    // line after 90 bytes is left out and the recording stops at 90.
    if (written + size > maxBytes) {
        stop("it reached " + sizeText(maxBytes) + ", the limit for a script");
        return false;
    }
    // A short write need not set errno; clearing it keeps an older error out of the message below.
    errno = 0;
    // Flushed line by line: a recording cut off by a signal keeps every frame played so far.
    if (std::fwrite(line, 1, size, file) != size || std::fflush(file) != 0) {
        // Saved before ftruncate, which may change errno.
        const int error = errno;
        // A full disk may have taken part of the line: cut back to the last whole one, so the
        // recording still replays up to there.
        if (::ftruncate(::fileno(file), static_cast<off_t>(written)) != 0) {
            // Nothing more to do: the line below says the recording stopped.
        }
        stop(error != 0 ? std::strerror(error) : "the write failed");
        return false;
    }
    // Counts only lines written and flushed whole, which makes it the length to cut back to after
    // a failed write.
    written += size;
    return true;
}

// Writes the time since the last recorded event as waits, then takes `now` as the new mark. Events
// of the same frame share one time, so only the first gets a wait and the replay plays them
// together.
void ScriptRecorder::waitUntil(double now) {
    // A negative `last` writes no wait, so the event at hand follows directly on what is already
    // in the file.
    if (last >= 0.0 && now > last) {
        // A player who left the game for weeks gets several waits, each one a script may hold.
        double gap = now - last;
        char line[64];
        // With a limit of a week, ten days become a wait of seven days and one of three. `file` is
        // tested each round because writeLine may stop the recording.
        while (file && gap > maxWaitSeconds) {
            writeLine(line, std::snprintf(line, sizeof line, "wait %.9f\n", maxWaitSeconds));
            gap -= maxWaitSeconds;
        }
        // What is left is above 0 and at most the limit, so the reader accepts it.
        if (file) {
            writeLine(line, std::snprintf(line, sizeof line, "wait %.9f\n", gap));
        }
    }
    last = now;
}

void ScriptRecorder::key(double now, int key, bool down) {
    const std::string name = nameFromKey(key);
    // Returns before waitUntil, so a key without a name leaves the time mark alone and the next
    // wait covers the whole gap.
    if (!file || name.empty()) {
        return;
    }
    waitUntil(now);
    char line[32];
    // Writing the wait may have ended the recording.
    if (file) {
        writeLine(line,
                  std::snprintf(line, sizeof line, "%s %s\n", down ? "press" : "release", name.c_str()));
    }
}

void ScriptRecorder::mouse(double now, double dx, double dy) {
    // No movement, no line: still frames add nothing to the file, and their time goes into the
    // next wait.
    if (!file || (dx == 0.0 && dy == 0.0)) {
        return;
    }
    waitUntil(now);
    char line[80];
    if (file) {
        // Seventeen significant digits bring back exactly the same double when read.
        writeLine(line, std::snprintf(line, sizeof line, "mouse %.17g %.17g\n", dx, dy));
    }
}

void ScriptRecorder::click(double now, double x, double y) {
    // Unlike a movement, a click at 0, 0 is a real event and is recorded.
    if (!file) {
        return;
    }
    waitUntil(now);
    char line[80];
    if (file) {
        writeLine(line, std::snprintf(line, sizeof line, "click %.17g %.17g\n", x, y));
    }
}

// Compares the pad with `lastPad`, the state as last recorded, and writes a line for each
// difference. It can be called on every frame: an unchanged pad writes nothing.
void ScriptRecorder::pad(double now, const GamepadState& state) {
    if (!file || (!state.present && !lastPad.present)) {
        return;
    }
    char line[64];
    // The line is already in the buffer when this runs; waitUntil formats into a buffer of its
    // own, so the text survives until it is written behind the wait.
    const auto write = [&](int length) {
        waitUntil(now);
        if (file) {
            writeLine(line, length);
        }
    };
    if (state.present != lastPad.present) {
        write(std::snprintf(line, sizeof line, "pad %s\n", state.present ? "connect" : "disconnect"));
        // Applies to both connecting and disconnecting: a replay starts a plugged-in pad at rest,
        // so the comparison below must start from rest as well. Buttons held while connecting then
        // get their press lines.
        lastPad = GamepadState{};
        if (!state.present) {
            return;
        }
        lastPad.present = true;
    }
    for (std::size_t i = 0; i < state.buttons.size(); ++i) {
        // Compared as held or not held, so two different nonzero values are no change.
        if ((state.buttons[i] != 0) != (lastPad.buttons[i] != 0)) {
            write(std::snprintf(line, sizeof line, "pad %s %s\n", state.buttons[i] != 0 ? "press" : "release",
                                gamepadButtonName(static_cast<int>(i))));
        }
    }
    for (std::size_t i = 0; i < state.axes.size(); ++i) {
        // Written so that reading it back gives the same float.
        if (state.axes[i] != lastPad.axes[i] && std::isfinite(state.axes[i])) {
            // Clamped to the range the parser accepts: a raw 1.00002 is written as 1, not as a
            // number that would make the whole script fail.
            write(std::snprintf(line, sizeof line, "pad axis %s %.9g\n", gamepadAxisName(static_cast<int>(i)),
                                static_cast<double>(std::clamp(state.axes[i], -1.0f, 1.0f))));
        }
    }
    // Also keeps an axis value that was not finite and so not written. The next finite one differs
    // from it and gets its line.
    lastPad.buttons = state.buttons;
    lastPad.axes = state.axes;
}
