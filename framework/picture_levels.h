#pragma once

#include <vector>

// One level of a picture's mipmap chain: width x height RGBA pixels, rows in order.
struct PictureLevel {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
};

// The levels below a width x height RGBA picture, each half its parent's size (at least one pixel)
// down to 1 x 1, every pixel the rounded mean of the parent's pixels that fall into it (an odd
// edge's extra row or column joins the last one). Made on the processor: a driver without a
// graphics card builds mipmaps far more slowly. Empty for a picture of one pixel or of no size.
std::vector<PictureLevel> smallerPictureLevels(int width, int height, const unsigned char* rgba);
