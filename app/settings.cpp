// Over 500 lines: every settings file's reader, the command line and --help, until they are
// generated from one table of settings.
#include "app/settings.h"

#include "app/key_bindings.h"
#include "app/settings_table.h"
#include "framework/asset_locator.h"
#include "world/printable_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <string_view>

const char* const windowSettingsPath = "assets/settings/window_pellix.ini";
const char* const attractDemoPath = "assets/demos/escape.txt";
const char* const defaultCameraSettingsPath = "assets/settings/camera_front.ini";
const char* const defaultRendererSettingsPath = "assets/settings/renderer_standard.ini";
const char* const audioSettingsPath = audioSettingsFile;
const char* const controlsSettingsPath = "assets/settings/controls_standard.ini";

namespace {

// A positive, finite number of seconds written out in full ("0.016" yes, "16ms" or "-1" no), at
// least a microsecond: a step the float clock rounds to zero or to a denormal would freeze it.
bool parseSeconds(const char* text, float& seconds) {
    // strtod stops at the first character it cannot use: "16ms" leaves `end` at the 'm' and is
    // refused, and text with no number leaves `end` at its start. It also reads "nan" and "inf",
    // hence the finite test. `text` must not be null.
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value) || value < minFixedDt || value > FLT_MAX) {
        return false;
    }
    seconds = static_cast<float>(value);
    // Tested again after narrowing, because the float may have rounded below the bound the double
    // passed. `seconds` has been written by then even when the answer is false, so a caller may
    // use it only on true.
    return std::isnormal(seconds) && seconds >= static_cast<float>(minFixedDt);
}

} // namespace

namespace {

std::string realText(float value) {
    // The stream's default six significant digits print a float such as 0.05f as "0.05", without
    // the extra digits its exact value has. The messages about replaced camera planes show their
    // defaults this way.
    std::ostringstream out;
    out << value;
    return out.str();
}

// The options whose value is a name or a path, kept as written.
struct TextOption {
    // One row ties an option's spelling to the two members it fills, so parseCommandLine handles
    // all of these options in a single branch. The help text is not made from this table: a new
    // row needs its own line in helpText.
    const char* name;
    bool CommandLineOptions::*given;
    std::string CommandLineOptions::*value;
};

constexpr TextOption textOptions[] = {
    {"--filename", &CommandLineOptions::filenameGiven, &CommandLineOptions::filename},
    {"--init_camera", &CommandLineOptions::initCameraGiven, &CommandLineOptions::initCamera},
    {"--init_renderer", &CommandLineOptions::initRendererGiven, &CommandLineOptions::initRenderer},
    {"--init_window", &CommandLineOptions::initWindowGiven, &CommandLineOptions::initWindow},
    {"--input_script", &CommandLineOptions::inputScriptGiven, &CommandLineOptions::inputScript},
    {"--record_input", &CommandLineOptions::recordInputGiven, &CommandLineOptions::recordInput},
    {"--demo", &CommandLineOptions::demoGiven, &CommandLineOptions::demo},
    {"--stills", &CommandLineOptions::stillsGiven, &CommandLineOptions::stills},
    {"--records", &CommandLineOptions::recordsGiven, &CommandLineOptions::records},
    {"--write_demo", &CommandLineOptions::writeDemoGiven, &CommandLineOptions::writeDemo},
};

const TextOption* findTextOption(const char* argument) {
    // Matches the whole argument, case included; abbreviations and the "--name=value" form are not
    // found. The result points into the constant table, so it stays valid, and null means the
    // argument is not one of these options.
    for (const TextOption& option : textOptions) {
        if (std::strcmp(argument, option.name) == 0) {
            return &option;
        }
    }
    return nullptr;
}

} // namespace

bool parseCaveSeed(const char* text, std::uint32_t& seed) {
    // Digits only: "12abc", "-1" or " 7" are no seed a player meant.
    std::uint64_t value = 0;
    // `seed` is written only on success, so a refused text leaves the caller's value alone.
    if (text == nullptr || *text == '\0') {
        return false;
    }
    for (const char* c = text; *c != '\0'; ++c) {
        // An eleventh character is refused before it is added, leading zeros included. Ten digits
        // reach at most 9999999999, which fits the 64-bit sum, so the sum cannot wrap round into a
        // valid seed before the range test below.
        if (*c < '0' || *c > '9' || c - text >= 10) {
            return false;
        }
        value = value * 10 + static_cast<std::uint64_t>(*c - '0');
    }
    // "4294967295" is the largest seed that passes; "4294967296" also has ten digits but would
    // become 0 in 32 bits.
    if (value > 0xFFFFFFFFull) {
        return false;
    }
    seed = static_cast<std::uint32_t>(value);
    return true;
}

CommandLineOptions parseCommandLine(int argc, char** argv) {
    CommandLineOptions options;
    // Starts after the program's name and moves one argument at a time, also past an option that
    // took a value. The value is therefore looked at as an argument too: "--filename shot" sets
    // the name, then "shot" matches no option and is ignored, while "--filename --mute" both sets
    // the name and mutes. When a text option is repeated, the last value stays.
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (argument == nullptr) {
            continue;
        }
        // The next argument, or null when this one is the last: an option without a value is ignored.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (const TextOption* text = findTextOption(argument)) {
            if (value != nullptr) {
                options.*text->given = true;
                options.*text->value = value;
            }
        } else if (std::strcmp(argument, "--run_headless") == 0) {
            options.runHeadless = true;
        } else if (std::strcmp(argument, "--fixed_dt") == 0) {
            if (value != nullptr) {
                float seconds = 0.0f;
                // Parsed into a local first, since parseSeconds may write its result and still
                // refuse it. A refused step leaves both option fields untouched and is reported
                // here.
                if (parseSeconds(value, seconds)) {
                    options.fixedDtGiven = true;
                    options.fixedDt = seconds;
                } else {
                    std::cout << "ERROR: Ignoring --fixed_dt '" << printableText(value)
                              << "': it needs a positive number of seconds, at least 0.000001." << std::endl;
                }
            }
        } else if (std::strcmp(argument, "--record_video") == 0) {
            if (value != nullptr) {
                options.recordVideoGiven = true;
                options.recordVideo = value;
            }
        } else if (std::strcmp(argument, "--seed") == 0) {
            if (value != nullptr) {
                // Set for an unusable seed as well, so that a mistyped seed is not taken for no
                // seed at all. The text that failed is kept in `badSeed`, and `seed` keeps the
                // value it had.
                options.seedGiven = true;
                if (!parseCaveSeed(value, options.seed)) {
                    options.badSeed = value;
                }
            }
        } else if (std::strcmp(argument, "--benchmark") == 0) {
            options.benchmark = true;
        } else if (std::strcmp(argument, "--mute") == 0) {
            options.mute = true;
        } else if (std::strcmp(argument, "--log_sound") == 0) {
            options.logSound = true;
        } else if (std::strcmp(argument, "--help") == 0) {
            options.help = true;
        } else if (std::strcmp(argument, "--version") == 0) {
            options.version = true;
        }
    }
    return options;
}

std::string windowSettingsFile(const CommandLineOptions& options) {
    // A path from the command line takes the place of the shipped one outright. Nothing is checked
    // here or in the two functions below, so a wrong name shows only when the file is opened, and
    // the defaults are then used instead of the shipped file.
    return options.initWindowGiven ? options.initWindow : std::string(windowSettingsPath);
}

std::string cameraSettingsPath(const CommandLineOptions& options) {
    return options.initCameraGiven ? options.initCamera : std::string(defaultCameraSettingsPath);
}

std::string rendererSettingsPath(const CommandLineOptions& options) {
    return options.initRendererGiven ? options.initRenderer : std::string(defaultRendererSettingsPath);
}

namespace {

// The wording doubles as a marker: loadSettingsFile stores it in `why`, and
// reportSettingsNotLoaded compares against it to decide whether the reason is printed. Both must
// keep using this one constant.
constexpr const char* largerThanAllowed = "it is larger than 1 MiB";

} // namespace

bool loadSettingsFile(const std::string& path, std::string& raw, std::string& why) {
    // On true, `raw` holds the whole file, which may be empty. On false, `why` stays empty if the
    // file could not be opened and otherwise gives the reason; `raw` may then hold a partly filled
    // buffer and must not be used.
    why.clear();
    // Not blocking: a FIFO named as a settings file must not stop the game until someone writes.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    struct stat status {};
    // Asks about the open descriptor rather than the path, so the answer concerns the very file
    // that is read below even if the path is replaced meanwhile. A folder can be opened read-only
    // and is turned away here.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        why = "it is no regular file";
        ::close(descriptor);
        return false;
    }
    // One byte more than the limit, so that a file too large shows itself by filling the buffer: a
    // file of exactly the limit leaves one byte over and is accepted. The size is thus judged by
    // what was read, and never more than limit + 1 bytes are held.
    raw.assign(largestSettingsFile + 1, '\0');
    std::size_t filled = 0;
    while (filled < raw.size()) {
        const ssize_t got = ::read(descriptor, raw.data() + filled, raw.size() - filled);
        // A signal that arrived before any byte was read is no failure; the same read is tried
        // again.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            why = std::strerror(errno);
            ::close(descriptor);
            return false;
        }
        if (got == 0) {
            break;
        }
        // A read may return less than was asked for, so the pieces are collected until the end of
        // the file or a full buffer.
        filled += static_cast<std::size_t>(got);
    }
    ::close(descriptor);
    // Cuts off the unused zero bytes, which would otherwise look like part of the file's text.
    raw.resize(filled);
    if (raw.size() > largestSettingsFile) {
        raw.clear();
        why = largerThanAllowed;
        return false;
    }
    return true;
}

namespace {

// Where the reader stops looking along a line for one of `chars`: at the first of them, or at a ';'
// after whitespace (an inline comment); the line's length when neither comes.
std::size_t stopOfLine(std::string_view line, const char* chars) {
    // False at the start, so a ';' in the first column is not counted as an inline comment here;
    // checkSettingsText deals with such lines itself. With "=:" as `chars`, "a;b=1" stops at 3,
    // the '=', while "a ;b=1" stops at 2, the ';'. The text must hold no NUL, because strchr would
    // find the terminator of `chars` for it; callers pass lines already cut there.
    bool wasSpace = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (std::strchr(chars, line[i]) != nullptr || (wasSpace && line[i] == ';')) {
            return i;
        }
        wasSpace = std::isspace(static_cast<unsigned char>(line[i])) != 0;
    }
    return line.size();
}

} // namespace

CheckedSettingsText checkSettingsText(std::string_view raw) {
    // Goes through the text once and copies the lines the parser may see, following the parser's
    // own idea of whether a setting came before. A refused line is left empty rather than removed,
    // so line numbers in the checked text still match those in the player's file.
    CheckedSettingsText checked;
    // A byte-order mark some editors put first is no part of the first line.
    if (raw.substr(0, 3) == "\xEF\xBB\xBF") {
        raw.remove_prefix(3);
    }
    checked.text.reserve(raw.size());
    int lineNumber = 0;
    bool afterKey = false; // the reader's "previous name": an indented line would continue its value
    for (std::size_t start = 0; start < raw.size();) {
        ++lineNumber;
        // A last line without a line break ends at the text's end. Its `start` then moves past the
        // size and ends the loop; a final line break likewise adds no extra empty line.
        const std::size_t end = std::min(raw.find('\n', start), raw.size());
        const std::string_view line = raw.substr(start, end - start);
        // A line break of "\r\n" ends in the reader's whitespace either way.
        const std::size_t measured = !line.empty() && line.back() == '\r' ? line.size() - 1 : line.size();
        // What follows a NUL on its line is dropped and `holdsNul` remembers it. The length test
        // still measures the line as it was, so a NUL cannot hide an overlong line.
        const std::string_view cut = line.substr(0, line.find('\0'));
        checked.holdsNul = checked.holdsNul || cut.size() != line.size();
        // For a blank line `first` is npos and `lead` is '\0'. The tests on `lead` below must
        // therefore come before any use of `first` as a position.
        const std::size_t first = cut.find_first_not_of(" \t\r\v\f");
        const char lead = first == std::string_view::npos ? '\0' : cut[first];
        std::string why;
        // A refused line, here or in the next branch, leaves `afterKey` as it was: the parser gets
        // an empty line in its place, which does not change the name it remembers.
        if (measured > longestSettingsLine) {
            // After "near = 0.1", the line "  far = 50" is refused: it would be read as more of
            // near's value, not as a setting of far. The same line directly under "[camera]"
            // passes, since no setting came before it, and blank or comment lines may be indented
            // anywhere.
            why = "is longer than " + std::to_string(longestSettingsLine) + " bytes";
        } else if (afterKey && first != 0 && lead != '\0' && lead != ';' && lead != '#') {
            // The reader would join it to the value above: a key's value would hold a line break,
            // and the line written back on its own would be a setting.
            why = "starts with a space after a setting, so it would continue that setting's value";
        } else {
            checked.text += cut;
            if (lead == '[') {
                // Only a whole section header starts afresh; a broken one leaves the name before it.
                const std::string_view name = cut.substr(first + 1);
                const std::size_t stop = stopOfLine(name, "]");
                // "[camera]" stops at the ']' and clears the flag. In "[camera ;x]" the inline
                // comment comes first, so the header is not whole and the flag stays.
                afterKey = afterKey && !(stop < name.size() && name[stop] == ']');
            } else if (lead != '\0' && lead != ';' && lead != '#') {
                const std::string_view rest = cut.substr(first);
                const std::size_t stop = stopOfLine(rest, "=:");
                // "far = 100" sets the flag. "far ; = 100" does not, as its separator lies inside
                // a comment, and a line with no separator changes nothing. Once set, the flag is
                // cleared only by a whole section header.
                afterKey = afterKey || (stop < rest.size() && rest[stop] != ';');
            }
        }
        // Lines count from 1, so 0 can mean that no bad line has been found. Only the first
        // problem is worded here; `refused` collects every one.
        if (!why.empty() && checked.firstBadLine == 0) {
            checked.firstBadLine = lineNumber;
            checked.firstProblem = "line " + std::to_string(lineNumber) + " " + why;
        }
        if (!why.empty()) {
            checked.refused.push_back({lineNumber, why, measured > longestSettingsLine});
        }
        // Added for a refused line too, which keeps the numbering; a last line without a line
        // break gets none, as in the file.
        if (end < raw.size()) {
            checked.text += '\n';
        }
        start = end + 1;
    }
    return checked;
}

std::string readableSettingsText(std::string_view raw, const std::string& path, std::ostream& report) {
    CheckedSettingsText checked = checkSettingsText(raw);
    // Each refused line gets its own message, numbered as in the player's file. `path` serves only
    // to name the file in it; nothing is opened here.
    for (const SettingsLineProblem& problem : checked.refused) {
        report << "ERROR: " << path << ": line " << problem.line << " " << problem.why
               << "; the whole line is ignored." << std::endl;
    }
    // Returning a member of a local would copy it; the move hands the text over instead.
    return std::move(checked.text);
}

INIReader openLocatedSettingsFile(const std::string& locatedPath, const std::string& path) {
    std::string raw;
    std::string failure;
    // `locatedPath` is the file that is read, `path` the name shown in messages. An empty
    // `locatedPath` skips the load, so `failure` stays empty and the report gives no reason.
    if (!locatedPath.empty() && loadSettingsFile(locatedPath, raw, failure)) {
        const std::string text = readableSettingsText(raw, path, std::cout);
        // A positive parse error names the first line the parser rejected; the good lines still count.
        return INIReader(text.data(), text.size());
    }
    reportSettingsNotLoaded(std::cout, path, failure);
    // A reader over no text answers each lookup with the fallback it is given, so callers need no
    // separate path for a file that could not be loaded.
    return INIReader("", 0);
}

void reportSettingsNotLoaded(std::ostream& report, const std::string& path, const std::string& why) {
    // Only the size is news to the player here: a folder or a device is as good as no file.
    const bool tooLarge = why == largerThanAllowed;
    report << "ERROR: Failed to load '" << path << "'" << (tooLarge ? ": " + why : std::string())
           << ". Using default values instead." << std::endl;
}

INIReader openSettingsFile(const std::string& path, std::string& problem) {
    const std::string located = locateAsset(path, problem);
    // A problem from locateAsset ends the attempt without a message here: the caller gets an empty
    // reader and must look at `problem` to learn why. A file that merely cannot be loaded goes on
    // to openLocatedSettingsFile, which prints its own message and leaves `problem` empty.
    if (!problem.empty()) {
        return INIReader("", 0);
    }
    return openLocatedSettingsFile(located, path);
}

WindowSettings readWindowSettings(const INIReader& reader, std::ostream& report, const std::string& path) {
    // X cannot make a window past 32767 pixels (the library crashes trying) and drivers refuse
    // framebuffers past their limit: a side beyond the bound is replaced, not attempted. A size of
    // 0 or less is left to window creation, which reports it and stops.
    GameSettings settings;
    // The table's reader works on the whole GameSettings, so each of these functions makes a fresh
    // one, names the file whose settings it wants and returns that part alone.
    readSettingsFile(SettingsFile::Window, reader, path, report, settings);
    return settings.window;
}

CameraSettings readCameraSettings(const INIReader& reader, const std::string& path, std::ostream& report) {
    const CameraSettings defaults;
    GameSettings all;
    // Once the table's reader is done, the rest of this function checks what one value alone
    // cannot show: how near and far fit together. Far is settled first, because near is then
    // judged against the far plane that will really be used.
    readSettingsFile(SettingsFile::Camera, reader, path, report, all);
    CameraSettings& settings = all.camera;
    // The projection holds 2 * far * near: two huge planes overflow it.
    const std::string far = reader.Get("camera", "far", "");
    char* farEnd = nullptr;
    std::strtod(far.c_str(), &farEnd);
    // The number strtod returns is not needed, only whether the text begins with one. A missing
    // far must not be blamed: if near alone was set past the default far, the message should name
    // near, which the second test does.
    const bool farWritten = farEnd != far.c_str();
    // Written as a negated "good" condition so that a NaN, for which each comparison is false,
    // would be refused as well. Near 1e10 with far 1e30 fails the second half: 2e40 is beyond the
    // largest float, about 3.4e38.
    if (farWritten && !(settings.farPlane > settings.nearPlane &&
                        std::isfinite(2.0f * settings.farPlane * settings.nearPlane))) {
        std::ostringstream beyondNear;
        beyondNear << "is not beyond near (" << settings.nearPlane << ") with a finite projection";
        reportUnusableSetting(report, path, "far", far, beyondNear.str(), realText(defaults.farPlane));
        settings.farPlane = defaults.farPlane;
    }
    // Reached both when far was never written and when it was just put back, so one file can bring
    // two messages. With far = 5 and a near beyond even the default far, far is reset first and
    // then near, which leaves the two defaults together.
    if (settings.farPlane <= settings.nearPlane) {
        // The far plane is the default by now, and the near plane lies beyond it.
        std::ostringstream beforeFar;
        beforeFar << "is not closer than far (" << settings.farPlane << ")";
        reportUnusableSetting(report, path, "near", reader.Get("camera", "near", ""), beforeFar.str(),
                              realText(defaults.nearPlane));
        settings.nearPlane = defaults.nearPlane;
    }
    return settings;
}

RendererSettings readRendererSettings(const INIReader& reader, const std::string& path,
                                      std::ostream& report) {
    GameSettings settings;
    readSettingsFile(SettingsFile::Renderer, reader, path, report, settings);
    return settings.renderer;
}

AudioSettings readAudioSettings(const INIReader& reader, const std::string& path, std::ostream& report) {
    GameSettings settings;
    readSettingsFile(SettingsFile::Audio, reader, path, report, settings);
    return settings.audio;
}

std::string alignedColumns(const std::vector<HelpRow>& rows, const std::string& indent) {
    std::size_t widest = 0;
    for (const HelpRow& row : rows) {
        widest = std::max(widest, row.left.size());
    }
    std::string text;
    for (const HelpRow& row : rows) {
        // The padding cannot wrap below zero, as `widest` is at least the length of each row's
        // left side. With a widest of 10, a left side of 6 characters gets 6 spaces, so every
        // right side starts two columns after the longest left side.
        text += indent + row.left + std::string(widest + 2 - row.left.size(), ' ') + row.right + "\n";
    }
    return text;
}

std::string helpText(const std::string& programName) {
    // Takes what follows the last slash of either kind: "/usr/bin/pellix" is shown as "pellix". A
    // name that ends in a slash leaves nothing, and the usage line then falls back to the fixed
    // name.
    const std::size_t slash = programName.find_last_of("/\\");
    const std::string shownName =
        printableText(slash == std::string::npos ? programName : programName.substr(slash + 1), 60);

    // The option rows are written by hand and must be kept in step with parseCommandLine, while
    // the settings part at the end comes from settingsHelp. Paths of default files are taken from
    // the constants above, so changing one changes the help with it.
    std::ostringstream out;
    out << "Usage: " << (shownName.empty() ? std::string("pellix") : shownName) << " [options]\n"
        << "\n"
        << "Options:\n"
        << alignedColumns(
               {
                   {"--run_headless", "write every playing frame to a PPM picture instead of showing it"},
                   {"--filename NAME", "base name of those pictures (default: screenshot)"},
                   {"--init_camera PATH",
                    std::string("camera settings file instead of ") + defaultCameraSettingsPath},
                   {"--init_renderer PATH",
                    std::string("renderer settings file instead of ") + defaultRendererSettingsPath},
                   {"--init_window PATH",
                    std::string("window settings file instead of ") + windowSettingsPath},
                   {"--input_script FILE", "replay the input events written in FILE"},
                   {"--record_input FILE", "write the player's input events to FILE, for replaying later"},
                   {"--demo FILE", std::string("start a run at once, play the demo FILE in it (") +
                                       attractDemoPath + " is the shipped escape), then end"},
                   {"--seed N", "play the cave generated from N, proven winnable first (0: the shipped cave)"},
                   {"--write_demo FILE", "write the proven escape of the chosen cave to FILE as a demo, then end"},
                   {"--stills FOLDER", "save pictures of a run's start, each key and the escape in FOLDER"},
                   {"--fixed_dt SECONDS",
                    "advance the game clock by SECONDS every frame (at least 0.000001)"},
                   {"--benchmark", "print frame-time figures when the game ends"},
                   {"--record_video FILE",
                    "record every frame shown to FILE (.mp4, .webm or .gif) with ffmpeg"},
                   {"--records FILE", "keep the best escapes in FILE instead of the data folder's"},
                   {"--mute", "no sound, whatever the audio settings say"},
                   {"--log_sound", "write a line for every sound cue, timed by the mix's clock"},
                   {"--help", "print this text and exit"},
                   {"--version", "print the game's version and exit"},
               },
               "  ")
        << "An option's value is the argument after it. Unknown arguments are ignored.\n"
        << "\n"
        << "Settings files, shipped with the game's data (found from the executable's folder upward,\n"
        << "or in share/tobolt-pellix when installed). Your own changes, made in Options, are kept in\n"
        << "$XDG_CONFIG_HOME/tobolt-pellix/ (~/.config/tobolt-pellix/) and read over them key by key.\n"
        << "A missing file or key keeps the default shown here.\n"
        << settingsHelp();
    return out.str();
}
