#include "app/input_script.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>
#include <utility>

namespace {

constexpr double waitTolerance = 1e-6;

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
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// A number that is finite and uses the whole word ("1.5" yes, "1.5s" or "nan" no).
bool parseNumber(const std::string& word, double& value) {
    std::istringstream in(word);
    in >> value;
    return !in.fail() && in.eof() && std::isfinite(value);
}

} // namespace

std::optional<int> keyFromName(const std::string& name) {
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
    return {};
}

ScriptParseResult parseInputScript(const std::string& text, const std::string& fileName) {
    ScriptParseResult result;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    auto fail = [&](const std::string& what) {
        result.events.clear();
        result.error = fileName + ":" + std::to_string(lineNumber) + ": " + what;
        return result;
    };
    while (std::getline(lines, line)) {
        ++lineNumber;
        if (const auto hash = line.find('#'); hash != std::string::npos) {
            line.erase(hash);
        }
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
        if (command == "wait") {
            if (!expectArguments(1) || !parseNumber(parts[1], event.seconds) || event.seconds < 0.0) {
                return fail("'wait' takes one number of seconds, 0 or more");
            }
            event.kind = ScriptEvent::Kind::Wait;
        } else if (command == "frames") {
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
                return fail("unknown key '" + parts[1] +
                            "' (keys: W A S D SPACE E M L T N P ESCAPE F1 F2 F12)");
            }
            event.kind = command == "press"     ? ScriptEvent::Kind::Press
                         : command == "release" ? ScriptEvent::Kind::Release
                                                : ScriptEvent::Kind::Tap;
            event.key = *key;
        } else if (command == "mouse" || command == "click") {
            if (!expectArguments(2) || !parseNumber(parts[1], event.x) || !parseNumber(parts[2], event.y)) {
                return fail("'" + command + "' takes two numbers (pixels)");
            }
            event.kind = command == "mouse" ? ScriptEvent::Kind::Mouse : ScriptEvent::Kind::Click;
        } else {
            return fail("unknown command '" + command +
                        "' (commands: wait frames press release tap mouse click)");
        }
        result.events.push_back(event);
    }
    return result;
}

ScriptParseResult loadInputScript(const std::string& fileName) {
    std::ifstream file(fileName, std::ios::binary);
    if (!file) {
        ScriptParseResult result;
        result.error = fileName + ":0: cannot open the script";
        return result;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return parseInputScript(text.str(), fileName);
}

ScriptPlayer::ScriptPlayer(std::vector<ScriptEvent> scriptEvents) : events(std::move(scriptEvents)) {
    pendingTapRelease.reserve(keyNames.size());
}

void ScriptPlayer::advance(double now, std::vector<ScriptAction>& actions) {
    actions.clear();
    for (const int key : pendingTapRelease) {
        actions.push_back({ScriptAction::Kind::KeyUp, key});
    }
    pendingTapRelease.clear();

    if (waiting) {
        // A wait counts from the frame it began in; the frame that ends it runs the next events.
        if (framesLeft > 0) {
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
        const ScriptEvent& event = events[next++];
        switch (event.kind) {
        case ScriptEvent::Kind::Wait:
            if (event.seconds > 0.0) {
                waiting = true;
                waitUntil = now + event.seconds;
                framesLeft = 0;
                return;
            }
            break;
        case ScriptEvent::Kind::Frames:
            if (event.frames > 0) {
                waiting = true;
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
            actions.push_back({ScriptAction::Kind::KeyDown, event.key});
            if (std::find(pendingTapRelease.begin(), pendingTapRelease.end(), event.key) ==
                pendingTapRelease.end()) {
                pendingTapRelease.push_back(event.key);
            }
            break;
        case ScriptEvent::Kind::Mouse:
            actions.push_back({ScriptAction::Kind::Mouse, 0, event.x, event.y});
            break;
        case ScriptEvent::Kind::Click:
            actions.push_back({ScriptAction::Kind::Click, 0, event.x, event.y});
            break;
        }
    }
}

bool ScriptRecorder::open(const std::string& fileName) {
    file = std::fopen(fileName.c_str(), "w");
    if (file) {
        std::fputs("# Tobolt Pellix input recording (replay with --input_script)\n", file);
    }
    return file != nullptr;
}

ScriptRecorder::~ScriptRecorder() {
    if (file) {
        std::fclose(file);
    }
}

void ScriptRecorder::waitUntil(double now) {
    if (last >= 0.0 && now > last) {
        std::fprintf(file, "wait %.9f\n", now - last);
    }
    last = now;
}

void ScriptRecorder::key(double now, int key, bool down) {
    const std::string name = nameFromKey(key);
    if (!file || name.empty()) {
        return;
    }
    waitUntil(now);
    std::fprintf(file, "%s %s\n", down ? "press" : "release", name.c_str());
    std::fflush(file);
}

void ScriptRecorder::mouse(double now, double dx, double dy) {
    if (!file || (dx == 0.0 && dy == 0.0)) {
        return;
    }
    waitUntil(now);
    std::fprintf(file, "mouse %.17g %.17g\n", dx, dy);
}

void ScriptRecorder::click(double now, double x, double y) {
    if (!file) {
        return;
    }
    waitUntil(now);
    std::fprintf(file, "click %.17g %.17g\n", x, y);
    std::fflush(file);
}
