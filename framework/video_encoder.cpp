#include "framework/video_encoder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>

extern char** environ;

namespace {

bool endsWith(const std::string& text, const char* ending) {
    const std::string tail(ending);
    if (text.size() < tail.size()) {
        return false;
    }
    return std::equal(tail.begin(), tail.end(), text.end() - static_cast<std::ptrdiff_t>(tail.size()),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

} // namespace

VideoFormat videoFormatOf(const std::string& path) {
    if (endsWith(path, ".mp4")) {
        return VideoFormat::Mp4;
    }
    if (endsWith(path, ".webm")) {
        return VideoFormat::Webm;
    }
    if (endsWith(path, ".gif")) {
        return VideoFormat::Gif;
    }
    return VideoFormat::Unknown;
}

std::string frameRateText(double framesPerSecond) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", framesPerSecond);
    return text;
}

std::vector<std::string> ffmpegArguments(VideoFormat format, const std::string& path, int width, int height,
                                         double framesPerSecond) {
    std::vector<std::string> arguments = {"ffmpeg",    "-hide_banner",
                                          "-loglevel", "error",
                                          "-nostats",  "-y",
                                          "-f",        "rawvideo",
                                          "-pix_fmt",  "rgb24",
                                          "-s",        std::to_string(width) + "x" + std::to_string(height),
                                          "-r",        frameRateText(framesPerSecond),
                                          "-i",        "-"};
    const char* const evenSides = "vflip,pad=ceil(iw/2)*2:ceil(ih/2)*2";
    switch (format) {
    case VideoFormat::Mp4:
        arguments.insert(arguments.end(),
                         {"-vf", evenSides, "-c:v", "libx264", "-preset", "veryfast", "-crf", "23",
                          "-pix_fmt", "yuv420p", "-movflags", "+faststart", "-f", "mp4"});
        break;
    case VideoFormat::Webm:
        // Real-time settings: the encoder keeps up with the game instead of holding it back.
        arguments.insert(arguments.end(),
                         {"-vf", evenSides, "-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8",
                          "-row-mt", "1", "-b:v", "0", "-crf", "35", "-pix_fmt", "yuv420p", "-f", "webm"});
        break;
    case VideoFormat::Gif:
        // A palette of each frame's own colours, made as the frames come: one for the whole video
        // would need every frame kept until the end.
        arguments.insert(arguments.end(),
                         {"-vf",
                          "vflip,split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1", "-f",
                          "gif"});
        break;
    case VideoFormat::Unknown:
        break;
    }
    arguments.push_back(path);
    return arguments;
}

int EncoderProcess::start(const std::vector<std::string>& arguments) {
    if (running() || arguments.empty()) {
        return EINVAL;
    }
    // The game's end of the pipe closes on exec, so the program sees the end of its input as soon
    // as the game closes it.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return errno;
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[0]);
    if (error != 0) {
        close(ends[1]);
        return error;
    }
    child = pid;
    input = ends[1];
    return 0;
}

int EncoderProcess::write(const std::uint8_t* data, std::size_t size) {
    if (input < 0) {
        return EPIPE;
    }
    // A write to a pipe nobody reads raises SIGPIPE, which would end the game: it is held back for
    // this thread during the write, and one that came is taken off again before it is let through.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t previousMask;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previousMask);
    sigset_t pendingBefore;
    sigpending(&pendingBefore);
    int error = 0;
    while (size > 0) {
        const ssize_t written = ::write(input, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            break;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    if (error == EPIPE && !sigismember(&pendingBefore, SIGPIPE)) {
        const timespec noWait{};
        while (sigtimedwait(&pipeSignal, nullptr, &noWait) == SIGPIPE) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    return error;
}

int EncoderProcess::finish() {
    if (input >= 0) {
        close(input);
        input = -1;
    }
    if (child <= 0) {
        return -1;
    }
    int status = 0;
    pid_t ended;
    do {
        ended = waitpid(child, &status, 0);
    } while (ended < 0 && errno == EINTR);
    child = -1;
    if (ended < 0) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
