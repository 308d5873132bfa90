#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Encodes 8-bit RGB pixels (rows top to bottom) as JPEG bytes at a quality of 1 to 100.
// Returns false and logs on failure.
bool EncodeJPEG(uint32_t width, uint32_t height, const uint8_t* rgb, int quality, std::vector<uint8_t>& jpeg);
// Writes the colour of 8-bit RGBA pixels as a JPEG file; alpha is dropped.
bool WriteJPEG(const std::string& path, uint32_t width, uint32_t height, const uint8_t* rgba, int quality);
// Writes 8-bit RGBA pixels as a jpng file: the colour as JPEG, the alpha as a grey PNG, and the
// trailer with both lengths.
bool WriteJPNG(const std::string& path, uint32_t width, uint32_t height, const uint8_t* rgba, int quality);
