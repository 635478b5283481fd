// The real game's sound, recorded through OpenAL's wave writer instead of a sound card: the title's
// cave and the torches are heard, and --mute keeps it silent with one line saying so. A scripted
// walk through the cave is then checked in its recording: the tremor's rumble, the steps, the key's
// chime and the torches near and far.
//
// The wave writer mixes on the wall clock while a scripted game runs on its fixed step, faster or
// slower than that, so script time says nothing about where a moment lies in the recording. The
// game's --log_sound lines say it instead: each cue is stamped with the mix's own clock (the
// samples the device has made), which is the position in the recording.
#include "support/game_sandbox.h"
#include "support/level_route.h"
#include "support/process.h"
#include "support/route_script.h"
#include "support/sound_data.h"
#include "world/model.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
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

// One line of --log_sound: "Sound: mix 12.345 s, play 20.000 s, at (x, y, z): what".
struct Cue {
    double mix = 0.0;  // seconds into the recording
    double play = 0.0; // seconds of the escape
    glm::vec3 at{0.0f};
    std::string what;
};

std::vector<Cue> readCues(const std::string& output) {
    std::vector<Cue> cues;
    for (const std::string& line : splitLines(output)) {
        Cue cue;
        char what[128] = {};
        if (std::sscanf(line.c_str(), "Sound: mix %lf s, play %lf s, at (%f, %f, %f): %127[^\n]", &cue.mix,
                        &cue.play, &cue.at.x, &cue.at.y, &cue.at.z, what) == 6) {
            cue.what = what;
            cues.push_back(cue);
        }
    }
    return cues;
}

bool startsWith(const std::string& text, const std::string& start) {
    return text.rfind(start, 0) == 0;
}

// A machine without a sound card: ALSA is the only driver OpenAL may use, and it looks for a card
// that is not there. The libraries' own complaints stay quiet, so our one line stands alone, until
// the player asks for their detail.
TEST(GameSound, WithoutASoundCardOurOneLineStandsAlone) {
    GameSandbox game(160, 100);
    game.linkAllAssets();
    const std::string script = game.tree.write("quit.txt", "frames 2\npress ESCAPE\nrelease ESCAPE\n");
    const std::string emptyConfig = game.tree.write("alsoft.conf", "");
    const auto run = [&](const std::vector<std::string>& extra) {
        std::vector<std::string> environment = {"ALSOFT_CONF=" + emptyConfig, "ALSOFT_DRIVERS=alsa",
                                                "ALSA_CARD=NoSuchCardHere", "ALSOFT_LOGLEVEL"};
        environment.insert(environment.end(), extra.begin(), extra.end());
        return game.run({"--input_script", script, "--fixed_dt", "0.05"}, "", std::chrono::minutes(2),
                        environment);
    };
    const std::string ourLine = "Sound is off: no sound device could be opened.";
    const auto libraryLines = [](const ProcessResult& result) {
        int count = 0;
        for (const std::string& line : splitLines(result.output + result.errors)) {
            count += startsWith(line, "ALSA lib") || startsWith(line, "AL lib");
        }
        return count;
    };

    const ProcessResult quiet = run({"PELLIX_SOUND_DETAIL"});
    ASSERT_TRUE(quiet.exited) << quiet.output << quiet.errors;
    EXPECT_EQ(quiet.exitStatus, 0) << quiet.output;
    const auto lines = splitLines(quiet.output);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), ourLine), 1) << quiet.output;
    EXPECT_EQ(libraryLines(quiet), 0) << quiet.errors;

    // The detail asked for: the same run has the libraries' lines, so the quiet run above was no luck.
    const ProcessResult detailed = run({"PELLIX_SOUND_DETAIL=1"});
    ASSERT_TRUE(detailed.exited) << detailed.output << detailed.errors;
    EXPECT_GT(libraryLines(detailed), 0) << detailed.errors;
    EXPECT_NE(detailed.output.find(ourLine), std::string::npos) << detailed.output;
}

// Seconds of play the lines "frames N" of a script add up to.
double scriptSeconds(const std::string& script, double secondsPerFrame) {
    std::istringstream words(script);
    std::string word;
    long frames = 0;
    while (words >> word) {
        long n = 0;
        if (word == "frames" && words >> n) {
            frames += n;
        }
    }
    return static_cast<double>(frames) * secondsPerFrame;
}

constexpr double walkStep = 0.1; // --fixed_dt of the recorded walk

// The recorded walk: into the torchless grotto west of the entrance, standing there through the
// first tremor; back to the route and down it, stopping under a torch, to the first key.
struct Leg {
    float x, z;
    const char* kind = "walk";
    double standUntil = 0.0; // on arrival, stand until this much play
    double standFor = 0.0;   // or this long
};

constexpr float grottoX = 18.0f, grottoZ = -21.0f;
constexpr float underTorchX = 51.3f, underTorchZ = -12.8f;

const Leg walkLegs[] = {
    {0.0f, 0.0f, "start"},
    {11.340f, -1.008f},
    {17.011f, -1.511f},
    {21.511f, -0.886f},
    {20.0f, -8.0f},
    {16.5f, -14.5f},
    {grottoX, grottoZ, "walk", 22.6}, // the first tremor comes at 20 s
    {16.5f, -14.5f},
    {20.0f, -8.0f},
    {21.511f, -0.886f},
    {26.011f, -0.261f},
    {28.761f, 1.989f},
    {29.511f, 2.489f},
    {30.761f, 2.739f},
    {37.511f, -0.386f},
    {44.261f, -3.511f},
    {48.011f, -7.511f},
    {49.386f, -13.261f},
    {underTorchX, underTorchZ, "walk", 0.0, 1.8}, // a torch on the wall of the descent
    {49.386f, -13.261f},
    {50.761f, -19.011f},
    {54.094f, -24.345f},
    {57.427f, -29.678f},
    {60.761f, -35.011f, "key1"},
};

std::string walkScript() {
    std::vector<RouteWaypoint> route;
    for (const Leg& leg : walkLegs) {
        route.push_back({leg.kind, glm::vec3(leg.x, 0.0f, leg.z)});
    }
    RouteWalk walk;
    walk.secondsPerFrame = walkStep;
    walk.targets = levelTargets(projectAssetPath("meshes/cave_system_with_door.dae"));
    std::string walked = routeScript(route, walk);
    // A moment standing before E gives the chime a quiet time to rise from; the chime ends the run
    // before the third tremor.
    const std::size_t tap = walked.find("frames 2\ntap E\n");
    if (tap == std::string::npos) {
        ADD_FAILURE() << "the walk takes no key:\n" << walked;
        return walked;
    }
    walked.replace(tap, std::string::npos, "frames 20\ntap E\nframes 12\n");
    // Every walking leg ends with one "release W"; the stands go right after theirs.
    const std::string release = "release W\n";
    std::string script;
    std::size_t from = 0;
    for (std::size_t leg = 1; leg < std::size(walkLegs) && walkLegs[leg].kind == std::string("walk"); ++leg) {
        const std::size_t end = walked.find(release, from) + release.size();
        script += walked.substr(from, end - from);
        from = end;
        const double stand =
            std::max(walkLegs[leg].standFor, walkLegs[leg].standUntil - scriptSeconds(script, walkStep));
        if (stand > 0.0) {
            script += "frames " + std::to_string(std::lround(stand / walkStep)) + "\n";
        }
    }
    return script + walked.substr(from);
}

// The recording of a run with the cues that say where in it each moment lies.
struct HeardRun {
    ProcessResult result;
    std::vector<Cue> cues;
    SoundData mix;
    std::vector<float> lows; // below 150 Hz: the thuds of steps, the torches' roar, the rumble
    bool recorded = false;

    double seconds() const { return static_cast<double>(mix.mono.size()) / mix.sampleRate; }
    std::size_t at(double seconds) const {
        return static_cast<std::size_t>(std::max(0.0, seconds) * mix.sampleRate);
    }
    double low(double from, double to) const { return rms(lows, at(from), at(to) - at(from)); }
    double tone(double frequency, double from, double to) const {
        return toneLevel(mix.mono, mix.sampleRate, frequency, at(from), at(to) - at(from));
    }
    // The rumble's deepest band, where the rocks' modes sway at 33 Hz under the thuds of steps and
    // the torches' roar: its mean over the fifths of a second in [from, to).
    double deep(double from, double to) const {
        double sum = 0.0;
        int count = 0;
        for (double t = from; t + 0.2 <= to + 1e-9; t += 0.2, ++count)
            sum += tone(33.0, t, t + 0.2);
        return count > 0 ? sum / count : 0.0;
    }
    // The loudest 20 ms of the low band in [from, to) over its median: a step's thud stands out of
    // the steady roar of the torches; standing, nothing does.
    double thudPeak(double from, double to) const {
        std::vector<double> slices;
        for (double t = from; t + 0.02 <= to; t += 0.02)
            slices.push_back(low(t, t + 0.02));
        if (slices.empty())
            return 0.0;
        std::vector<double> sorted = slices;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        return *std::max_element(slices.begin(), slices.end()) / std::max(1e-9, sorted[sorted.size() / 2]);
    }
    // The first cue after `from` whose text starts with `what`.
    const Cue* next(const std::string& what, double from = -1.0) const {
        for (const Cue& cue : cues)
            if (cue.mix > from && startsWith(cue.what, what))
                return &cue;
        return nullptr;
    }
    // The last cue before `to` whose text starts with `what`.
    const Cue* last(const std::string& what, double to) const {
        const Cue* found = nullptr;
        for (const Cue& cue : cues)
            if (cue.mix < to && startsWith(cue.what, what))
                found = &cue;
        return found;
    }
    // The first cue `what` within a metre and a half of (x, z).
    const Cue* nextAt(const std::string& what, float x, float z) const {
        for (const Cue& cue : cues)
            if (cue.what == what && std::hypot(cue.at.x - x, cue.at.z - z) < 1.5f)
                return &cue;
        return nullptr;
    }
    int count(const std::string& what, double from, double to) const {
        int n = 0;
        for (const Cue& cue : cues)
            n += cue.mix >= from && cue.mix < to && startsWith(cue.what, what);
        return n;
    }
};

HeardRun recordWalk() {
    // The cap keeps the game at most twice as fast as the mix, so the steps stay apart in it.
    GameSandbox game(160, 100, "max_fps = 20\n");
    game.linkAllAssets();
    HeardRun run;
    const std::string recording = game.tree.path("mix.wav");
    const std::string config =
        game.tree.write("alsoft.conf", "[general]\ndrivers = wave\n[wave]\nfile = " + recording + "\n");
    const ScreenClicks clicks = screenClicks(game.width, game.height);
    const std::string script =
        game.tree.write("walk.txt", "frames 10\n" + clickLine(clicks.start) + walkScript());
    run.result = game.run({"--input_script", script, "--fixed_dt", std::to_string(walkStep), "--log_sound"},
                          "", std::chrono::minutes(8), {"ALSOFT_CONF=" + config, "ALSOFT_DRIVERS=wave"});
    std::string error;
    run.recorded = readSoundData(recording, run.mix, error);
    run.cues = readCues(run.result.output);
    run.lows = lowBand(run.mix.mono, run.mix.sampleRate, 150.0);
    return run;
}

// The torches as the game hears them: every light of the cave and the entrance but the lamps.
std::vector<glm::vec3> levelTorches() {
    std::vector<glm::vec3> torches;
    for (const char* mesh : {"meshes/cave_system_with_door.dae", "meshes/entrance_1.dae"}) {
        Model model;
        std::string error;
        EXPECT_TRUE(model.load(projectAssetPath(mesh), error)) << error;
        for (const PointLight& light : model.lights)
            if (light.name != "Lamp" && light.name != "ArmLight")
                torches.push_back(light.position);
    }
    return torches;
}

float nearestTorch(const std::vector<glm::vec3>& torches, const glm::vec3& ears) {
    float nearest = 1e9f;
    for (const glm::vec3& torch : torches)
        nearest = std::min(nearest, glm::distance(torch, ears));
    return nearest;
}

// Levels are compared between windows of the same recording, with margins of about twice what
// the run needs: the mix is the same on every machine, only where the frames fall moves a little.
TEST(GameSound, AWalkThroughTheCaveIsHeardInItsRecording) {
    const HeardRun run = recordWalk();
    ASSERT_TRUE(run.result.exited) << run.result.output << run.result.errors;
    EXPECT_EQ(run.result.exitStatus, 0) << run.result.output;
    ASSERT_TRUE(run.recorded) << run.result.output;
    EXPECT_NE(run.result.output.find("Script finished: state Playing, play time "), std::string::npos)
        << run.result.output;
    EXPECT_NE(run.result.output.find(" s, keys 1/2, "), std::string::npos) << run.result.output;

    // The cues' clock is the recording's: the last one, stamped as the device closed, is its end.
    ASSERT_FALSE(run.cues.empty()) << run.result.output;
    EXPECT_EQ(run.cues.back().what, "closed");
    EXPECT_NEAR(run.cues.back().mix, run.seconds(), 0.1);

    const Cue* grotto = run.nextAt("standing", grottoX, grottoZ);
    const Cue* underTorch = run.nextAt("standing", underTorchX, underTorchZ);
    const Cue* chime = run.next("key_chime");
    ASSERT_TRUE(grotto && underTorch && chime) << run.result.output;
    const Cue* firstTremor = run.next("tremor", grotto->mix);
    const Cue* leftTorch = run.next("walking", underTorch->mix);
    const Cue* atKey = run.last("standing", chime->mix);
    ASSERT_TRUE(firstTremor && leftTorch && atKey) << run.result.output;

    // A rumble at each tremor, rising within a few frames of the shake: the shake starts on the
    // frame of the cue, every 20 s of play. The first comes standing in the quiet grotto, the
    // second while walking past torches.
    std::vector<double> tremors;
    for (const Cue& cue : run.cues) {
        if (cue.what != "tremor")
            continue;
        SCOPED_TRACE("tremor at " + std::to_string(cue.mix) + " s of the mix");
        tremors.push_back(cue.mix);
        EXPECT_NEAR(cue.play, 20.0 * std::round(cue.play / 20.0), 1.5 * walkStep);
        const double before = run.deep(cue.mix - 1.2, cue.mix - 0.2);
        EXPECT_GT(run.deep(cue.mix, cue.mix + 0.2), 3.0 * before);
        EXPECT_GT(run.deep(cue.mix + 0.2, cue.mix + 1.2), 5.0 * before);
    }
    EXPECT_EQ(tremors.size(), 2u) << "at 20 and 40 s";
    EXPECT_EQ(run.count("land", 0.0, run.seconds() + 1.0), 0)
        << "the walk never jumps: coming down onto the floor at the start is no landing";
    const auto nearTremor = [&](double from, double to) {
        return std::any_of(tremors.begin(), tremors.end(),
                           [&](double t) { return from < t + 3.6 && to > t - 0.2; });
    };

    // No steps while standing: no step cue and no thud. Standing windows start once the last
    // step has died away.
    struct Stand {
        const char* where;
        double from, to;
    };
    const Stand stands[] = {
        {"in the grotto", grotto->mix + 0.3, firstTremor->mix - 0.1},
        {"under the torch", underTorch->mix + 0.3, leftTorch->mix - 0.05},
        {"at the key", atKey->mix + 0.3, chime->mix - 0.05},
    };
    for (const Stand& stand : stands) {
        SCOPED_TRACE(stand.where);
        ASSERT_GT(stand.to - stand.from, 0.3);
        EXPECT_EQ(run.count("step_", stand.from, stand.to), 0);
        EXPECT_LT(run.thudPeak(stand.from, stand.to), 3.0);
    }

    // Steps while walking: each leg of a second and a half of play or more (two steps at least,
    // however fast the game ran against the mix) away from a tremor has its steps, and each step
    // cue its thud in the recording.
    int walks = 0, steps = 0, thuds = 0;
    for (const Cue& cue : run.cues) {
        const Cue* stop = run.next("standing", cue.mix);
        if (cue.what != "walking" || stop == nullptr || stop->play - cue.play < 1.5 ||
            nearTremor(cue.mix, stop->mix))
            continue;
        SCOPED_TRACE("walking from " + std::to_string(cue.mix) + " s of the mix");
        ++walks;
        EXPECT_GE(run.count("step_", cue.mix, stop->mix), 2);
        EXPECT_GT(run.thudPeak(cue.mix, stop->mix), 3.5);
    }
    for (const Cue& cue : run.cues) {
        if (startsWith(cue.what, "step_") && !nearTremor(cue.mix, cue.mix)) {
            ++steps;
            thuds += run.low(cue.mix, cue.mix + 0.1) > 1.8 * run.low(cue.mix - 0.12, cue.mix - 0.02);
        }
    }
    EXPECT_GE(walks, 8);
    EXPECT_GE(steps, 30);
    EXPECT_GE(thuds, steps * 9 / 10) << thuds << " of " << steps << " steps are heard";

    // The key's chime rings at 1250 Hz, out of the quiet of standing at the key.
    const std::map<std::string, glm::vec3> targets =
        levelTargets(projectAssetPath("meshes/cave_system_with_door.dae"));
    ASSERT_EQ(targets.count("key1"), 1u);
    EXPECT_LT(std::hypot(chime->at.x - targets.at("key1").x, chime->at.z - targets.at("key1").z), 5.0f);
    const double ring = run.tone(1250.0, chime->mix, chime->mix + 0.4);
    EXPECT_GT(ring, 0.02);
    EXPECT_GT(ring, 20.0 * run.tone(1250.0, chime->mix - 0.45, chime->mix - 0.05));

    // The torches' roar under a torch and in the grotto, standing both times.
    const std::vector<glm::vec3> torches = levelTorches();
    EXPECT_LT(nearestTorch(torches, underTorch->at), 2.5f);
    EXPECT_GT(nearestTorch(torches, grotto->at), 12.0f);
    const double near = run.low(stands[1].from, stands[1].to), far = run.low(stands[0].from, stands[0].to);
    EXPECT_GT(near, 2.5 * far) << "near " << near << ", far " << far;

    const double firstBefore = run.deep(tremors.at(0) - 1.2, tremors.at(0) - 0.2);
    const double secondBefore = run.deep(tremors.at(1) - 1.2, tremors.at(1) - 0.2);
    std::printf(
        "Heard: %.1f s of mix for %.1f s of play; rumble %.0fx and %.0fx the deep band before; %d of %d "
        "steps thud; chime %.0fx; torch near %.1fx far\n",
        run.seconds(), run.cues.back().play, run.deep(tremors[0] + 0.2, tremors[0] + 1.2) / firstBefore,
        run.deep(tremors[1] + 0.2, tremors[1] + 1.2) / secondBefore, thuds, steps,
        ring / run.tone(1250.0, chime->mix - 0.45, chime->mix - 0.05), near / far);
}

} // namespace
