// The real game's sound, recorded through OpenAL's wave writer instead of a sound card: the title's
// cave and the torches are heard, and --mute keeps it silent with one line saying so.
#include "support/game_sandbox.h"
#include "support/process.h"
#include "support/route_script.h"
#include "support/sound_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

struct Recorded {
    ProcessResult result;
    std::string recording;
};

Recorded playRecorded(GameSandbox& game, const std::vector<std::string>& extraArguments) {
    const std::string recording = game.tree.path("mix.wav");
    const std::string config =
        game.tree.write("alsoft.conf", "[general]\ndrivers = wave\n[wave]\nfile = " + recording + "\n");
    const ScreenClicks clicks = screenClicks(game.width, game.height);
    // Start, walk a little through the entrance hall, then quit.
    const std::string script = game.tree.write("walk.txt", "frames 20\n" + clickLine(clicks.start) +
                                                               "press W\nframes 40\nrelease W\nframes 20\n");
    std::vector<std::string> arguments = {"--input_script", script, "--fixed_dt", "0.05"};
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    return {
        game.run(arguments, "", std::chrono::minutes(4), {"ALSOFT_CONF=" + config, "ALSOFT_DRIVERS=wave"}),
        recording};
}

TEST(GameSound, TheGameIsHeardThroughTheMixer) {
    GameSandbox game(160, 100);
    game.linkAllAssets();
    const Recorded run = playRecorded(game, {});
    ASSERT_TRUE(run.result.exited) << run.result.output << run.result.errors;
    EXPECT_EQ(run.result.exitStatus, 0) << run.result.output;
    EXPECT_EQ(run.result.output.find("Sound is off"), std::string::npos) << run.result.output;
    SoundData mix;
    std::string error;
    ASSERT_TRUE(readSoundData(run.recording, mix, error)) << error << "\n" << run.result.output;
    ASSERT_GT(mix.mono.size(), 0u);
    EXPECT_GT(rms(mix.mono, 0, mix.mono.size()), 1e-3) << "the title ambience, the torches and the steps";
}

TEST(GameSound, MutedItSaysSoOnceAndPlaysNothing) {
    GameSandbox game(160, 100);
    game.linkAllAssets();
    const Recorded run = playRecorded(game, {"--mute"});
    ASSERT_TRUE(run.result.exited) << run.result.output << run.result.errors;
    EXPECT_EQ(run.result.exitStatus, 0) << run.result.output;
    const auto lines = splitLines(run.result.output);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Sound is off: --mute was given."), 1)
        << run.result.output;
    EXPECT_FALSE(std::filesystem::exists(run.recording)) << "no device was opened";
}

} // namespace
