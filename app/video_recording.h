#pragma once

#include "framework/frame_readback.h"
#include "framework/video_encoder.h"

#include <iostream>
#include <memory>
#include <string>

// The frame rate of a video when the game clock runs on the wall clock.
constexpr double defaultVideoFrameRate = 30.0;

// --record_video FILE: "" when FILE names a format we make, else the line that refuses it.
std::string videoPathProblem(const std::string& path);

// --record_video: every drawn frame, as the player sees it, streamed to ffmpeg. Recording is
// something the player asked for on top of the game: when ffmpeg cannot be started or stops
// reading, one line says so and the game goes on without it (a video that was asked for and not
// made whole is lost output: see framework/lost_output.h).
class VideoRecording : private FrameSink {
public:
    VideoRecording() = default;
    ~VideoRecording() = default;
    VideoRecording(const VideoRecording&) = delete;
    VideoRecording& operator=(const VideoRecording&) = delete;

    // Starts ffmpeg for frames of width x height (the window's size now; later frames keep it).
    // Needs the GL context, which must outlive the recording.
    void start(const std::string& path, int width, int height, double framesPerSecond, std::ostream& report);
    bool recording() const { return encoder.running(); }
    // After the frame is drawn, before it is shown.
    void captureFrame(int windowWidth, int windowHeight);
    // The last frame, then ffmpeg finishes the file: one line says what was written. True when a
    // whole video was written (ffprobe finds every frame where it is installed); a video that is
    // not whole counts as lost output. Later calls do nothing and return false.
    bool finish(std::ostream& report);
    const std::string& file() const { return path; }

private:
    void takeFrame(const std::uint8_t* rgb) override;
    // "" when the finished file holds every frame, else what is wrong with it.
    std::string wholeVideoProblem() const;

    std::string path;
    long long frames = 0;
    std::ostream* out = &std::cout;
    // The encoder outlives the read-back, which hands it its last frame.
    EncoderProcess encoder;
    std::unique_ptr<FrameReadback> readback;
};
