#pragma once

#include "Platform/Linux/LinuxFileIO.h"

#include <string>

// Thrown where a FaultyFileIO's process dies.
struct SimulatedCrash
{
};

// The Linux file IO with one fault injected into real files: a short write, a failed flush, sync
// or close of the n-th file opened for writing, or a failed n-th rename. Or the process dies at
// its n-th operation (a file access, a write or a rename): SimulatedCrash is thrown, and a write
// that dies leaves the first half of its bytes.
class FaultyFileIO : public CLinuxFileIO
{
public:
    enum class eFault
    {
        None,
        ShortWrite,
        FailedFlush,
        FailedSync,
        FailedClose,
        FailedRename,
    };
    static constexpr eFault FileFaults[] = {eFault::ShortWrite, eFault::FailedFlush, eFault::FailedSync,
                                            eFault::FailedClose};
    static const char* Name(eFault fault);

    struct SDieAt
    {
        int operation;
    };

    FaultyFileIO() = default;
    FaultyFileIO(eFault fault, int occurrence) : m_fault(fault), m_occurrence(occurrence) {}
    explicit FaultyFileIO(SDieAt dying) : m_operationsLeft(dying.operation), m_dying(true) {}

    bool Injected() const { return m_injected; }
    bool Died() const { return m_dying && m_operationsLeft < 0; }
    int FilesWritten() const { return m_filesOpened; }
    int Renames() const { return m_renames; }

    // Opens of the file named name (any folder) in the mode fail with the error, the next
    // `times` times, or every time when times is negative.
    void FailOpens(const std::string& name, eFileOpenMode mode, int error, int times = -1);
    int FailedOpens() const { return m_failedOpens; }

    void OnFileAccess(const std::string&, const CFilePolicy&) override { Step(); }
    bool RenameFile(const std::string& from, const std::string& to) override;

protected:
    IFile* OpenOnDisk(const std::string& path, eFileOpenMode mode) override;

private:
    class CFaultyFile;

    bool Hits(eFault fault, int occurrence);
    void Step();

    eFault m_fault = eFault::None;
    int m_occurrence = -1;
    bool m_injected = false;
    int m_operationsLeft = -1; // dying: operations before the crash
    bool m_dying = false;
    int m_filesOpened = 0;
    int m_renames = 0;
    struct SOpenFault
    {
        std::string name;
        eFileOpenMode mode = FILE_READ;
        int error = 0;
        int timesLeft = 0;
    };
    SOpenFault m_openFault;
    int m_failedOpens = 0;
};
