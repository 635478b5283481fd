#pragma once

#include "support/ppm_image.h"

#include <string>

// Pictures the game writes as PNG (read with libpng) and window grabs of the X server (`xwd`'s
// format, TrueColor windows of 24 or 32 bits a pixel). False with a reason for anything else.
bool readPng(const std::string& path, RgbImage& image, std::string& error);
bool readXwd(const std::string& path, RgbImage& image, std::string& error);
