// Over 500 lines on purpose: the table is every setting the game has, one row each, read as one list.
#include "app/settings_table.h"

#include "world/printable_text.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <ostream>
#include <sstream>
#include <type_traits>
#include <vector>

namespace {

// A row hands its numeric field around as one double, whatever the field's type, and this is the
// reading half of that; assignNumber is the writing half. A double holds every 32-bit int and
// every float exactly, so a value that goes out and comes back unchanged is the same value. It is
// constexpr so that a table such as qualityValues can be built from the enumerators themselves.
template <class T> constexpr double numberOf(T value) {
    if constexpr (std::is_enum_v<T>) {
        return static_cast<double>(static_cast<int>(value));
    } else {
        return static_cast<double>(value);
    }
}

// Does no checking of its own: a cast to an int or float field drops what does not fit the type,
// and a value outside the type's range is undefined behaviour. The caller has to test first, as
// readRow does for whole and real numbers before it calls a row's set.
template <class T> void assignNumber(T& field, double value) {
    if constexpr (std::is_enum_v<T>) {
        field = static_cast<T>(static_cast<int>(value));
    } else if constexpr (std::is_same_v<T, bool>) {
        field = value != 0.0;
    } else {
        field = static_cast<T>(value);
    }
}

// The accessors of a row, from the field's place in GameSettings.
#define FIELD(place)                                                                                         \
    [](const GameSettings& s) { return numberOf(s.place); },                                                 \
        [](GameSettings& s, double v) { assignNumber(s.place, v); }, nullptr
// The mirror image of FIELD: a row of words has no get and no set, only a pointer to its string.
// Code that calls row.get must therefore know the row's type or test for null first, as
// settingText does.
#define WORDS(place) nullptr, nullptr, [](GameSettings& s) { return &s.place; }
// The index is pasted in as a literal, so the lambdas capture nothing. It picks an entry of
// boundActions, whose member pointer leads to the key's place in the record.
#define KEY(index)                                                                                           \
    [](const GameSettings& s) { return static_cast<double>(s.keys.*boundActions[index].member); },           \
        [](GameSettings& s, double v) { s.keys.*boundActions[index].member = static_cast<int>(v); }, nullptr

// The count comes from the names alone, so the values must be a list of at least the same length
// in the same order: choiceIndex and readRow use one index for both.
#define NAMES(list, values) list, values, std::size(list), nullptr
// Adds a third list in the same order, with longer words for each choice, such as "quits the game"
// beside "quit".
#define SHOWN_NAMES(list, values, shown) list, values, std::size(list), shown
// With a count of 0 the loops over choices do nothing, so the null lists are not touched.
#define NO_NAMES nullptr, nullptr, 0, nullptr

// Ranges and the words their error lines use.
constexpr SettingRange windowSide{-DBL_MAX, maxWindowSide};
// The upper bound is the largest finite float, so an infinite number is refused along with the
// negative ones, while 0 itself passes.
constexpr SettingRange zeroOrMore{0.0, FLT_MAX};
// The bounds come from named constants, but the row's error and help texts spell them out as
// numbers. Whoever changes the constants has to change those texts too; the same holds for the
// render scale and the brightness.
constexpr SettingRange textScales{minTextScale, maxTextScale};
// The two flags open the low and the high end: here 0.001 itself is allowed and 180 is not. A
// written 0.001 passes although it is tested as a float, because the nearest float is slightly
// larger, about 0.00100000005.
constexpr SettingRange fieldsOfView{0.001, 180.0, false, true};
// The open low end refuses 0 itself, which zeroOrMore accepts.
constexpr SettingRange aboveZero{0.0, FLT_MAX, true};
constexpr SettingRange sensitivities{-maxSensitivity, maxSensitivity};
constexpr SettingRange renderScales{minRenderScale, maxRenderScale};
// 0 has to stay inside the range, because it is the setting for a fixed render scale and not a
// rate.
constexpr SettingRange frameRates{0.0, 1000.0};
constexpr SettingRange brightnesses{minBrightness, maxBrightness};
constexpr SettingRange volumes{0.0, 1.0};
// readSettingsFile leaves the gamepad section out of its row loop, so readRow does not test
// against this range or the dead zone's; readGamepadSettings makes the checks for that section.
constexpr SettingRange lookSpeeds{1.0, 1000.0};
constexpr SettingRange deadZones{0.0, 0.9};

// The first name matters beyond its order: settingText falls back to it when the record holds a
// value that is in no list.
const char* const qualityNames[] = {"auto", "full", "fast"};
// Built with numberOf, the same conversion row.get uses, so the exact comparison in choiceIndex
// finds the enumerator.
constexpr double qualityValues[] = {numberOf(Quality::Auto), numberOf(Quality::Full),
                                    numberOf(Quality::Fast)};
const char* const shakeNames[] = {"full", "half", "off"};
const double shakeValues[] = {1.0, 0.5, 0.0};
const char* const minimapSizeNames[] = {"small", "large"};
const double minimapSizeValues[] = {0.0, 1.0};
const char* const escapeNames[] = {"quit", "pause"};
const double escapeValues[] = {0.0, 1.0};
const char* const escapeShown[] = {"quits the game", "pauses"};

// Steps of the Options screen.
constexpr int targetFpsChoiceList[] = {0, 20, 24, 30, 45, 60};
// These are only the stops of the Options screen. The max_fps row has no range, so a settings file
// may hold a number between them, such as 75.
constexpr int frameCapChoiceList[] = {0, 30, 60, 90, 120, 144, 240};
// Even steps within bounds, shown and kept in one format.
constexpr OptionSteps evenSteps(double step, double low, double high, const char* format) {
    // One format serves both for showing and for keeping, so it needs enough decimals for the
    // step: with "%.1f" a step of 0.05 would be lost on the way to text.
    return {step, low, high, false, nullptr, 0, format, 1.0, nullptr, "", format};
}
// Through a list of whole numbers, 0 shown as "off".
template <std::size_t count> constexpr OptionSteps listSteps(const int (&choices)[count], const char* unit) {
    // The array's length is deduced from the argument, so it cannot disagree with the list. Step
    // and bounds are 0 because the stops come from the list.
    return {0.0, 0.0, 0.0, false, choices, count, "%.0f", 1.0, "off", unit, "%.0f"};
}

// Two decimals match the step: the float nearest 0.85 is kept as "0.85", without the digits of its
// rounding error.
constexpr OptionSteps renderScaleSteps = evenSteps(0.05, minRenderScale, maxRenderScale, "%.2f");
constexpr OptionSteps targetFpsSteps = listSteps(targetFpsChoiceList, "");
constexpr OptionSteps frameCapSteps = listSteps(frameCapChoiceList, " fps");
constexpr OptionSteps brightnessSteps = evenSteps(0.1, minBrightness, maxBrightness, "%.1f");
// Sensitivity spans a wide range: steps of a quarter up or down.
constexpr OptionSteps sensitivitySteps{0.25, 0.005, 2.0, true, nullptr, 0, "%.3f", 1.0, nullptr, "", "%.3f"};
// Narrower than fieldsOfView on purpose of use: a file may ask for 20 or 150 degrees and be
// accepted, while the steps run from 40 to 110. Kept text has no decimals, so 72.4 becomes "72".
constexpr OptionSteps fovSteps = evenSteps(5.0, 40.0, 110.0, "%.0f");
// Shown in per cent, kept as a gain.
constexpr OptionSteps volumeSteps{0.1, 0.0, 1.0, false, nullptr, 0, "%.0f%%", 100.0, nullptr, "", "%.1f"};
constexpr OptionSteps textScaleSteps = evenSteps(0.25, minTextScale, maxTextScale, "%.2f");

// Camera rows such as yaw have no range and an empty rule, so readRow needs these words to
// complete their error line.
constexpr const char* notFinite = "is not a finite single-precision number";

// An empty label keeps the row off the Options screen, though it is still read from its file and
// listed by settingsHelp. The closing -1 says that the row names its own key and is no entry of
// boundActions.
#define HIDDEN "", OptionKind::Hidden, Takes::NextStart, nullptr, -1
#define SHOWN(label, kind, takes, steps) label, kind, takes, steps, -1

// The Options screen shows the rows that have a label in this order. --help shows every row, file by
// file and section by section.
const SettingRow rows[] = {
    {SettingsFile::Renderer, "renderer", "quality", SettingType::Choice, FIELD(renderer.quality), nullptr,
     "is not auto, full or fast", NAMES(qualityNames, qualityValues),
     "full, fast, or auto (fast on a software renderer)",
     SHOWN("Picture quality", OptionKind::Cycle, Takes::NextStart, nullptr)},
    {SettingsFile::Renderer, "renderer", "render_scale", SettingType::Real, FIELD(renderer.renderScale),
     &renderScales, "is not a share of the window from 0.25 to 1", NO_NAMES,
     "fast: the scene at this share of the window, 0.25 to 1",
     SHOWN("Render scale (fast)", OptionKind::Steps, Takes::AtOnce, &renderScaleSteps)},
    {SettingsFile::Renderer, "renderer", "target_fps", SettingType::Whole, FIELD(renderer.targetFps),
     &frameRates, "is not a frame rate from 0 to 1000", NO_NAMES,
     "fast: frames per second to hold by lowering the scale (0: fixed scale)",
     SHOWN("Target frame rate (fast)", OptionKind::Steps, Takes::AtOnce, &targetFpsSteps)},
    {SettingsFile::Renderer, "renderer", "brightness", SettingType::Real, FIELD(renderer.brightness),
     &brightnesses, "is not a factor from 0.5 to 2", NO_NAMES,
     "a factor on the picture's exposure, 0.5 to 2 (1: as designed)",
     SHOWN("Brightness", OptionKind::Steps, Takes::AtOnce, &brightnessSteps)},
    {SettingsFile::Window, "window", "fullscreen", SettingType::Flag, FIELD(window.fullscreen), nullptr, "",
     NO_NAMES, "full screen on the primary monitor (Alt+Enter switches)",
     SHOWN("Full screen", OptionKind::WindowMode, Takes::AtOnce, nullptr)},
    {SettingsFile::Window, "window", "width", SettingType::Whole, FIELD(window.width), &windowSide,
     "is larger than 16384 pixels, the largest window side the game asks for", NO_NAMES,
     "window width in pixels (shrunk to fit the screen)",
     SHOWN("Window size", OptionKind::WindowSize, Takes::AtOnce, nullptr)},
    {SettingsFile::Window, "window", "height", SettingType::Whole, FIELD(window.height), &windowSide,
     "is larger than 16384 pixels, the largest window side the game asks for", NO_NAMES,
     "window height in pixels", HIDDEN},
    {SettingsFile::Window, "window", "refresh_rate", SettingType::Whole, FIELD(window.refreshRate), nullptr,
     "", NO_NAMES, "refresh rate in Hz (full screen)", HIDDEN},
    {SettingsFile::Window, "window", "title", SettingType::Words, WORDS(window.title), nullptr, "", NO_NAMES,
     "window title", HIDDEN},
    {SettingsFile::Window, "level", "cave", SettingType::Words, WORDS(window.cave), nullptr, "", NO_NAMES,
     "the title's cave: classic, new, daily or a seed", HIDDEN},
    {SettingsFile::Window, "window", "vsync", SettingType::Flag, FIELD(window.vsync), nullptr, "", NO_NAMES,
     "wait for the screen's refresh before showing a frame",
     SHOWN("Vsync", OptionKind::Toggle, Takes::AtOnce, nullptr)},
    {SettingsFile::Window, "window", "max_fps", SettingType::Whole, FIELD(window.maxFps), nullptr, "",
     NO_NAMES, "frames per second at most (0: no cap)",
     SHOWN("Frame cap", OptionKind::Steps, Takes::AtOnce, &frameCapSteps)},
    {SettingsFile::Window, "window", "raw_mouse", SettingType::Flag, FIELD(window.rawMouse), nullptr, "",
     NO_NAMES, "unaccelerated mouse look where the system has it", HIDDEN},
    {SettingsFile::Window, "window", "attract_idle_seconds", SettingType::Real,
     FIELD(window.attractIdleSeconds), &zeroOrMore, "is not a number of seconds of 0 or more", NO_NAMES,
     "seconds idle on the title before the demo plays (0: never)", HIDDEN},
    {SettingsFile::Camera, "camera", "sensitivity", SettingType::Real, FIELD(camera.sensitivity),
     &sensitivities, "is not between -90 and 90 degrees per pixel", NO_NAMES, "mouse look, degrees per pixel",
     SHOWN("Mouse sensitivity", OptionKind::Steps, Takes::AtOnce, &sensitivitySteps)},
    {SettingsFile::Camera, "camera", "invert_y", SettingType::Flag, FIELD(camera.invertY), nullptr, "",
     NO_NAMES, "moving the mouse up looks down",
     SHOWN("Invert mouse Y", OptionKind::Toggle, Takes::AtOnce, nullptr)},
    {SettingsFile::Camera, "camera", "fov", SettingType::Real, FIELD(camera.fov), &fieldsOfView,
     "is not a field of view of at least 0.001 and below 180 degrees", NO_NAMES,
     "vertical field of view in degrees",
     SHOWN("Field of view", OptionKind::Steps, Takes::AtOnce, &fovSteps)},
    {SettingsFile::Camera, "camera", "near", SettingType::Real, FIELD(camera.nearPlane), &aboveZero,
     "is not a distance above 0", NO_NAMES, "near clipping plane in metres", HIDDEN},
    {SettingsFile::Camera, "camera", "far", SettingType::Real, FIELD(camera.farPlane), nullptr, "", NO_NAMES,
     "far clipping plane in metres (beyond near)", HIDDEN},
    {SettingsFile::Camera, "camera", "yaw", SettingType::Real, FIELD(camera.yaw), nullptr, "", NO_NAMES,
     "initial yaw in degrees", HIDDEN},
    {SettingsFile::Camera, "camera", "pitch", SettingType::Real, FIELD(camera.pitch), nullptr, "", NO_NAMES,
     "initial pitch in degrees", HIDDEN},
#define KEY_ROW(index)                                                                                       \
    {                                                                                                        \
        SettingsFile::Controls, "controls", nullptr, SettingType::Key, KEY(index), nullptr, "", NO_NAMES,    \
            nullptr, "", OptionKind::Key, Takes::AtOnce, nullptr, index                                      \
    }
    KEY_ROW(0),
    KEY_ROW(1),
    KEY_ROW(2),
    KEY_ROW(3),
    KEY_ROW(4),
    KEY_ROW(5),
    KEY_ROW(6),
    KEY_ROW(7),
    KEY_ROW(8),
    KEY_ROW(9),
    KEY_ROW(10),
#undef KEY_ROW
    {SettingsFile::Audio, "audio", "master_volume", SettingType::Real, FIELD(audio.masterVolume), &volumes,
     "is not a volume from 0 to 1", NO_NAMES, "gain of every sound, 0 to 1",
     SHOWN("Master volume", OptionKind::Steps, Takes::AtOnce, &volumeSteps)},
    {SettingsFile::Audio, "audio", "effects_volume", SettingType::Real, FIELD(audio.effectsVolume), &volumes,
     "is not a volume from 0 to 1", NO_NAMES, "steps, keys, door, tremors, screens (times master)",
     SHOWN("Effects volume", OptionKind::Steps, Takes::AtOnce, &volumeSteps)},
    {SettingsFile::Audio, "audio", "ambience_volume", SettingType::Real, FIELD(audio.ambienceVolume),
     &volumes, "is not a volume from 0 to 1", NO_NAMES, "torches, lantern, the title's cave (times master)",
     SHOWN("Ambience volume", OptionKind::Steps, Takes::AtOnce, &volumeSteps)},
    {SettingsFile::Audio, "audio", "mute", SettingType::Flag, FIELD(audio.mute), nullptr, "", NO_NAMES,
     "silent, with the sound device kept open", SHOWN("Mute", OptionKind::Toggle, Takes::AtOnce, nullptr)},
    {SettingsFile::Audio, "audio", "enabled", SettingType::Flag, FIELD(audio.enabled), nullptr, "", NO_NAMES,
     "sound on (off: the game is silent and opens no sound device)", HIDDEN},
    {SettingsFile::Camera, "camera", "shake", SettingType::Choice, FIELD(camera.shake), nullptr,
     "is not full, half or off", NAMES(shakeNames, shakeValues),
     "the tremor's shake and the lantern's sway: full, half or off",
     SHOWN("Camera shake", OptionKind::Cycle, Takes::AtOnce, nullptr)},
    {SettingsFile::Window, "ui", "text_scale", SettingType::Real, FIELD(window.textScale), &textScales,
     "is not a text size from 0.75 to 2", NO_NAMES,
     "size of every text, 0.75 to 2 (small windows keep a readable floor)",
     SHOWN("Text size", OptionKind::Steps, Takes::AtOnce, &textScaleSteps)},
    {SettingsFile::Window, "ui", "captions", SettingType::Flag, FIELD(window.captions), nullptr, "", NO_NAMES,
     "write the tremor, door and key sounds on screen",
     SHOWN("Captions", OptionKind::Toggle, Takes::AtOnce, nullptr)},
    {SettingsFile::Window, "ui", "crosshair", SettingType::Flag, FIELD(window.crosshair), nullptr, "",
     NO_NAMES, "a small dot at the screen's centre while playing",
     SHOWN("Crosshair", OptionKind::Toggle, Takes::AtOnce, nullptr)},
    {SettingsFile::Window, "cues", "key_glint", SettingType::Flag, FIELD(window.cues.keyGlint), nullptr, "",
     NO_NAMES, "a key not yet taken sparkles and casts a faint warm light",
     SHOWN("Key glint", OptionKind::Toggle, Takes::AtOnce, nullptr)},
    {SettingsFile::Window, "cues", "key_chime", SettingType::Flag, FIELD(window.cues.keyChime), nullptr, "",
     NO_NAMES, "a key not yet taken chimes softly, louder nearer",
     SHOWN("Key chime", OptionKind::Toggle, Takes::AtOnce, nullptr)},
    {SettingsFile::Window, "cues", "map_marks", SettingType::Flag, FIELD(window.cues.mapMarks), nullptr, "",
     NO_NAMES, "the map lights the floor walked and marks the door and keys once seen",
     SHOWN("Map marks", OptionKind::Toggle, Takes::AtOnce, nullptr)},
    {SettingsFile::Window, "cues", "locked_door_prompt", SettingType::Flag,
     FIELD(window.cues.lockedDoorPrompt), nullptr, "", NO_NAMES,
     "at the door with keys missing, say how many before E is pressed",
     SHOWN("Locked door prompt", OptionKind::Toggle, Takes::AtOnce, nullptr)},
    {SettingsFile::Window, "cues", "minimap_size", SettingType::Choice, FIELD(window.cues.minimapSize),
     nullptr, "is not small or large", NAMES(minimapSizeNames, minimapSizeValues),
     "the corner map's size: small, or large (almost a third of the window's height)",
     SHOWN("Minimap size", OptionKind::Cycle, Takes::AtOnce, nullptr)},
    {SettingsFile::Controls, "controls", "escape", SettingType::Choice, FIELD(escapePauses), nullptr,
     "is not quit or pause", SHOWN_NAMES(escapeNames, escapeValues, escapeShown),
     "Escape in a run: quit the game or pause",
     SHOWN("Escape in a run", OptionKind::Cycle, Takes::AtOnce, nullptr)},
    {SettingsFile::Controls, "gamepad", "jump", SettingType::PadButton, FIELD(gamepad.jump), nullptr, "",
     NO_NAMES, "the pad's button that jumps", HIDDEN},
    {SettingsFile::Controls, "gamepad", "interact", SettingType::PadButton, FIELD(gamepad.interact), nullptr,
     "", NO_NAMES, "picks up a key, opens the door", HIDDEN},
    {SettingsFile::Controls, "gamepad", "pause", SettingType::PadButton, FIELD(gamepad.pause), nullptr, "",
     NO_NAMES, "pauses and resumes a run", HIDDEN},
    {SettingsFile::Controls, "gamepad", "map", SettingType::PadButton, FIELD(gamepad.map), nullptr, "",
     NO_NAMES, "minimap on/off", HIDDEN},
    {SettingsFile::Controls, "gamepad", "full_map", SettingType::PadButton, FIELD(gamepad.fullMap), nullptr,
     "", NO_NAMES, "the whole map (held)", HIDDEN},
    {SettingsFile::Controls, "gamepad", "look_speed", SettingType::Real, FIELD(gamepad.lookSpeed),
     &lookSpeeds, "is no number from 1 to 1000", NO_NAMES,
     "degrees per second of the look stick at full tilt", HIDDEN},
    {SettingsFile::Controls, "gamepad", "dead_zone", SettingType::Real, FIELD(gamepad.deadZone), &deadZones,
     "is no number from 0 to 0.9", NO_NAMES, "stick tilt, 0 to 0.9, that counts as none", HIDDEN},
    {SettingsFile::Controls, "gamepad", "invert_y", SettingType::Flag, FIELD(gamepad.invertY), nullptr, "",
     NO_NAMES, "pushing the look stick up looks down", HIDDEN},
    {SettingsFile::Controls, "gamepad", "mappings", SettingType::Words, WORDS(gamepad.mappings), nullptr, "",
     NO_NAMES, "a file of SDL-style pad mappings (empty: gamecontrollerdb.txt in the config folder)", HIDDEN},
    {SettingsFile::Renderer, "renderer", "wireframe", SettingType::Flag, FIELD(renderer.wireframe), nullptr,
     "", NO_NAMES, "draw the cave in lines (F1 toggles)", HIDDEN},
    {SettingsFile::Renderer, "renderer", "backface_culling", SettingType::Flag,
     FIELD(renderer.backfaceCulling), nullptr, "", NO_NAMES, "skip faces turned away (F2 toggles)", HIDDEN},
    {SettingsFile::Renderer, "renderer", "normals", SettingType::Flag, FIELD(renderer.drawNormals), nullptr,
     "", NO_NAMES, "show surface normals (L toggles)", HIDDEN},
    {SettingsFile::Renderer, "renderer", "texcoords", SettingType::Flag, FIELD(renderer.drawTexcoords),
     nullptr, "", NO_NAMES, "show texture coordinates (T toggles)", HIDDEN},
    {SettingsFile::Renderer, "renderer", "depthtest", SettingType::Flag, FIELD(renderer.depthTest), nullptr,
     "", NO_NAMES, "depth testing of the cave", HIDDEN},
    {SettingsFile::Renderer, "renderer", "normal_mapping", SettingType::Flag, FIELD(renderer.normalMapping),
     nullptr, "", NO_NAMES, "normal maps (N toggles)", HIDDEN},
};

#undef FIELD
#undef WORDS
#undef KEY
#undef NAMES
#undef NO_NAMES
#undef SHOWN_NAMES
#undef HIDDEN
#undef SHOWN

// Ignores case, so "Half" in a file matches "half". A null name matches nothing, not even another
// null, which lets findSettingRow be asked with null.
bool sameName(const char* a, const char* b) {
    return a != nullptr && b != nullptr && strcasecmp(a, b) == 0;
}

// The shortest text that reads back as the same float: "0.1", not "0.100000001".
std::string shortNumber(double value) {
    // Narrowed first, because the text has to match the float the record keeps and not the double
    // it travelled in.
    const auto single = static_cast<float>(value);
    char text[64];
    // Nine significant digits are enough for any finite float to read back unchanged, so the last
    // round needs no further check. For 1234567, six digits give 1.23457e+06, which reads back as
    // 1234570; seven give 1234567 and the loop stops.
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(single));
        if (std::strtof(text, nullptr) == single) {
            break;
        }
    }
    return text;
}

// The choice whose value the record holds, or -1.
int choiceIndex(const SettingRow& row, double value) {
    for (std::size_t i = 0; i < row.count; ++i) {
        // Exact comparison is meant: the values a file can set come from this same list. Should
        // two choices share a value, the earlier name wins.
        if (row.values[i] == value) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// A NaN fails every comparison and so lies outside every range, even a fully closed one. The
// caller deals with rows that have no range.
bool withinRange(const SettingRange& range, double value) {
    const bool aboveLow = range.lowOpen ? value > range.low : value >= range.low;
    const bool belowHigh = range.highOpen ? value < range.high : value <= range.high;
    return aboveLow && belowHigh;
}

void reportUnusable(std::ostream& report, const std::string& path, const SettingRow& row,
                    const std::string& written, const std::string& why, const std::string& fallback) {
    // settingKey and not row.key, which is null in the rows for keyboard actions.
    reportUnusableSetting(report, path, settingKey(row), written, why, fallback);
}

// One row from the reader, as the INI reader converts its kind of value.
void readRow(const SettingRow& row, const INIReader& reader, const std::string& path, std::ostream& report,
             GameSettings& settings) {
    // Whatever is missing or refused below leaves the field as it was, and the error lines print
    // that same value as the default. The record must therefore hold the defaults when it comes
    // in.
    const char* key = settingKey(row);
    switch (row.type) {
    case SettingType::Flag:
        // The present value goes in as the reader's fallback, so a missing key, or a word the
        // reader does not know as true or false, changes nothing and is not reported.
        row.set(settings, reader.GetBoolean(row.section, key, row.get(settings) != 0.0) ? 1.0 : 0.0);
        return;
    // The text is taken as it stands; a missing key gives the old string back.
    case SettingType::Words:
        *row.words(settings) = reader.Get(row.section, key, *row.words(settings));
        return;
    case SettingType::Whole: {
        // LONG_MIN stands for "no number here", since the reader returns its fallback both for a
        // missing key and for text that does not start with a number. Text after a number is
        // ignored: "60 Hz" gives 60.
        const long value = reader.GetInteger(row.section, key, LONG_MIN);
        if (value == LONG_MIN || value < INT_MIN || value > INT_MAX) {
            return; // no number, or one the record cannot hold
        }
        // A width of 20000 fits an int but not windowSide, so it is reported and the field stays
        // as it was. Numbers no int can hold have already left without a message above.
        if (row.range != nullptr && !withinRange(*row.range, static_cast<double>(value))) {
            // The text is fetched again so that the message shows what the player wrote and not
            // the converted number.
            reportUnusable(report, path, row, reader.Get(row.section, key, ""), row.rule,
                           settingDefaultText(row, settings));
            return;
        }
        row.set(settings, static_cast<double>(value));
        return;
    }
    case SettingType::Real: {
        // The text is fetched and converted here because three cases have to be told apart: no
        // number at all, a number no float holds, and a usable one. The error line needs the text
        // as well.
        const std::string written = reader.Get(row.section, key, "");
        char* end = nullptr;
        const double value = std::strtod(written.c_str(), &end);
        // Nothing was converted: the key is missing, empty or holds a word. The field keeps its
        // value without a message.
        if (end == written.c_str()) {
            return;
        }
        // Must come before the cast to float, which is undefined for a double beyond the float's
        // range. 1e39 is a finite double but larger than FLT_MAX, about 3.4e38; 1e999 has already
        // become infinite in strtod.
        const bool single = std::isfinite(value) && std::fabs(value) <= FLT_MAX;
        // The range holds for the float the record keeps: 2e-99 is 0 there.
        const double kept = single ? static_cast<double>(static_cast<float>(value)) : value;
        // Chooses the words of the refusal. A camera number no float holds gets notFinite even
        // where the row has a range, so "fov = nan" and "fov = 200" are reported differently;
        // other rows with a range use their own rule for both. A range sees one row only, so how
        // far compares with near is not judged here.
        if (row.range == nullptr || (!single && row.file == SettingsFile::Camera)) {
            // The camera's numbers feed the projection: anything but a finite float blanks the game.
            if (!single) {
                reportUnusable(report, path, row, written, notFinite, settingDefaultText(row, settings));
                return;
            }
        } else if (!single || !withinRange(*row.range, kept)) {
            reportUnusable(report, path, row, written, row.rule, settingDefaultText(row, settings));
            return;
        }
        // Stores the very number that was tested, so the field cannot end up outside the range
        // through rounding.
        row.set(settings, kept);
        return;
    }
    case SettingType::Choice: {
        const std::string written = reader.Get(row.section, key, "");
        // A missing key and an empty value look alike here, and both keep the field without a
        // message.
        if (written.empty()) {
            return;
        }
        // "HALF" for the shake matches the second name and sets 0.5. A word that matches none,
        // such as "medium", falls through to the report below.
        for (std::size_t i = 0; i < row.count; ++i) {
            if (sameName(row.names[i], written.c_str())) {
                row.set(settings, row.values[i]);
                return;
            }
        }
        reportUnusable(report, path, row, written, row.rule, settingDefaultText(row, settings));
        return;
    }
    // Key rows do arrive here, because readSettingsFile passes on every row of the controls
    // section; they have to pass silently.
    case SettingType::Key:
    case SettingType::PadButton:
        return; // read a section at a time: two actions may not share one
    }
}

} // namespace

// With settingRowsEnd this gives the half-open range of the table. The rows are static, so
// pointers to them stay valid for the whole run and two of them can be compared to see which comes
// first.
const SettingRow* settingRowsBegin() {
    return std::begin(rows);
}

const SettingRow* settingRowsEnd() {
    return std::end(rows);
}

// Rows for keyboard actions carry an index into boundActions instead of a key, and the table has
// them for indices 0 to 10. An action added to boundActions is not covered until it gets a KEY_ROW
// of its own.
const char* settingKey(const SettingRow& row) {
    return row.action >= 0 ? boundActions[row.action].settingsKey : row.key;
}

// The section is needed as well as the key: invert_y exists in both [camera] and [gamepad]. The
// file is not asked for, since no section name in the table belongs to two files. Gives null when
// nothing matches.
const SettingRow* findSettingRow(const char* section, const char* key) {
    for (const SettingRow& row : rows) {
        if (sameName(row.section, section) && sameName(settingKey(row), key)) {
            return &row;
        }
    }
    return nullptr;
}

const char* settingsFilePath(SettingsFile file) {
    switch (file) {
    case SettingsFile::Window:
        return windowSettingsPath;
    case SettingsFile::Camera:
        return defaultCameraSettingsPath;
    case SettingsFile::Renderer:
        return defaultRendererSettingsPath;
    case SettingsFile::Audio:
        return audioSettingsPath;
    // Count is not a file and shares this answer only so that the switch names each enumerator.
    // With no default label, a compiler can warn when a new file is added and forgotten here.
    case SettingsFile::Controls:
    case SettingsFile::Count:
        break;
    }
    return controlsSettingsPath;
}

// Real numbers go round the rounding of settingText: with a field of view of 72.4 this gives
// "72.4", where the kept format gives "72". Error lines and the help thus show the value actually
// in use.
std::string settingDefaultText(const SettingRow& row, const GameSettings& settings) {
    return row.type == SettingType::Real ? shortNumber(row.get(settings)) : settingText(row, settings);
}

std::string settingText(const SettingRow& row, const GameSettings& settings) {
    // Rows of words have no get; the 0 is a placeholder their case does not look at.
    const double value = row.get != nullptr ? row.get(settings) : 0.0;
    switch (row.type) {
    case SettingType::Flag:
        return value != 0.0 ? "true" : "false";
    case SettingType::Whole:
        // Converted to an integer first, because to_string on a double would write "60.000000".
        return std::to_string(static_cast<long long>(value));
    case SettingType::Real:
        if (row.steps != nullptr) {
            char text[64];
            // Rounds to the decimals of the Options steps, so a sensitivity of 0.12345 becomes
            // "0.123". A row without steps keeps the float's exact value through shortNumber.
            std::snprintf(text, sizeof text, row.steps->keptFormat, value);
            return text;
        }
        return shortNumber(value);
    case SettingType::Words:
        // row.words takes a record it may change, because readRow writes through the same pointer.
        // Here the string is only copied, so the constness removed by the cast is not abused.
        return *row.words(const_cast<GameSettings&>(settings));
    case SettingType::Choice: {
        const int at = choiceIndex(row, value);
        // A value in no list, such as a shake of 0.3, gives the first name, so the result is still
        // a word readRow accepts.
        return at >= 0 ? row.names[at] : row.names[0];
    }
    case SettingType::Key:
        return keyNameOf(static_cast<int>(value));
    case SettingType::PadButton: {
        const char* name = gamepadButtonName(static_cast<int>(value));
        // A std::string must not be built from a null pointer, so a button without a name becomes
        // empty text.
        return name != nullptr ? name : "";
    }
    }
    return "";
}

// Changes only the fields whose rows belong to this file, so the files can be read one after
// another into one record. The record should start out with the defaults, which serve as
// fallbacks.
void readSettingsFile(SettingsFile file, const INIReader& reader, const std::string& path,
                      std::ostream& report, GameSettings& settings) {
    for (const SettingRow& row : rows) {
        // readGamepadSettings reads its section whole, with its own checks.
        if (row.file == file && std::strcmp(row.section, "gamepad") != 0) {
            readRow(row, reader, path, report, settings);
        }
    }
    if (file == SettingsFile::Controls) {
        // Replaces all the bindings at once, unlike the row loop, which leaves a field alone when
        // its key is missing. The escape row was already read by the loop and is a field of its
        // own.
        settings.keys = readKeyBindings(reader, path, report);
        settings.gamepad = readGamepadSettings(reader, path, report);
    }
}

// Takes a bare key instead of a row, so it can be called where no row is at hand. `why` has to
// continue the sentence: "fov = 200" + "is not a field of view of at least 0.001 and below 180
// degrees" + "Using the default 60 instead."
void reportUnusableSetting(std::ostream& report, const std::string& path, const char* key,
                           const std::string& written, const std::string& why, const std::string& fallback) {
    // A key given twice holds both values, one a line: the first is the one read.
    report << "ERROR: " << path << ": " << key << " = "
           << printableText(written.substr(0, written.find('\n'))) << " " << why << ". Using the default "
           << fallback << " instead." << std::endl;
}

std::string settingsHelp() {
    // The defaults shown come from a freshly built record, so the help follows when a default
    // changes in its struct.
    const GameSettings defaults;
    std::string text;
    // Relies on the enumerators counting up from 0 with Count last.
    for (int index = 0; index < static_cast<int>(SettingsFile::Count); ++index) {
        const auto file = static_cast<SettingsFile>(index);
        // Each section of the file in the order its first row comes.
        std::vector<const char*> sections;
        for (const SettingRow& row : rows) {
            // A linear search keeps the order of first appearance, which a sorted set would lose.
            // The window file gives window, level, ui and cues; its rows are scattered, so the
            // whole table has to be walked.
            if (row.file == file && std::none_of(sections.begin(), sections.end(), [&](const char* section) {
                    return std::strcmp(section, row.section) == 0;
                })) {
                sections.push_back(row.section);
            }
        }
        for (std::size_t i = 0; i < sections.size(); ++i) {
            const char* section = sections[i];
            // The blank line and the path come only with a file's first section; later ones refer
            // back to it.
            text += i == 0 ? "\n  " + std::string(settingsFilePath(file)) + ", section [" + section + "]"
                           : "  same file, section [" + std::string(section) + "]";
            if (std::strcmp(section, "controls") == 0) {
                text += " (GLFW key names: W, SPACE, UP, F12, ...,\n"
                        "  or mouse buttons: MOUSE_LEFT, MOUSE_RIGHT, MOUSE_MIDDLE, MOUSE_4 to MOUSE_8)";
            } else if (std::strcmp(section, "gamepad") == 0) {
                text += " (GLFW button names: A, B, X, Y, START, BACK, DPAD_UP, ...)";
            }
            text += "\n";
            // Collected anew for each section, so the columns are lined up within a section and
            // one long key does not widen the others.
            std::vector<HelpRow> lines;
            for (const SettingRow& row : rows) {
                if (row.file == file && std::strcmp(row.section, section) == 0) {
                    // Rows for keyboard actions have a null help text, so their meaning has to
                    // come from boundActions.
                    lines.push_back({std::string(settingKey(row)) + " = " + settingDefaultText(row, defaults),
                                     row.action >= 0 ? boundActions[row.action].meaning : row.help});
                }
            }
            text += alignedColumns(lines, "    ");
        }
    }
    return text;
}
