#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// Helpers for tests that run something in another process: the real game, a tool, or a piece
// of our own code that ends the process (a fatal stop). Standard input is /dev/null, so a wait
// for one character returns at once; standard output and error are captured.

// The whole file as bytes; empty when it cannot be read.
std::string readWholeFile(const std::string& path);

// A temporary folder removed again with everything inside when the object goes.
class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& root() const { return rootPath; }
    // root() + "/" + relative
    std::string path(const std::string& relative) const;
    // Creates the parent folders as needed; returns the file's full path.
    std::string write(const std::string& relative, const std::string& content) const;
    std::string makeDirectory(const std::string& relative) const;
    // Copies an executable file into the tree, keeping it runnable; returns the copy's path.
    std::string copyExecutable(const std::string& source, const std::string& relative) const;

private:
    std::string rootPath;
};

struct ProcessResult {
    bool exited = false;   // ended through exit; false when killed by a signal or still running
    int exitStatus = -1;   // valid when exited (0..255)
    int signal = 0;        // the signal that ended it, when not exited
    bool timedOut = false; // had to be killed because it ran past the timeout
    std::string output;    // standard output
    std::string errors;    // standard error
};

class ChildProcess {
public:
    // Starts arguments[0] (a path) with the arguments in `workingDirectory`; `environment` holds
    // extra "NAME=value" entries set for the child only, and "NAME" alone unsets NAME.
    // With `keepInputOpen` its standard input is a pipe that stays open until sendInput or
    // closeInput, instead of /dev/null.
    ChildProcess(const std::vector<std::string>& arguments, const std::string& workingDirectory,
                 const std::vector<std::string>& environment = {}, bool keepInputOpen = false);
    // Runs `body` in a forked copy of this process; returning from it ends the child with 0.
    explicit ChildProcess(const std::function<void()>& body);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return childPid; }
    bool started() const { return childPid > 0; }
    // True once the process has ended (it is reaped then).
    bool hasEnded();
    // Waits up to `timeout` for the end; true when it ended.
    bool waitFor(std::chrono::milliseconds timeout);
    // Standard output written so far.
    std::string outputSoFar() const;
    // Waits up to `timeout` for `text` to appear on standard output; false when it did not.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout);
    // Writes to the input pipe (see keepInputOpen); false when nobody reads it any more.
    bool sendInput(const std::string& text);
    void closeInput();
    // Waits up to `timeout`, kills the process when it is still running, and collects everything.
    ProcessResult finish(std::chrono::milliseconds timeout);

private:
    void startCapture();
    TempTree capture;
    pid_t childPid = -1;
    int inputFd = -1;
    bool ended = false;
    int waitStatus = 0;
};

// Runs a program to its end (killed after `timeout`).
ProcessResult runProcess(const std::vector<std::string>& arguments, const std::string& workingDirectory,
                         std::chrono::milliseconds timeout = std::chrono::seconds(120),
                         const std::vector<std::string>& environment = {});

// Extra environment for running the real game: none. Sanitizer builds of the game keep Mesa's
// software driver loaded, so the leak check runs in the game's process too and the suppressions
// name only the driver stack.
std::vector<std::string> gameEnvironment();
// Runs `body` in a forked child to its end; for code that stops the process.
ProcessResult runInChild(const std::function<void()>& body,
                         std::chrono::milliseconds timeout = std::chrono::seconds(120));

// Sends a key press and release (an xdotool key name such as "Escape") to every window of the
// process `pid` on the current display; false when it has no window yet.
bool sendKeyToWindowsOf(pid_t pid, const std::string& key);

// Sends `key` to the process's windows again and again until the process ends, for a game that
// must be closed by a key but may not have its window or callbacks ready yet.
ProcessResult finishByKey(ChildProcess& process, const std::string& key,
                          std::chrono::milliseconds timeout = std::chrono::seconds(120));

// The lines of a text, without their line breaks.
std::vector<std::string> splitLines(const std::string& text);
// What follows each `lead` in `text`, in order, up to the first of the characters `ends`.
std::vector<std::string> textsAfter(const std::string& text, const std::string& lead, const char* ends);

// The X display the end-to-end tests draw on: success, or a failure that says how to get one.
::testing::AssertionResult hasXDisplay();
// Whether every one of `commands` is on PATH; `missing` names the first that is not.
bool commandsInstalled(std::initializer_list<const char*> commands, std::string& missing);
