/*
 * Lets tests find a running game's window and send it X input, with the fixture checking the
 * display and xdotool first.
 */
#include "support/live_input.h"

using namespace std::chrono_literals;

std::string visibleWindowOf(ChildProcess& process) {
    // Up to 300 searches with pauses of up to 100 ms give a slow start about 30 seconds or more; a
    // game that ends stops the search early.
    for (int attempt = 0; attempt < 300 && !process.hasEnded(); ++attempt) {
        const ProcessResult search = runProcess(
            {"/usr/bin/xdotool", "search", "--onlyvisible", "--pid", std::to_string(process.pid())}, "", 30s);
        const std::vector<std::string> ids = splitLines(search.output);
        if (!ids.empty() && !ids.front().empty()) {
            return ids.front();
        }
        process.waitFor(100ms);
    }
    return "";
}

void xdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"/usr/bin/xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const ProcessResult result = runProcess(command, "", 30s);
    EXPECT_EQ(result.exitStatus, 0) << result.errors;
}

void LiveInputTest::SetUp() {
    ASSERT_TRUE(hasXDisplay());
    std::string missing;
    if (!commandsInstalled({"xdotool"}, missing)) {
        GTEST_SKIP() << missing << " is not installed";
    }
    // Taken last, so a failed or skipped test never waits for the lock.
    inputLock = std::make_unique<DisplayInputLock>();
}
