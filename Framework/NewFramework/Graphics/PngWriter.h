#pragma once

#include <cstdint>
#include <string>

// Writes 8-bit RGBA pixels (rows top to bottom) as a PNG file. Returns false and logs on failure.
bool WritePNG(const std::string& path, uint32_t width, uint32_t height, const uint8_t* rgba);
