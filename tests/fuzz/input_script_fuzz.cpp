// The input-script parser and player on arbitrary text: a script either parses or is refused
// with one short "FILE:LINE: what" line, and a parsed one plays frame by frame without growing;
// its pad actions name real buttons and axes and keep the sticks within -1..1.

#include "app/input_script.h"
#include "fuzz/fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ScriptParseResult parsed = parseInputScript(text, "fuzz.txt");
    if (!parsed.error.empty()) {
        FUZZ_CHECK(parsed.events.empty());
        FUZZ_CHECK(parsed.error.rfind("fuzz.txt:", 0) == 0);
        FUZZ_CHECK(parsed.error.find('\n') == std::string::npos);
        FUZZ_CHECK(parsed.error.size() < 256);
        return 0;
    }
    const std::size_t eventCount = parsed.events.size();
    ScriptPlayer player(std::move(parsed.events));
    std::vector<ScriptAction> actions;
    GamepadState pad;
    std::size_t fed = 0;
    for (int frame = 0; frame < 2000 && !player.finished(); ++frame) {
        player.advance(frame * 0.05, actions);
        fed += actions.size();
        // Every action comes from an event; a tap gives two.
        FUZZ_CHECK(fed <= 2 * eventCount);
        for (const ScriptAction& action : actions) {
            if (action.kind == ScriptAction::Kind::PadDown || action.kind == ScriptAction::Kind::PadUp) {
                FUZZ_CHECK(action.key >= 0 && static_cast<std::size_t>(action.key) < pad.buttons.size());
            } else if (action.kind == ScriptAction::Kind::PadAxis) {
                FUZZ_CHECK(action.key >= 0 && static_cast<std::size_t>(action.key) < pad.axes.size());
                FUZZ_CHECK(action.x >= -1.0 && action.x <= 1.0);
            }
            applyPadAction(action, pad);
        }
        for (const float axis : pad.axes) {
            FUZZ_CHECK(axis >= -1.0f && axis <= 1.0f);
        }
    }
    return 0;
}
