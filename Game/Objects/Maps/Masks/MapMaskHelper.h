#pragma once

#include "Game/Objects/Maps/Masks/MapMask.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CBaseFileIO;

// The mask file of a map: width and height (uint32, little-endian), then run records of two
// bytes (a run length, then the byte to repeat, which holds two cells) until (width x height)
// / 2 bytes are covered. A cell that no run covers (the last one of an odd count) is 0.
class CMapMaskHelper
{
public:
    // Reads the mask file through the file IO's asset policy (the mounted archive, then the
    // asset folder). False, logged, when no entry of the policy holds it or it does not load.
    static bool Load(const std::string& path, CMapMask& mask, CBaseFileIO* files);
    // Fills the mask from a mask file's bytes. A file that is short, has a side of 0 or above
    // CMapMask::MaxSide, is logged with its path, leaves the grid all zero and gives false.
    static bool LoadFromBytes(const uint8_t* bytes, size_t size, CMapMask& mask, const std::string& path);
    // The file for cell flags given row by row (width x height of them).
    static std::vector<uint8_t> Encode(uint32_t width, uint32_t height,
                                       const std::vector<uint8_t>& cellFlags);
};
