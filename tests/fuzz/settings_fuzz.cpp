// The settings files on arbitrary contents: whatever the file says, the game gets a window it can
// make and a camera whose projection and view stay finite.

#include "app/settings.h"
#include "fuzz/fuzz_check.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const INIReader reader(reinterpret_cast<const char*>(data), size);
    std::ostringstream report;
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

    readRendererSettings(reader);
    return 0;
}
