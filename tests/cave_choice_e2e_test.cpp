// Choosing a cave on the title by clicks: a new cave is made and played, the classic cave comes back
// and its shipped escape still wins, and quitting while a cave is being made ends cleanly.
#include "support/cave_button.h"
#include "support/game_sandbox.h"
#include "support/process.h"
#include "support/route_script.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The size test comes first because the subtraction would wrap round for a text shorter than its
// tail, and compare would then throw. An empty tail matches any text.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Trailing newlines are skipped before the line's start is looked for, so "a\nb\n" gives "b": end
// is 2, start is 1, and one character is taken from index 2. Text that is empty or only newlines
// gives "", because the length wraps round to a harmless value.
std::string lastLine(const std::string& text) {
    const std::size_t end = text.find_last_not_of('\n');
    const std::size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// The path comes from the source directory fixed at build time, not from the sandbox. A file that
// cannot be opened yields an empty string without an error here, so it would show up only in the
// checks on the run that was to use it.
std::string shippedEscape() {
    std::ifstream file(std::string(PELLIX_SOURCE_DIR) + "/assets/demos/escape.txt", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

TEST(CaveChoiceEndToEnd, ANewCaveIsPlayedThenTheClassicCaveComesBackAndItsEscapeWins) {
    GameSandbox game(320, 200);
    game.linkAllAssets();
    game.tree.write("assets/settings/renderer_standard.ini", "[renderer]\nquality = fast\n");
    const ScreenClicks clicks = screenClicks(game.width, game.height);
    // One click steps the choice once, and the same text is used four times in the script. The
    // first click goes from Classic to New, and the three after the return to the title go through
    // Same and Daily back to Classic.
    const std::string cave = clickLine(caveButtonPoint(game.width, game.height));
    // New cave, a moment of it, back to the title; then Same, Daily and Classic again, and the
    // shipped escape in the classic cave.
    const std::string script = game.tree.write(
        "caves.txt", cave + "frames 2\n" + clickLine(clicks.start) + "frames 4\ntap P\nframes 2\n" +
                         clickLine(clicks.pausedMenu) + "frames 2\n" + cave + "frames 1\n" + cave +
                         "frames 1\n" + cave + "frames 2\n" + clickLine(clicks.start) + shippedEscape());
    const ProcessResult result = game.run({"--input_script", script, "--fixed_dt", "0.05", "--mute"});
    ASSERT_TRUE(result.exited) << result.output << result.errors;
    EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
    const std::string& out = result.output;
    // The seed is not known beforehand, so it is read from the line announcing the choice and then
    // looked for in the later lines. This ties the cave that was built and the cave switched to to
    // the one that was chosen.
    const std::size_t chosen = out.find("Cave chosen: New cave, the Cave ");
    ASSERT_NE(chosen, std::string::npos) << out;
    const std::size_t seedAt = chosen + std::string("Cave chosen: New cave, the Cave ").size();
    // The seed runs up to the next full stop: "the Cave 123." gives "123".
    const std::string seed = out.substr(seedAt, out.find('.', seedAt) - seedAt);
    EXPECT_NE(out.find("Cave of seed " + seed + ": built from "), std::string::npos) << out;
    EXPECT_NE(out.find("The cave is now the Cave " + seed + "."), std::string::npos) << out;
    EXPECT_NE(out.find("Cave chosen: Classic cave, the Classic cave."), std::string::npos) << out;
    EXPECT_NE(out.find("The cave is now the Classic cave."), std::string::npos) << out;
    const std::size_t finished = out.rfind("Script finished: ");
    ASSERT_NE(finished, std::string::npos) << out;
    // Cutting at the newline keeps anything printed after the summary out of it, so the endsWith
    // check below really looks at the end of the state list.
    const std::string summary = out.substr(finished, out.find('\n', finished) - finished);
    EXPECT_NE(summary.find("state Won, "), std::string::npos) << summary;
    EXPECT_NE(summary.find(", keys 2/2, "), std::string::npos) << summary;
    // The tail begins at the word "states", so it fixes the whole path from the first Title, and
    // no state may follow Won.
    EXPECT_TRUE(endsWith(summary, "states Title > Playing > Paused > Title > Playing > Won")) << summary;
}

// Every "The cave is now the Cave N." in the output, in order.
std::vector<std::string> switchedCaves(const std::string& out) {
    // The prefix stops before the cave's name, so an entry reads "Cave 12", and a switch to
    // "Classic cave" would be counted too.
    return textsAfter(out, "The cave is now the ", ".\n");
}

// Three runs are played but only two switches are expected: one for the first Start, none for
// Retry, and one for the Start after Menu.
TEST(CaveChoiceEndToEnd, WithNewCaveRetryReplaysTheRunsCaveAndTheNextStartPlaysAFreshOne) {
    GameSandbox game(320, 200);
    game.linkAllAssets();
    game.tree.write("assets/settings/renderer_standard.ini", "[renderer]\nquality = fast\n");
    const ScreenClicks clicks = screenClicks(game.width, game.height);
    // Two runs lost to the clock, the second one a Retry; then Menu and Start.
    const std::string script = game.tree.write(
        "again.txt", clickLine(caveButtonPoint(game.width, game.height)) + "frames 2\n" +
                         clickLine(clicks.start) + "wait 181\nframes 4\n" + clickLine(clicks.retry) +
                         "wait 181\nframes 4\n" + clickLine(clicks.menu) + "frames 4\n" +
                         clickLine(clicks.start) + "frames 4\n");
    const ProcessResult result = game.run({"--input_script", script, "--fixed_dt", "0.25", "--mute"});
    ASSERT_TRUE(result.exited) << result.output << result.errors;
    EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
    const std::vector<std::string> caves = switchedCaves(result.output);
    ASSERT_EQ(caves.size(), 2u) << result.output;
    EXPECT_NE(caves[0], caves[1]);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. It backs the substr(5) below, which drops the five characters of "Cave " and leaves
    // the seed.
    EXPECT_EQ(caves[1].rfind("Cave ", 0), 0u) << caves[1];
    EXPECT_NE(result.output.find("Cave of seed " + caves[1].substr(5) + ": built from "), std::string::npos)
        << result.output;
    // "Lost > Playing" with no Title between is the Retry, while the second Start passes through
    // Title.
    EXPECT_TRUE(
        endsWith(lastLine(result.output), "states Title > Playing > Lost > Playing > Lost > Title > Playing"))
        << result.output;
}

// On the real clock the title stays up while the cave is made, then the run starts by itself.
TEST(CaveChoiceEndToEnd, AStartBeforeTheCaveIsReadyWaitsOnTheTitleThenPlays) {
    GameSandbox game(320, 200);
    game.linkAllAssets();
    const ScreenClicks clicks = screenClicks(game.width, game.height);
    // No frame is asked for between the two clicks, so Start comes while the cave is still being
    // made. The wait has to outlast the making, or the run would still be on the title when the
    // script ends.
    const std::string script =
        game.tree.write("eager.txt", clickLine(caveButtonPoint(game.width, game.height)) +
                                         clickLine(clicks.start) + "wait 20\n");
    // Without --fixed_dt the game runs on the real clock, which this case depends on.
    const ProcessResult result = game.run({"--input_script", script, "--mute"});
    ASSERT_TRUE(result.exited) << result.output << result.errors;
    EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
    const std::string& out = result.output;
    const std::size_t waiting = out.find("Preparing the Cave ");
    const std::size_t switched = out.find("The cave is now the Cave ");
    ASSERT_NE(waiting, std::string::npos) << out;
    // Both positions must be asserted before they are compared: npos is the largest value, so a
    // missing switch line would otherwise pass as coming later.
    ASSERT_NE(switched, std::string::npos) << out;
    EXPECT_LT(waiting, switched) << out;
    EXPECT_TRUE(endsWith(lastLine(out), "states Title > Playing")) << out;
}

TEST(CaveChoiceEndToEnd, QuittingWhileACaveIsBeingMadeEndsCleanly) {
    GameSandbox game(320, 200);
    game.linkAllAssets();
    // Escape quits in the frame after the click: the new cave's thread has only begun.
    const std::string script = game.tree.write(
        "quit.txt", clickLine(caveButtonPoint(game.width, game.height)) + "frames 1\ntap ESCAPE\nframes 2\n");
    const ProcessResult result = game.run({"--input_script", script, "--fixed_dt", "0.05", "--mute"});
    ASSERT_TRUE(result.exited) << result.output << result.errors;
    EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
    // This shows that the click did reach the button. Without it, the next check would also pass
    // in a game where no cave had been chosen at all.
    EXPECT_NE(result.output.find("Cave chosen: New cave"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("The cave is now"), std::string::npos) << result.output;
}

// New, Classic and New again before the first new cave is ready: the first is abandoned where it
// stands and the second is the one played.
TEST(CaveChoiceEndToEnd, ANewerChoiceWinsAndTheCaveBeingMadeIsAbandoned) {
    GameSandbox game(320, 200);
    game.linkAllAssets();
    // Up wraps from Start to the cave button, then Right, Left and Right choose New, Classic and
    // New. Down returns to Start and A presses it. Single frames between the taps leave the first
    // cave little time to be finished.
    const std::string script = game.tree.write(
        "twice.txt",
        "pad connect\nframes 1\npad tap DPAD_UP\nframes 1\npad tap DPAD_RIGHT\nframes 1\n"
        "pad tap DPAD_LEFT\nframes 1\npad tap DPAD_RIGHT\nframes 1\npad tap DPAD_DOWN\nframes 1\n"
        "pad tap A\nframes 4\n");
    const ProcessResult result = game.run({"--input_script", script, "--fixed_dt", "0.05", "--mute"});
    ASSERT_TRUE(result.exited) << result.output << result.errors;
    EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
    const std::string& out = result.output;
    // The prefix names the new cave, so the Classic choice in between is not counted and two
    // entries are expected.
    const std::vector<std::string> chosen = textsAfter(out, "Cave chosen: New cave, the Cave ", ".");
    ASSERT_EQ(chosen.size(), 2u) << out;
    // Were the two seeds equal, the checks below could not tell which of the two caves was played.
    ASSERT_NE(chosen[0], chosen[1]);
    // Comparing the whole list also rules out a switch to the first cave before the second.
    EXPECT_EQ(textsAfter(out, "The cave is now the Cave ", "."), std::vector<std::string>{chosen[1]}) << out;
    EXPECT_NE(out.find("Cave of seed " + chosen[0] + ": abandoned for a newer choice"), std::string::npos)
        << out;
    EXPECT_NE(out.find("Cave of seed " + chosen[1] + ": built from "), std::string::npos) << out;
    EXPECT_TRUE(endsWith(lastLine(out), "states Title > Playing")) << out;
}
