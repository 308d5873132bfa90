#pragma once

#include "IO/File/File.h"

#include <memory>

// One archive entry, decompressed whole into memory; it no longer needs its archive. Reading
// only: every write fails.
class CUnzippedFile : public IFile
{
public:
    // The buffer holds size bytes followed by four zero bytes.
    CUnzippedFile(std::unique_ptr<uint8_t[]> buffer, uint64_t size, std::string name);

    void Close(eWriteSyncBehaviour sync) override { m_buffer.reset(); }
    const std::string& GetPath() const override { return m_name; }
    uint64_t GetSize() override { return m_size; }
    void SetPosition(uint64_t position) override;
    uint64_t GetPosition() const override { return m_position; }
    // The whole entry, wherever the position is.
    bool ReadString(std::string& text) override;
    SFileIOResult ReadStringWithResult(std::string& text) override;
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
    std::unique_ptr<uint8_t[]> m_buffer;
    uint64_t m_position = 0;
    uint64_t m_size;
    std::string m_name;
};
