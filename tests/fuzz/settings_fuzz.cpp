// The settings files on arbitrary contents: whatever the file says, the reader gets no line it would
// read in pieces, and the game a window it can make and a camera whose projection and view stay finite.

#include "app/player_settings.h"
#include "app/settings.h"
#include "fuzz/fuzz_check.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <strings.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::ostringstream report;
    // The text as the game hands it to the reader: no line the reader would read in pieces, no NUL.
    const std::string text =
        readableSettingsText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.ini", report);
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        FUZZ_CHECK(end - start <= 200); // 199 bytes and a CR
        start = end + 1;
    }
    FUZZ_CHECK(text.find('\0') == std::string::npos);
    const INIReader reader(text.data(), text.size());
    const WindowSettings window = readWindowSettings(reader, report);
    FUZZ_CHECK(window.width <= maxWindowSide && window.height <= maxWindowSide);

    const CameraSettings camera = readCameraSettings(reader, "fuzz.ini", report);
    FUZZ_CHECK(camera.fov > 0.0f && camera.fov < 180.0f);
    FUZZ_CHECK(std::isfinite(camera.nearPlane) && camera.nearPlane > 0.0f);
    FUZZ_CHECK(std::isfinite(camera.farPlane) && camera.farPlane > camera.nearPlane);
    FUZZ_CHECK(std::isfinite(camera.yaw) && std::isfinite(camera.pitch));
    FUZZ_CHECK(std::isfinite(camera.sensitivity) && std::fabs(camera.sensitivity) <= maxSensitivity);
    // The projection the camera builds from them, for the widest and the tallest window.
    for (const float aspect : {static_cast<float>(maxWindowSide), 1.0f / static_cast<float>(maxWindowSide)}) {
        const glm::mat4 projection =
            glm::perspective(glm::radians(camera.fov), aspect, camera.nearPlane, camera.farPlane);
        for (int column = 0; column < 4; ++column) {
            for (int row = 0; row < 4; ++row) {
                FUZZ_CHECK(std::isfinite(projection[column][row]));
            }
        }
    }

    readRendererSettings(reader, "fuzz.ini", report);

    // Whatever a player's file holds that the reader takes is written back so that it reads the same.
    SettingEntries entries;
    parseSettingEntries(checkSettingsText(std::string_view(reinterpret_cast<const char*>(data), size)).text,
                        entries);
    const CheckedSettingsText written = checkSettingsText(settingEntriesText(entries));
    FUZZ_CHECK(written.refused.empty() && !written.holdsNul);
    SettingEntries back;
    FUZZ_CHECK(parseSettingEntries(written.text, back) == 0);
    FUZZ_CHECK(back.size() == entries.size());
    for (std::size_t i = 0; i < back.size() && i < entries.size(); ++i) {
        // Sections and keys are matched without regard to case: "[Camera]" after "[camera]" is the same.
        FUZZ_CHECK(strcasecmp(back[i].section.c_str(), entries[i].section.c_str()) == 0 &&
                   strcasecmp(back[i].key.c_str(), entries[i].key.c_str()) == 0 &&
                   back[i].value == entries[i].value);
    }
    return 0;
}
