#pragma once

#include "level/scene_file.h"

#include <string>
#include <vector>

enum class BlockFormat { Dxt1, Dxt5 };

// A DDS file with the full mip chain, compressed with libsquish. DXT1 pictures are made opaque
// (alpha 255) so no block falls into the one-bit transparent mode. Sides must be powers of two.
std::vector<unsigned char> encodeDds(const Image& image, BlockFormat format);
bool writeDds(const Image& image, BlockFormat format, const std::string& path, std::string& error);

// Halves a picture with a 2 x 2 box filter (a side of 1 stays 1).
Image halve(const Image& image);

// An RGB PNG (for previews).
bool writePng(const Image& image, const std::string& path, std::string& error);

bool writeText(const std::string& text, const std::string& path, std::string& error);
