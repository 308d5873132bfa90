#pragma once

#include "IO/File/File.h"

// A read-only file over a block of memory it does not own: reads stop at the end of the block,
// and every write fails. Closing it ends reading.
class CMemoryFile : public IFile
{
public:
    CMemoryFile(const uint8_t* data, uint64_t size, std::string name)
        : m_data(data), m_size(size), m_name(std::move(name))
    {
    }

    void Close(eWriteSyncBehaviour sync) override { m_data = nullptr; }
    const std::string& GetPath() const override { return m_name; }
    uint64_t GetSize() override { return m_size; }
    void SetPosition(uint64_t position) override;
    uint64_t GetPosition() const override { return m_position; }
    // The whole block, wherever the position is.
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
    const uint8_t* m_data;
    uint64_t m_position = 0;
    uint64_t m_size;
    std::string m_name;
};
