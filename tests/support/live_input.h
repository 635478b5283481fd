#pragma once

#include "support/display_input_lock.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Tests that drive a running game's window with real X input from xdotool.

// The X window of a running game, once it is mapped; "" when it never shows.
std::string visibleWindowOf(ChildProcess& process);
// Runs xdotool with `arguments` (a failure is the test's).
void xdotool(const std::vector<std::string>& arguments);

// Needs the display and xdotool (skipped without it), and holds the display's input while it runs.
class LiveInputTest : public testing::Test {
protected:
    void SetUp() override;

    std::unique_ptr<DisplayInputLock> inputLock;
};
