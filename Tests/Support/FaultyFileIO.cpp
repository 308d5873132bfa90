/*
 * Injects failures into real file operations. Each file opened for writing gets a number, and its
 * stream operations ask Hits whether the armed fault is meant for that number; renames are counted
 * separately. Simulated death works apart from this: Step counts operations down and throws when
 * they run out. Faults set with FailOpens are checked before a file is opened or numbered.
 */
#include "Support/FaultyFileIO.h"

#include <cerrno>
#include <memory>

class FaultyFileIO::CFaultyFile : public CBaseFileIO::CFile
{
public:
    CFaultyFile(FaultyFileIO& io, int index) : m_io(io), m_index(index) {}
    // Closing while the object is still a CFaultyFile lets virtual calls reach the overrides here;
    // from the base destructor they no longer would.
    ~CFaultyFile() override { Close(WRITE_NO_SYNC); }

protected:
    size_t StreamWrite(const void* buffer, size_t count) override
    {
        // With no operations left, the Step below throws, so the half is written first: a dying
        // write of 100 bytes leaves 50.
        if (m_io.m_dying && m_io.m_operationsLeft == 0)
            CFile::StreamWrite(buffer, count / 2);
        m_io.Step();
        // Hits does not disarm the fault, so every write to the file with this number is cut in
        // half.
        if (!m_io.Hits(eFault::ShortWrite, m_index))
            return CFile::StreamWrite(buffer, count);
        errno = ENOSPC;
        return CFile::StreamWrite(buffer, count / 2);
    }
    int StreamFlush() override { return Fails(eFault::FailedFlush, ENOSPC) ? -1 : CFile::StreamFlush(); }
    int StreamSync() override { return Fails(eFault::FailedSync, EIO) ? -1 : CFile::StreamSync(); }
    int StreamClose() override
    {
        // The real close runs first, so the stream is closed even when a failure is reported.
        int closed = CFile::StreamClose();
        return Fails(eFault::FailedClose, EIO) ? -1 : closed;
    }

private:
    bool Fails(eFault fault, int error)
    {
        if (!m_io.Hits(fault, m_index))
            return false;
        errno = error;
        return true;
    }

    FaultyFileIO& m_io;
    int m_index;
};

const char* FaultyFileIO::Name(eFault fault)
{
    switch (fault)
    {
    case eFault::ShortWrite:
        return "short write";
    case eFault::FailedFlush:
        return "failed flush";
    case eFault::FailedSync:
        return "failed sync";
    case eFault::FailedClose:
        return "failed close";
    case eFault::FailedRename:
        return "failed rename";
    case eFault::None:
        break;
    }
    return "none";
}

bool FaultyFileIO::Hits(eFault fault, int occurrence)
{
    if (m_fault != fault || m_occurrence != occurrence)
        return false;
    m_injected = true;
    return true;
}

void FaultyFileIO::Step()
{
    // SDieAt{2} lets two steps pass (2 to 1 to 0) and throws on the third. The count stays
    // negative, so later steps throw too.
    if (m_dying && --m_operationsLeft < 0)
        throw SimulatedCrash();
}

bool FaultyFileIO::RenameFile(const std::string& from, const std::string& to)
{
    Step();
    // Every rename that gets past Step is counted, whatever the fault; occurrence 0 is the first.
    if (Hits(eFault::FailedRename, m_renames++))
    {
        errno = EIO;
        return false;
    }
    return CLinuxFileIO::RenameFile(from, to);
}

void FaultyFileIO::FailOpens(const std::string& name, eFileOpenMode mode, int error, int times)
{
    m_openFault = {name, mode, error, times};
}

IFile* FaultyFileIO::OpenOnDisk(const std::string& path, eFileOpenMode mode)
{
    // For "a/b/c.txt" the name starts at 4, giving "c.txt"; a path without a slash is all name.
    const size_t nameStart = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
    if (m_openFault.timesLeft != 0 && m_openFault.mode == mode && path.substr(nameStart) == m_openFault.name)
    {
        // A negative count is left alone and so never runs out.
        if (m_openFault.timesLeft > 0)
            --m_openFault.timesLeft;
        ++m_failedOpens;
        errno = m_openFault.error;
        return nullptr;
    }
    if (!IsWriteMode(mode))
        return CLinuxFileIO::OpenOnDisk(path, mode);
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && !CreateDirectoryForPath(path.substr(0, slash)))
        return nullptr;
    // The number is used up even if the open then fails.
    auto file = std::make_unique<CFaultyFile>(*this, m_filesOpened++);
    std::string error;
    return file->Open(path, mode, error) ? file.release() : nullptr;
}
