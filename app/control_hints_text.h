#pragma once

#include "app/actions.h"
#include "app/gamepad.h"
#include "render/control_hints.h"

#include <string>

// A key as the player reads it: "W", "Space", "Up", "Left shift", "F12", "Right mouse".
std::string keyLabel(int key);

// The hints for the keys of `actions`, or the pad's buttons of `pad` when the last input came from
// it; `escapePauses` is the player's choice of what Escape does in a run. The default keys give the
// default texts.
ControlHints controlHints(const ActionMap& actions, const GamepadSettings& pad, bool fromPad,
                          bool escapePauses);
