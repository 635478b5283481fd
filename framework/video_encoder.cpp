#include "framework/video_encoder.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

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
    arguments.push_back(videoFileArgument(path));
    return arguments;
}

namespace {

using Clock = std::chrono::steady_clock;

// Starts `arguments` (looked up on PATH) with `inputFd` as its standard input and `outputFd` as its
// standard output (-1: the game's), in a process group of its own with the default signal
// dispositions. A program whose output the game reads gets /dev/null for standard error: the game
// says in its own line what was wrong. 0 or the errno.
int spawnProgram(const std::vector<std::string>& arguments, int inputFd, int outputFd, pid_t& pid) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inputFd, STDIN_FILENO);
    if (outputFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    // The game ignores SIGXFSZ and handles SIGPIPE itself; the program gets the usual behaviour.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid = -1;
    const int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

int exitStatus(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Waits up to `limit` for `pid` to end, then kills it. Its exit status (see exitStatus), or -1.
int waitForEnd(pid_t pid, std::chrono::milliseconds limit, bool& killed) {
    killed = false;
    const Clock::time_point giveUp = Clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) {
            return exitStatus(status);
        }
        if (ended < 0 && errno != EINTR) {
            return -1;
        }
        if (Clock::now() >= giveUp) {
            break;
        }
        const timespec pause{0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    // SIGKILL ends a stopped program too.
    killed = true;
    kill(pid, SIGKILL);
    pid_t ended;
    do {
        ended = waitpid(pid, &status, 0);
    } while (ended < 0 && errno == EINTR);
    return ended == pid ? exitStatus(status) : -1;
}

int millisecondsUntil(Clock::time_point moment) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(moment - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1000 * 1000));
}

} // namespace

std::string videoFileArgument(const std::string& path) {
    return "file:" + (path.rfind('/', 0) == 0 ? path : "./" + path);
}

int EncoderProcess::start(const std::vector<std::string>& arguments) {
    if (running() || arguments.empty()) {
        return EINVAL;
    }
    // The game's end of the pipe closes on exec, so the program sees the end of its input as soon
    // as the game closes it. It does not block: a write waits in poll, for a bounded time.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return errno;
    }
    if (fcntl(ends[1], F_SETFL, O_NONBLOCK) != 0) {
        const int error = errno;
        close(ends[0]);
        close(ends[1]);
        return error;
    }
    pid_t pid = -1;
    const int error = spawnProgram(arguments, ends[0], -1, pid);
    close(ends[0]);
    if (error != 0) {
        close(ends[1]);
        return error;
    }
    child = pid;
    input = ends[1];
    stalled = false;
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
    Clock::time_point giveUp = Clock::now() + stallLimit;
    while (size > 0) {
        const ssize_t written = ::write(input, data, size);
        if (written >= 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
            giveUp = Clock::now() + stallLimit;
            continue;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            error = errno;
            break;
        }
        if (Clock::now() >= giveUp) {
            error = ETIMEDOUT;
            stalled = true;
            break;
        }
        // Wakes when the pipe has room or the reader is gone (the next write then says EPIPE).
        pollfd room{input, POLLOUT, 0};
        poll(&room, 1, std::max(1, millisecondsUntil(giveUp)));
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
    killedLast = false;
    if (child <= 0) {
        return -1;
    }
    // A program that already stalled gets no second wait.
    const int status = waitForEnd(child, stalled ? std::chrono::milliseconds(0) : finishLimit, killedLast);
    child = -1;
    stalled = false;
    return status;
}

long long probeVideoFrames(const std::string& path, std::chrono::milliseconds limit) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return -2;
    }
    const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    pid_t pid = -1;
    const int error =
        spawnProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_packets", "-show_entries",
                      "stream=nb_read_packets", "-of", "csv=p=0", videoFileArgument(path)},
                     nothing >= 0 ? nothing : ends[0], ends[1], pid);
    if (nothing >= 0) {
        close(nothing);
    }
    close(ends[1]);
    if (error != 0) {
        close(ends[0]);
        return -2;
    }
    // The answer is one short line; anything longer is not a count.
    const Clock::time_point giveUp = Clock::now() + limit;
    std::string text;
    char buffer[256];
    for (;;) {
        pollfd readable{ends[0], POLLIN, 0};
        const int ready = poll(&readable, 1, std::max(1, millisecondsUntil(giveUp)));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            break;
        }
        const ssize_t got = read(ends[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        if (text.size() < 64) {
            text.append(buffer, static_cast<std::size_t>(got));
        }
    }
    close(ends[0]);
    bool killed = false;
    const int status = waitForEnd(pid, std::chrono::milliseconds(millisecondsUntil(giveUp)), killed);
    if (killed || status != 0) {
        return -1;
    }
    char* end = nullptr;
    const long long frames = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || frames < 0) {
        return -1;
    }
    while (*end == '\n' || *end == '\r' || *end == ',') {
        ++end;
    }
    return *end == '\0' ? frames : -1;
}
