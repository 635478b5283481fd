#pragma once

#include <string>

struct App;
struct CommandLineOptions;
struct WindowSettings;
struct WorldEvents;

// Code that drives or watches the game, kept apart from the game: input scripts and demos, their
// recording, the title's preview, stills, the benchmark and the video. The game calls these at
// fixed points of start-up and of a frame; none of them decides what the game does.

// Exit status of a --demo run whose demo did not escape.
constexpr int demoNotEscapedStatus = 4;

// Before the window opens: the script or demo, the recording, where pictures and the video go.
// False after one line on a problem (the run is refused), or with the lines to stop on in
// `failure` (a demo file found twice).
bool prepareHarness(App& app, const CommandLineOptions& options, std::string& failure);
// Once the clock can be set: a fixed step, a script's clock, the benchmark.
void startClocks(App& app, const CommandLineOptions& options);
// Once the world is there: the video, the demo's run, the preview and the stills; nothing of it is
// looked up later. False with the lines to stop on in `failure` (the preview's demo found twice).
bool startHarness(App& app, const CommandLineOptions& options, const WindowSettings& windowSettings,
                  std::string& failure);

// After a frame's events: the script's events of this frame (before the pad is read) ...
void feedScript(App& app);
// ... then the preview's, and a demo's end: after a look at the end screen the window closes.
void feedPreview(App& app);
// At the start of a frame: the last frame's benchmark figures, the preview starting or stopping.
void beginHarnessFrame(App& app);
// What a playing frame's events mean to the harness: a demo's escape, the stills due.
void noteHarnessMoments(App& app, const WorldEvents& events);
// Once a frame is drawn: the still it asked for; then, after the window's own requests, the
// video's frame.
void captureHarnessFrame(App& app);
void captureVideoFrame(App& app);
// At the end of a frame: the states the run went through, a demo's progress.
void endHarnessFrame(App& app);

// Whether a still screen may wait for events. Not while a script plays at a fixed step (its
// frames are its clock, and waiting would only slow it), nor for a demo, the preview or a video,
// which want every frame.
bool harnessAllowsIdle(const App& app);
// Whether the run is driven by the game's own demo or preview, not by the player.
bool demoOrPreviewPlays(const App& app);

// At the end: the video finished first, so the summaries can point to it, then the script's,
// the demo's and the benchmark's summaries.
void finishHarness(App& app);

// True unless the game played a demo with --demo and it did not escape.
bool demoEscaped(const App& app);
