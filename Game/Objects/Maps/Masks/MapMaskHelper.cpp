/*
 * Converts between a CMapMask and a byte layout of two sides followed by run records. Load reads
 * the whole file into memory and hands the bytes to LoadFromBytes, which checks the sides, sizes
 * the mask and has DecodeRuns expand the records. Encode writes the same layout in the other
 * direction, so a change to the header, the record shape or the rounding of an odd cell count has
 * to be made on both sides.
 */
#include "Game/Objects/Maps/Masks/MapMaskHelper.h"

#include "IO/File/BaseFileIO.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <memory>

namespace
{
constexpr size_t HeaderSize = 8;
// The run length is stored in one byte, so 300 equal bytes take two records, of 255 and 45.
constexpr uint32_t MaxRun = 255;
// A whole grid of the largest size in runs of one byte, and its header.
constexpr uint64_t MaxFileSize = HeaderSize + uint64_t(CMapMask::MaxSide) * CMapMask::MaxSide;

uint32_t ReadUint32(const uint8_t* bytes)
{
    // The top byte is widened to unsigned first, because 128 or more shifted left by 24 does not
    // fit a signed int.
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

void WriteUint32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// The grid bytes of the runs, or false when the records end before the cells are covered.
bool DecodeRuns(const uint8_t* records, size_t size, uint64_t covered, std::vector<uint8_t>& grid)
{
    uint64_t index = 0;
    size_t at = 0;
    while (index < covered)
    {
        if (size - at < 2)
            return false;
        const uint8_t count = records[at];
        const uint8_t value = records[at + 1];
        // Moves on even for a run length of 0, which leaves index where it was, so records full of
        // zero lengths still run out and end the loop.
        at += 2;
        // Only the part of a run inside the grid is written, while index takes the full length and
        // so ends the loop.
        const uint64_t end = std::min<uint64_t>(index + count, grid.size());
        if (index < end)
            std::fill(grid.begin() + static_cast<ptrdiff_t>(index),
                      grid.begin() + static_cast<ptrdiff_t>(end), value);
        index += count;
    }
    return true;
}
} // namespace

bool CMapMaskHelper::Load(const std::string& path, CMapMask& mask, CBaseFileIO* files)
{
    mask.Clear();
    std::unique_ptr<IFile> file(files ? files->OpenFile(path, files->AssetPolicy, FILE_READ) : nullptr);
    if (!file)
    {
        SKY_LOG("Failed to get file path for %s", path);
        return false;
    }
    const uint64_t size = file->GetSize();
    // The size is tested before the buffer is made, so an oversized file costs no allocation.
    std::vector<uint8_t> bytes(size <= MaxFileSize ? size : 0);
    const bool read = size <= MaxFileSize && file->ReadBytes(bytes.data(), size) == size;
    // Closed before the result is tested, so a failed read closes the file too.
    file->Close(IFile::WRITE_NO_SYNC);
    if (!read)
    {
        SKY_LOG("Failed to load map mask from file %s", path);
        return false;
    }
    return LoadFromBytes(bytes.data(), bytes.size(), mask, path);
}

bool CMapMaskHelper::LoadFromBytes(const uint8_t* bytes, size_t size, CMapMask& mask, const std::string& path)
{
    mask.Clear();
    if (size < HeaderSize)
    {
        SKY_LOG("Failed to load map mask from file %s", path);
        return false;
    }
    const uint32_t width = ReadUint32(bytes), height = ReadUint32(bytes + 4);
    if (width == 0 || height == 0 || width > CMapMask::MaxSide || height > CMapMask::MaxSide)
    {
        SKY_LOG("Failed to load map mask from file %s", path);
        return false;
    }
    mask.InitialiseMask(width, height);
    // Decoding goes to a separate grid, so records that end too early never leave half a map in
    // the mask.
    std::vector<uint8_t> grid(mask.cells.size(), 0);
    const uint64_t covered = static_cast<uint64_t>(width) * height / 2;
    if (!DecodeRuns(bytes + HeaderSize, size - HeaderSize, covered, grid))
    {
        SKY_LOG("Failed to load map mask from file %s", path);
        return false;
    }
    mask.cells = std::move(grid);
    return true;
}

std::vector<uint8_t> CMapMaskHelper::Encode(uint32_t width, uint32_t height,
                                            const std::vector<uint8_t>& cellFlags)
{
    const uint64_t covered = static_cast<uint64_t>(width) * height / 2;
    std::vector<uint8_t> out;
    WriteUint32(out, width);
    WriteUint32(out, height);
    auto pairAt = [&cellFlags](uint64_t i) -> uint8_t
    {
        // The even cell takes the low half of the byte and the odd one the high half: flags 3 and
        // 5 give 0x53. Bits above the lowest four are dropped, and cells past the end of the list
        // read as 0.
        const uint8_t even = 2 * i < cellFlags.size() ? cellFlags[2 * i] & 0x0F : 0;
        const uint8_t odd = 2 * i + 1 < cellFlags.size() ? cellFlags[2 * i + 1] & 0x0F : 0;
        return static_cast<uint8_t>(even | (odd << 4));
    };
    for (uint64_t i = 0; i < covered;)
    {
        const uint8_t value = pairAt(i);
        uint32_t run = 1;
        while (run < MaxRun && i + run < covered && pairAt(i + run) == value)
            ++run;
        out.push_back(static_cast<uint8_t>(run));
        out.push_back(value);
        i += run;
    }
    return out;
}
