#pragma once

#include "support/ppm_image.h"

#include <string>

// Pictures the game writes as PNG (read with libpng) and window grabs of the X server (`xwd`'s
// format, TrueColor windows of 24 or 32 bits a pixel). False with a reason for anything else.
bool readPng(const std::string& path, RgbImage& image, std::string& error);
bool readXwd(const std::string& path, RgbImage& image, std::string& error);

// "width,height,frames" of a video's first stream as ffprobe reads and counts it; "" when it cannot.
std::string probeVideo(const std::string& path);
