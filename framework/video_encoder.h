#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Videos made by ffmpeg from raw frames the game hands it on a pipe.

enum class VideoFormat { Unknown, Mp4, Webm, Gif };

// By the file name's extension, in any case: .mp4, .webm or .gif; Unknown for anything else.
VideoFormat videoFormatOf(const std::string& path);

// A frame rate as ffmpeg reads it: "30" for a whole rate, "14.2857" otherwise.
std::string frameRateText(double framesPerSecond);

// How ffmpeg and ffprobe are handed a video's name: "file:" and a path that starts with "/" or
// "./", so that no name ("pipe:1.webm", "-x.mp4", "take:2.mp4") is read as a protocol or an option.
std::string videoFileArgument(const std::string& path);

// ffmpeg's argument vector (the program first) for a video at `path` made of rgb24 frames of
// width x height with their rows bottom-up, as OpenGL reads them, arriving on standard input.
// yuv420p keeps colour at half the size, which H.264 takes for even sides only: mp4 and webm frames
// get a black column or row where a side is odd.
std::vector<std::string> ffmpegArguments(VideoFormat format, const std::string& path, int width, int height,
                                         double framesPerSecond);

// A program (ffmpeg) started once with an argument vector, no shell in between, that reads what
// is written here on its standard input. In a process group of its own, so a Ctrl+C at the
// terminal reaches only the game, which then ends the video in order. The destructor closes the
// pipe and waits for the program, so the video is finished however the game ends. No wait is
// unbounded: a program that takes nothing for `stallLimit`, or does not end within `finishLimit`
// of the end of its input, is killed.
class EncoderProcess {
public:
    static constexpr std::chrono::milliseconds defaultStallLimit{10000};
    static constexpr std::chrono::milliseconds defaultFinishLimit{60000};

    EncoderProcess() = default;
    ~EncoderProcess() { finish(); }
    EncoderProcess(const EncoderProcess&) = delete;
    EncoderProcess& operator=(const EncoderProcess&) = delete;
    void setLimits(std::chrono::milliseconds stall, std::chrono::milliseconds finishing) {
        stallLimit = stall;
        finishLimit = finishing;
    }

    // Looks arguments[0] up on PATH. 0, or the errno why it could not start (ENOENT: not found).
    int start(const std::vector<std::string>& arguments);
    bool running() const { return child > 0; }
    // All of the bytes, or the errno of the write that failed (EPIPE once the program is gone;
    // that never raises SIGPIPE; ETIMEDOUT when it took nothing for the stall limit). 0 when written.
    int write(const std::uint8_t* data, std::size_t size);
    // Closes the pipe, which tells the program the input is over, and waits for its end (killing
    // it after the finish limit, or at once after a write gave up on it). Its exit status, 128 +
    // the signal that ended it, or -1 when nothing was running.
    int finish();
    // The last finish had to kill the program.
    bool killed() const { return killedLast; }

private:
    pid_t child = -1;
    int input = -1;
    bool stalled = false;
    bool killedLast = false;
    std::chrono::milliseconds stallLimit = defaultStallLimit;
    std::chrono::milliseconds finishLimit = defaultFinishLimit;
};

// The frames (packets) of the video stream ffprobe finds in the file at `path`: -1 when the file
// is not a whole video (no video stream, or a container cut before its index), -2 when ffprobe
// cannot be run. Waits at most `limit` for ffprobe.
long long probeVideoFrames(const std::string& path,
                           std::chrono::milliseconds limit = std::chrono::milliseconds(60000));
