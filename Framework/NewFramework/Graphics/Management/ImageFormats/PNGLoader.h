#pragma once

#include "IO/File/File.h"

#include <cstdint>
#include <string>

class CBaseFileIO;
class CFilePolicy;

// An IFile over a block of memory it does not own: reads stop at the end of the block, and
// it cannot be written.
class PNG_In_Memory : public IFile
{
public:
    PNG_In_Memory(const uint8_t* block, uint32_t length) : m_block(block), m_length(length) {}

    void Close(eWriteSyncBehaviour sync) override {}
    const std::string& GetPath() const override { return m_path; }
    uint64_t GetSize() override { return 0; }
    void SetPosition(uint64_t position) override { m_position = position; }
    uint64_t GetPosition() const override { return m_position; }
    bool ReadString(std::string& text) override { return false; }
    SFileIOResult ReadStringWithResult(std::string& text) override { return {}; }
    uint64_t ReadBytes(void* buffer, uint64_t count) override;
    SFileIOResult ReadBytesWithResult(void* buffer, uint64_t count) override;
    bool WriteString(const std::string& text, eWriteSyncBehaviour sync) override { return false; }
    SFileIOResult WriteStringWithResult(const std::string& text, eWriteSyncBehaviour sync) override
    {
        return {};
    }
    uint64_t WriteBytes(const void* buffer, uint64_t count, eWriteSyncBehaviour sync) override { return 0; }
    SFileIOResult WriteBytesWithResult(const void* buffer, uint64_t count, eWriteSyncBehaviour sync) override
    {
        return {};
    }

private:
    const uint8_t* m_block;
    uint32_t m_length;
    uint64_t m_position = 0;
    std::string m_path;
};

// The PNG decoders. Each returns a buffer from the C heap (the caller frees it) or null after
// logging; rows are top row first.

// A PNG file as 8-bit RGBA whatever its colour type: width × height × 4 bytes.
uint8_t* load_png(CBaseFileIO* fileIO, const std::string& fileName, CFilePolicy& policy, int32_t* width,
                  int32_t* height);
// A PNG in memory with only the transparency expanded: an 8-bit grey image gives one byte
// per pixel. bytesPerPixel, when given, receives the layout's pixel size.
uint8_t* load_png_memory(const uint8_t* block, uint32_t length, int32_t* width, int32_t* height,
                         uint32_t* bytesPerPixel = nullptr);
uint8_t* load_png_stream(IFile* file, bool greyToRgb, bool filler, bool topDown, int32_t* width,
                         int32_t* height, uint32_t* bytesPerPixel = nullptr);
