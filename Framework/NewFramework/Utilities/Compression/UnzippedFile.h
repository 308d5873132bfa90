#pragma once

#include "IO/File/MemoryFile.h"

#include <memory>

// One archive entry, decompressed whole into memory; it no longer needs its archive. Reading
// only: every write fails.
class CUnzippedFile : public CMemoryFile
{
public:
    // The buffer holds size bytes followed by four zero bytes.
    CUnzippedFile(std::unique_ptr<uint8_t[]> buffer, uint64_t size, std::string name)
        : CMemoryFile(buffer.get(), size, std::move(name)), m_buffer(std::move(buffer))
    {
    }

    void Close(eWriteSyncBehaviour sync) override
    {
        CMemoryFile::Close(sync);
        m_buffer.reset();
    }

private:
    std::unique_ptr<uint8_t[]> m_buffer;
};
