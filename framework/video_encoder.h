#pragma once

#include <sys/types.h>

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

// ffmpeg's argument vector (the program first) for a video at `path` made of rgb24 frames of
// width x height with their rows bottom-up, as OpenGL reads them, arriving on standard input.
// yuv420p keeps colour at half the size, which H.264 takes for even sides only: mp4 and webm frames
// get a black column or row where a side is odd.
std::vector<std::string> ffmpegArguments(VideoFormat format, const std::string& path, int width, int height,
                                         double framesPerSecond);

// A program (ffmpeg) started once with an argument vector, no shell in between, that reads what
// is written here on its standard input. In a process group of its own, so a Ctrl+C at the
// terminal reaches only the game, which then ends the video in order. The destructor closes the
// pipe and waits for the program, so the video is finished however the game ends.
class EncoderProcess {
public:
    EncoderProcess() = default;
    ~EncoderProcess() { finish(); }
    EncoderProcess(const EncoderProcess&) = delete;
    EncoderProcess& operator=(const EncoderProcess&) = delete;

    // Looks arguments[0] up on PATH. 0, or the errno why it could not start (ENOENT: not found).
    int start(const std::vector<std::string>& arguments);
    bool running() const { return child > 0; }
    // All of the bytes, or the errno of the write that failed (EPIPE once the program is gone;
    // that never raises SIGPIPE). 0 when written.
    int write(const std::uint8_t* data, std::size_t size);
    // Closes the pipe, which tells the program the input is over, and waits for its end. Its exit
    // status, 128 + the signal that ended it, or -1 when nothing was running.
    int finish();

private:
    pid_t child = -1;
    int input = -1;
};
