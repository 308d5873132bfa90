#pragma once

#include "IO/File/File.h"
#include "IO/File/FilePolicy.h"
#include "Utilities/JsonSpirit.h"

#include <string>

class CBaseFileIO;

// How every save file of the game is written and read, in the documents folder and the
// protected save format.
//
// A write goes to "<name>.tmp", is forced to the device and read back; the file it replaces is
// copied to "<name>.bak" when it is readable and moved aside when it is not; the temporary file
// is renamed over the name in one step, and the result is read back. Whenever the process dies,
// the name holds the old or the new save whole, and "<name>.bak" an earlier one. A failure at
// any step reports failure and leaves the name as it was.
//
// Recovery never destroys its source: a profile whose name is missing gets its complete
// temporary file renamed into place before a new one is written, and keeps its backup.
//
// A read falls back on those copies, and a damaged file is moved to "<name>.corrupt" (numbered
// when taken), so that no later write can destroy what may still be rescued from it.
//
// A file that is there but will not open or read (too many open files, no permission, an I/O
// error) is not a missing one: it is tried again a few times, and then neither taken for absent
// nor written over; while it stays so, or while a damaged file cannot be moved aside, writes fail.
class CSaveFile
{
public:
    static constexpr char TemporarySuffix[] = ".tmp";
    static constexpr char BackupSuffix[] = ".bak";
    static constexpr char DamagedSuffix[] = ".corrupt";

    enum class eRecovery
    {
        // The profile: a missing or damaged file is recovered from "<name>.tmp", then "<name>.bak".
        TemporaryThenBackup,
        // A game save: a missing file was deleted on purpose and stays absent; a damaged one
        // falls back on "<name>.bak".
        BackupWhenDamaged,
    };

    enum class eSource
    {
        None, // nothing readable: start afresh
        Main,
        Temporary,
        Backup,
    };

    struct SReadResult
    {
        eSource source = eSource::None;
        bool damaged = false; // the file itself was there but did not decode
        std::string keptAs;   // where the damaged file was moved; empty when it could not be moved
        // The file is there but could not be read: nothing may be written over it.
        bool unreadable = false;
        std::string reason; // why it could not be read
        json_spirit::mObject object;
    };

    CSaveFile(CBaseFileIO* fileIO, std::string name, eRecovery recovery = eRecovery::TemporaryThenBackup);
    // A file of the policy's folder in place of the documents folder.
    CSaveFile(CBaseFileIO* fileIO, std::string name, eRecovery recovery, CFilePolicy folder);

    SFileIOResult Write(const std::string& jsonText, IFile::eWriteSyncBehaviour sync = IFile::WRITE_SYNC);
    SFileIOResult Write(const json_spirit::mValue& value,
                        IFile::eWriteSyncBehaviour sync = IFile::WRITE_SYNC);
    SReadResult Read();
    // The object the file itself holds, touching nothing; false when it is missing or unreadable.
    bool Peek(json_spirit::mObject& object);
    // Removes the file with its temporary and backup copies; copies kept aside stay, and so does
    // a file that is there but would not open.
    void Delete();

    const std::string& GetName() const { return m_name; }

    // Moves a damaged file to "<fullPath>.corrupt" (logged); the engine's JSON reader uses it too.
    // Returns where it went, or an empty string when it stays where it is.
    static std::string KeepDamaged(CBaseFileIO& fileIO, const std::string& fullPath);

    // How often a file that is there but will not read is tried before it counts as unreadable.
    static constexpr int ReadAttempts = 3;

private:
    enum class eFileState
    {
        Missing,
        Damaged,
        Unreadable,
        Read,
    };

    struct SFileRead
    {
        eFileState state = eFileState::Missing;
        std::string fullPath; // where it was found
        std::string bytes;    // as stored, when it reads and they were asked for
        std::string reason;   // why it is unreadable
    };

    SFileRead ReadFile(const std::string& name, json_spirit::mObject& object, bool keepBytes = false);
    bool HoldsBytes(const std::string& name, const std::string& expected);
    // The file a write replaces, as it was before the write.
    // Fails when the file, or a temporary file that is the only good copy, could not be read,
    // when a damaged file cannot be moved aside, and when the temporary file cannot take the name.
    SFileIOResult ReadPrevious(SFileRead& previous, IFile::eWriteSyncBehaviour sync);
    // Copies a readable previous file to "<name>.bak".
    SFileIOResult KeepPrevious(const SFileRead& previous, IFile::eWriteSyncBehaviour sync);
    SFileIOResult Failure(const std::string& message) const;

    CBaseFileIO* m_fileIO;
    std::string m_name;
    eRecovery m_recovery;
    CFilePolicy m_policy;
};
