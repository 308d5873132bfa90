#pragma once

#include "Recipe.h"

#include <cstdint>
#include <vector>

// 8-bit RGBA pixels with straight (not premultiplied) alpha, top row first.
struct SImage
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
};

// The pixel size of a recipe at pixelsPerUnit: each side rounded up.
uint32_t PixelExtent(double units, double pixelsPerUnit);

// Draws one frame of a recipe with Cairo at pixelsPerUnit pixels per layout unit.
SImage PaintRecipe(const SRecipe& recipe, int32_t frame, double pixelsPerUnit);
