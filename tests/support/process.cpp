/*
 * Runs programs or pieces of test code in forked children and gathers how they ended and what they
 * printed. Each child writes its output into files in a temporary folder owned by its
 * ChildProcess, so the parent can read it during the run as well as afterwards. Waiting is done by
 * polling hasEnded, which reaps the child and keeps its status for finish. The helpers that run a
 * command, send keys or split text build on that, and a static object gives the whole test process
 * private settings folders.
 */
#include "support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Runs of the game from the tests must never read or change the tester's own settings and best
// escapes: every test process points the XDG folders into a folder of its own.
class PrivateUserFolders {
public:
    // When the folder cannot be made, the name stays empty, the variables stay as they were and
    // the destructor has nothing to remove.
    PrivateUserFolders() {
        char name[] = "/tmp/pellix-test-home-XXXXXX";
        if (::mkdtemp(name) == nullptr) {
            return;
        }
        folder = name;
        owner = ::getpid();
        ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    }
    ~PrivateUserFolders() {
        // Forked children end through here too: only the process that made it removes it.
        if (!folder.empty() && ::getpid() == owner) {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    }

private:
    std::string folder;
    pid_t owner = 0;
};
// A static object, so the variables are set during start-up and the children forked later inherit
// them.
const PrivateUserFolders privateUserFolders;

} // namespace

// An unreadable file and an empty one both give "", so callers cannot tell them apart.
std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

namespace {

// In the child, before running anything: no console input, output into the capture files.
void redirectStandardStreams(const std::string& outputPath, const std::string& errorPath,
                             int inputPipe = -1) {
    // A negative pipe means that none was asked for, and reads from /dev/null meet the end of
    // input at once.
    const int input = inputPipe >= 0 ? inputPipe : open("/dev/null", O_RDONLY);
    const int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errors = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (input < 0 || output < 0 || errors < 0) {
        // _exit leaves without running the exit handlers and static destructors copied from the
        // parent.
        _exit(126);
    }
    dup2(input, STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    dup2(errors, STDERR_FILENO);
    // The standard streams now hold duplicates; a leftover pipe descriptor would otherwise stay
    // open in the program that is run.
    close(input);
    close(output);
    close(errors);
}

} // namespace

TempTree::TempTree() {
    // An unset and an empty TMPDIR both fall back to /tmp.
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/pellix-test-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated copy of
    // the pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder from " + pattern);
    }
    rootPath = buffer.data();
}

TempTree::~TempTree() {
    std::error_code error;
    // Tests may leave folders without permissions behind; give them back before removing.
    for (auto it = fs::recursive_directory_iterator(rootPath, error); !error && it != fs::end(it);
         it.increment(error)) {
        // Access is added before the increment, because that is the step that opens the folder to
        // go down into it. The error code overloads keep exceptions out of the destructor.
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
    fs::remove_all(rootPath, error);
}

std::string TempTree::path(const std::string& relative) const {
    return rootPath + "/" + relative;
}

std::string TempTree::write(const std::string& relative, const std::string& content) const {
    const std::string full = path(relative);
    fs::create_directories(fs::path(full).parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out << content;
    return full;
}

std::string TempTree::makeDirectory(const std::string& relative) const {
    const std::string full = path(relative);
    fs::create_directories(full);
    return full;
}

std::string TempTree::copyExecutable(const std::string& source, const std::string& relative) const {
    const std::string full = path(relative);
    fs::create_directories(fs::path(full).parent_path());
    fs::copy_file(source, full, fs::copy_options::overwrite_existing);
    // Sets the mode to exactly 0750, whatever the source file had.
    fs::permissions(full, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    return full;
}

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const std::string& workingDirectory,
                           const std::vector<std::string>& environment, bool keepInputOpen) {
    if (arguments.empty()) {
        // The pid stays -1, so started() is false and hasEnded() is true at once.
        return;
    }
    int inputPipe[2] = {-1, -1};
    if (keepInputOpen && pipe(inputPipe) != 0) {
        return;
    }
    // The pointers refer to the caller's strings, which outlive the fork; execv needs the null
    // pointer to find the end of the list.
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const std::string outputPath = capture.path("stdout");
    const std::string errorPath = capture.path("stderr");

    // Text still buffered here would be copied into the child by fork and could be written a
    // second time from there.
    std::cout.flush();
    std::fflush(nullptr);
    childPid = fork();
    if (childPid == 0) {
        if (inputPipe[1] >= 0) {
            // If the child kept its own copy of the write end, it would never see the end of its
            // input after the parent closes the pipe.
            close(inputPipe[1]);
        }
        redirectStandardStreams(outputPath, errorPath, inputPipe[0]);
        // The folder changes before execv, so a relative program path is resolved against
        // workingDirectory.
        if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0) {
            _exit(126);
        }
        for (const std::string& entry : environment) {
            // Splits at the first '=', so "A=b=c" sets A to "b=c". This runs after the fork, so
            // the parent's environment is left alone.
            const std::size_t equals = entry.find('=');
            if (equals != std::string::npos) {
                setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
            } else {
                unsetenv(entry.c_str());
            }
        }
        execv(argv[0], argv.data());
        // Reached only when execv fails, since on success it does not return; the test then sees
        // exit status 127.
        _exit(127);
    }
    if (inputPipe[0] >= 0) {
        // The parent keeps just the write end; with its read end closed, a write fails once the
        // child's side is gone.
        close(inputPipe[0]);
        inputFd = inputPipe[1];
    }
}

ChildProcess::ChildProcess(const std::function<void()>& body) {
    const std::string outputPath = capture.path("stdout");
    const std::string errorPath = capture.path("stderr");

    std::cout.flush();
    std::fflush(nullptr);
    childPid = fork();
    if (childPid == 0) {
        redirectStandardStreams(outputPath, errorPath);
        body();
        // _exit does not flush the C and C++ streams, so what the body printed has to be pushed
        // into the capture file first.
        std::cout.flush();
        std::fflush(nullptr);
        _exit(0);
    }
}

// The child is killed and reaped here, before the capture member is destroyed and removes the
// folder it writes to.
ChildProcess::~ChildProcess() {
    closeInput();
    if (childPid > 0 && !hasEnded()) {
        kill(childPid, SIGKILL);
        waitFor(std::chrono::seconds(10));
    }
}

bool ChildProcess::hasEnded() {
    if (childPid <= 0) {
        return true;
    }
    // A child can be reaped only once, so the result is remembered and later calls do not ask
    // waitpid again. WNOHANG keeps the check from blocking.
    if (!ended) {
        int status = 0;
        const pid_t result = waitpid(childPid, &status, WNOHANG);
        if (result == childPid) {
            ended = true;
            waitStatus = status;
        } else if (result < 0) {
            // There is no child left to wait for, and counting it as ended stops the waiting
            // loops.
            ended = true;
        }
    }
    return ended;
}

// Checks the child before the clock, so even a zero timeout notices one that has already ended. It
// may overrun by about one 10 ms sleep.
bool ChildProcess::waitFor(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!hasEnded()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::string ChildProcess::outputSoFar() const {
    return readWholeFile(capture.path("stdout"));
}

bool ChildProcess::waitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (outputSoFar().find(text) == std::string::npos) {
        if (hasEnded() || std::chrono::steady_clock::now() >= deadline) {
            // Reads once more, because the text may have arrived between the search above and the
            // child's end.
            return outputSoFar().find(text) != std::string::npos;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool ChildProcess::sendInput(const std::string& text) {
    if (inputFd < 0) {
        return false;
    }
    // A reader that has gone must not take the test down with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    // A partial write also counts as failure. The pipe stays open afterwards, so further calls can
    // follow until closeInput.
    return write(inputFd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

void ChildProcess::closeInput() {
    if (inputFd >= 0) {
        close(inputFd);
        // Marks the pipe as closed, so finish and the destructor can both call this without
        // closing a descriptor twice.
        inputFd = -1;
    }
}

ProcessResult ChildProcess::finish(std::chrono::milliseconds timeout) {
    // A child that reads its input to the end can only finish once the pipe is closed, so this
    // comes before the wait.
    closeInput();
    ProcessResult result;
    if (!waitFor(timeout)) {
        result.timedOut = true;
        // A child that never started counts as ended, so this line is never reached with pid -1,
        // which would signal every process it may.
        kill(childPid, SIGKILL);
        waitFor(std::chrono::seconds(10));
    }
    // Without a reaped child the result keeps its defaults: not exited, status -1. A child killed
    // above normally reports both timedOut and signal SIGKILL.
    if (childPid > 0 && ended) {
        if (WIFEXITED(waitStatus)) {
            result.exited = true;
            result.exitStatus = WEXITSTATUS(waitStatus);
        } else if (WIFSIGNALED(waitStatus)) {
            result.signal = WTERMSIG(waitStatus);
        }
    }
    result.output = readWholeFile(capture.path("stdout"));
    result.errors = readWholeFile(capture.path("stderr"));
    return result;
}

ProcessResult runProcess(const std::vector<std::string>& arguments, const std::string& workingDirectory,
                         std::chrono::milliseconds timeout, const std::vector<std::string>& environment) {
    ChildProcess process(arguments, workingDirectory, environment);
    return process.finish(timeout);
}

std::vector<std::string> gameEnvironment() {
    return {};
}

// The body works on a copy of this process's memory, so the caller sees only its output and how it
// ended, not the variables it changed.
ProcessResult runInChild(const std::function<void()>& body, std::chrono::milliseconds timeout) {
    ChildProcess process(body);
    return process.finish(timeout);
}

bool sendKeyToWindowsOf(pid_t pid, const std::string& key) {
    const ProcessResult search = runProcess({"/usr/bin/xdotool", "search", "--pid", std::to_string(pid)}, "",
                                            std::chrono::seconds(30));
    bool sent = false;
    for (const std::string& window : splitLines(search.output)) {
        if (window.empty()) {
            continue;
        }
        runProcess({"/usr/bin/xdotool", "key", "--window", window, key}, "", std::chrono::seconds(30));
        // Records that a window was found; the outcome of the key command itself is not looked at.
        sent = true;
    }
    return sent;
}

// Sends the key about every 250 ms until the process ends or the deadline passes. Then finish
// allows 5 more seconds before it kills, so the call can last longer than the timeout.
ProcessResult finishByKey(ChildProcess& process, const std::string& key, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!process.hasEnded() && std::chrono::steady_clock::now() < deadline) {
        sendKeyToWindowsOf(process.pid(), key);
        process.waitFor(std::chrono::milliseconds(250));
    }
    return process.finish(std::chrono::seconds(5));
}

std::vector<std::string> textsAfter(const std::string& text, const std::string& lead, const char* ends) {
    std::vector<std::string> found;
    for (std::size_t at = text.find(lead); at != std::string::npos; at = text.find(lead, at + 1)) {
        const std::size_t from = at + lead.size();
        // With text "a=1;a=2", lead "a=" and ends ";" this gives "1" and then "2". The second has
        // no end character, so the huge count is cut to the rest of the text.
        found.push_back(text.substr(from, text.find_first_of(ends, from) - from));
    }
    return found;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    // A final line break adds no extra entry but blank lines inside are kept: "a\n\nb\n" gives
    // "a", "" and "b", and an empty text gives no lines.
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

::testing::AssertionResult hasXDisplay() {
    if (std::getenv("DISPLAY") != nullptr) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "these tests need an X display (./test.sh uses xvfb-run)";
}

bool commandsInstalled(std::initializer_list<const char*> commands, std::string& missing) {
    for (const char* command : commands) {
        // Goes through the shell because "command -v" is built into it; a status other than 0
        // means the name was not found, and the search stops there.
        if (std::system(("command -v " + std::string(command) + " >/dev/null 2>&1").c_str()) != 0) {
            missing = command;
            return false;
        }
    }
    return true;
}
