/*
 * Stores, recovers and deletes JSON save files by building each new copy beside the old one. A
 * write runs ReadPrevious, stores the encoded bytes under the temporary name, compares them
 * through HoldsBytes, lets KeepPrevious make the backup and then renames; that order leaves the
 * old save in place until the new one has been checked. Reading goes through ReadFile, which sorts
 * a file into missing, damaged, unreadable or read, and its callers choose their next step from
 * that state. Nothing is cached between calls: what a call knows of earlier saves comes from the
 * disk.
 */
#include "Utilities/JSON/SaveFile.h"

#include "IO/File/BaseFileIO.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <chrono>
#include <thread>

namespace
{
// Between two attempts at a file that would not read: a moment for whatever held it to let go.
constexpr std::chrono::milliseconds RetryWait{20};
} // namespace

// Copies the folder policy now, so a later change to the file manager's own policy does not reach
// this object. A null file manager is accepted: reads then report a missing file and writes fail.
CSaveFile::CSaveFile(CBaseFileIO* fileIO, std::string name, eRecovery recovery)
    : CSaveFile(fileIO, std::move(name), recovery, fileIO ? fileIO->DocumentPolicy : CFilePolicy())
{
}

CSaveFile::CSaveFile(CBaseFileIO* fileIO, std::string name, eRecovery recovery, CFilePolicy folder)
    : m_fileIO(fileIO), m_name(std::move(name)), m_recovery(recovery), m_policy(std::move(folder))
{
}

// Within this class it is called only for the Damaged state, which ReadFile cannot return without
// a file manager, so the callers may dereference m_fileIO.
std::string CSaveFile::KeepDamaged(CBaseFileIO& fileIO, const std::string& fullPath)
{
    std::string kept = fileIO.KeepAside(fullPath, DamagedSuffix);
    if (!kept.empty())
        SKY_LOG("Kept the unreadable file %s as %s", fullPath, kept);
    else
        SKY_LOG("The unreadable file %s could not be moved aside; it stays where it is", fullPath);
    return kept;
}

// Gives this class's own refusals one status. Failures from the file layer are passed on with
// theirs, so the message is what tells the refusals apart.
SFileIOResult CSaveFile::Failure(const std::string& message) const
{
    SFileIOResult result;
    result.status = FILEIO_ERROR_NOTHING_TRANSFERRED;
    result.message = message;
    return result;
}

// The value must be an object: ReadFile counts any other top-level type as damaged, and the byte
// comparison after writing would not notice the difference.
SFileIOResult CSaveFile::Write(const json_spirit::mValue& value, IFile::eWriteSyncBehaviour sync)
{
    return Write(json_spirit::write(value, json_spirit::remove_trailing_zeros), sync);
}

SFileIOResult CSaveFile::Write(const std::string& jsonText, IFile::eWriteSyncBehaviour sync)
{
    if (!m_fileIO)
        return Failure(StringHelper::Format("Couldn't write file %s: no file manager", m_name));
    const CFilePolicy& policy = m_policy;
    const std::string bytes = CJSONWrapper::EncodeFileData(jsonText, ENCRYPTION_PROTECTED);
    const std::string temporary = m_name + TemporarySuffix;

    SFileRead previous;
    SFileIOResult result = ReadPrevious(previous, sync);
    if (result.status != FILEIO_SUCCESS)
        return result;
    result = m_fileIO->WriteFileBytes(temporary, policy, bytes.data(), bytes.size(), sync);
    if (result.status == FILEIO_OPEN_FAILED)
    {
        // The caller asked for the name: the message names it, and keeps the system's reason.
        if (const size_t at = result.message.find("(" + temporary + ")"); at != std::string::npos)
            result.message.replace(at, temporary.size() + 2, "(" + m_name + ")");
        // Leaves before the clean-up below, so a temporary file that would not open is not
        // deleted.
        return result;
    }
    // Checked before the backup and the rename, so a copy that was stored wrongly replaces neither
    // file.
    if (result.status == FILEIO_SUCCESS && !HoldsBytes(temporary, bytes))
        result = Failure(StringHelper::Format("%s did not read back as written", temporary));
    if (result.status == FILEIO_SUCCESS)
        result = KeepPrevious(previous, sync);
    // A failed backup ends here too: the rename would replace the old save while no fresh copy of
    // it exists, so the new one is given up instead.
    if (result.status != FILEIO_SUCCESS)
    {
        m_fileIO->FileDelete(temporary, policy);
        return result;
    }
    // A failed rename leaves the temporary file for the next attempt and for recovery.
    result = m_fileIO->ReplaceFile(temporary, m_name, policy, sync);
    if (result.status != FILEIO_SUCCESS)
        return result;
    if (!HoldsBytes(m_name, bytes))
        return Failure(StringHelper::Format("%s did not read back as written", m_name));
    // A game save's backup without the file it backed up belongs to a save deleted on purpose;
    // the profile's is its last good copy.
    if (previous.state == eFileState::Missing && m_recovery == eRecovery::BackupWhenDamaged)
        m_fileIO->FileDelete(m_name + BackupSuffix, policy);
    // Counts the encoded bytes, which need not match the length of the JSON text.
    result.requested = result.transferred = bytes.size();
    result.message = StringHelper::Format("Successful write to: %s", m_name);
    return result;
}

SFileIOResult CSaveFile::ReadPrevious(SFileRead& previous, IFile::eWriteSyncBehaviour sync)
{
    json_spirit::mObject object;
    // The parsed object is thrown away; parsing only settles the state. The stored bytes are kept
    // so that the backup can be written from them without encoding again.
    previous = ReadFile(m_name, object, true);
    if (previous.state == eFileState::Unreadable)
        return Failure(StringHelper::Format("%s is there but could not be read (%s); it is not written over",
                                            m_name, previous.reason));
    // An unreadable file must not become the backup, nor vanish under the new save.
    if (previous.state == eFileState::Damaged && !previous.fullPath.empty() &&
        KeepDamaged(*m_fileIO, previous.fullPath).empty())
        return Failure(StringHelper::Format(
            "%s is damaged and could not be moved aside; it is not written over", m_name));
    SFileIOResult result;
    result.status = FILEIO_SUCCESS;
    // The temporary file about to be rewritten may be the only good copy (a write that died
    // after it was complete): it takes the name first, or nothing is written.
    const std::string temporary = m_name + TemporarySuffix;
    // Game saves stop here: a leftover temporary file is not recovered for them, and the coming
    // write replaces it.
    if (previous.state == eFileState::Read || m_recovery != eRecovery::TemporaryThenBackup)
        return result;
    const SFileRead pending = ReadFile(temporary, object);
    if (pending.state == eFileState::Unreadable)
        return Failure(StringHelper::Format("%s is there but could not be read (%s); it is not written over",
                                            temporary, pending.reason));
    if (pending.state != eFileState::Read)
        return result;
    // After the rename the name is read again, so the recovered save counts as the previous one.
    // With no main file, A in ".tmp" and B being written, A takes the name, is copied to ".bak",
    // and B then replaces it.
    result = m_fileIO->ReplaceFile(temporary, m_name, m_policy, sync);
    if (result.status == FILEIO_SUCCESS)
        previous = ReadFile(m_name, object, true);
    return result;
}

SFileIOResult CSaveFile::KeepPrevious(const SFileRead& previous, IFile::eWriteSyncBehaviour sync)
{
    // When the previous file was missing or damaged, an existing backup is left as it is.
    if (previous.state == eFileState::Read)
        return m_fileIO->WriteWholeFile(m_name + BackupSuffix, m_policy,
                                        previous.bytes.data(), previous.bytes.size(), sync);
    SFileIOResult result;
    result.status = FILEIO_SUCCESS;
    return result;
}

// Compares the stored, encoded form. The expected length serves as the read limit, and the
// comparison also catches a shorter file.
bool CSaveFile::HoldsBytes(const std::string& name, const std::string& expected)
{
    std::string bytes;
    return m_fileIO->ReadWholeFile(name, m_policy, bytes, expected.size()).status ==
               FILEIO_SUCCESS &&
           bytes == expected;
}

// Fills object only when the state is Read, so Read can offer the same object to one candidate
// after another.
CSaveFile::SFileRead CSaveFile::ReadFile(const std::string& name, json_spirit::mObject& object,
                                         bool keepBytes)
{
    SFileRead file;
    if (!m_fileIO)
        return file;
    SFileIOResult read;
    for (int attempt = 1;; ++attempt)
    {
        const CBaseFileIO::eFilePresence presence =
            m_fileIO->FindFile(name, m_policy, &file.reason);
        // Absence is final at the first look; only a file that is there is worth another attempt.
        if (presence == CBaseFileIO::eFilePresence::Missing)
            return file;
        if (presence == CBaseFileIO::eFilePresence::Present)
        {
            read = m_fileIO->ReadWholeFile(name, m_policy, file.bytes,
                                           CJSONWrapper::MaxFileSize, &file.fullPath);
            // A file too large for a save is one that did not decode.
            if (read.status == FILEIO_SUCCESS || read.status == FILEIO_SANITY_CHECK_FAILED)
                break;
            file.reason = read.message;
        }
        if (attempt == ReadAttempts)
        {
            SKY_LOG("The save file %s is there but could not be read after %d attempts: %s", name,
                    ReadAttempts, file.reason);
            file.state = eFileState::Unreadable;
            return file;
        }
        // Waits 20 ms after the first failure and 40 ms after the second; the third returns above.
        // The calling thread sleeps 60 ms at most per file.
        std::this_thread::sleep_for(RetryWait * attempt);
    }
    // An earlier failed attempt may have left a reason that no longer applies.
    file.reason.clear();
    // Decoding deciphers in place; the caller may want the bytes as stored.
    std::string decoded = keepBytes ? file.bytes : std::move(file.bytes);
    json_spirit::mValue value;
    // A file over the size limit fails the first test, skips decoding and is reported as damaged.
    if (read.status == FILEIO_SUCCESS &&
        CJSONWrapper(m_fileIO).ParseJSONData(reinterpret_cast<uint8_t*>(decoded.data()), decoded.size(),
                                             value, true) &&
        value.type() == json_spirit::obj_type)
    {
        object = std::move(value.get_obj());
        file.state = eFileState::Read;
        return file;
    }
    SKY_LOG("The save file %s is damaged: %s", name,
            read.status == FILEIO_SUCCESS ? std::string("not a JSON object") : read.message);
    // The path stays set, since callers need it to move the file aside.
    file.state = eFileState::Damaged;
    file.bytes.clear();
    return file;
}

CSaveFile::SReadResult CSaveFile::Read()
{
    SReadResult result;
    const SFileRead main = ReadFile(m_name, result.object);
    if (main.state == eFileState::Read)
    {
        result.source = eSource::Main;
        return result;
    }
    // An unreadable main file does not keep a profile from loading a copy; the flag stays set
    // beside the source found.
    result.unreadable = main.state == eFileState::Unreadable;
    result.reason = main.reason;
    if (main.state == eFileState::Damaged)
    {
        result.damaged = true;
        if (!main.fullPath.empty())
            result.keptAs = KeepDamaged(*m_fileIO, main.fullPath);
    }
    // A damaged game save skips ".tmp" and tries ".bak"; a missing or unreadable one meets neither
    // condition and keeps the source None. Nothing is renamed here: putting a temporary file in
    // place is left to the next write.
    if (m_recovery == eRecovery::TemporaryThenBackup &&
        ReadFile(m_name + TemporarySuffix, result.object).state == eFileState::Read)
        result.source = eSource::Temporary;
    else if ((m_recovery == eRecovery::TemporaryThenBackup || result.damaged) &&
             ReadFile(m_name + BackupSuffix, result.object).state == eFileState::Read)
        result.source = eSource::Backup;
    return result;
}

// Shares ReadFile's retries, so it can block for a moment.
bool CSaveFile::Peek(json_spirit::mObject& object)
{
    return ReadFile(m_name, object).state == eFileState::Read;
}

void CSaveFile::Delete()
{
    if (!m_fileIO)
        return;
    // A file that would not open was not looked at: neither it nor its copies go unseen.
    std::string reason;
    // Asks for presence once, without retries or decoding, so a damaged file is deleted like a
    // good one.
    if (m_fileIO->FindFile(m_name, m_policy, &reason) ==
        CBaseFileIO::eFilePresence::Unreadable)
    {
        SKY_LOG("%s is there but could not be read (%s); it is not deleted", m_name, reason);
        return;
    }
    for (const std::string& name : {m_name, m_name + TemporarySuffix, m_name + BackupSuffix})
        m_fileIO->FileDelete(name, m_policy);
}
