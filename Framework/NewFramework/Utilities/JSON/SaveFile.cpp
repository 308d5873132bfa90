#include "Utilities/JSON/SaveFile.h"

#include "IO/File/BaseFileIO.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

CSaveFile::CSaveFile(CBaseFileIO* fileIO, std::string name, eRecovery recovery)
    : m_fileIO(fileIO), m_name(std::move(name)), m_recovery(recovery)
{
}

void CSaveFile::KeepDamaged(CBaseFileIO& fileIO, const std::string& fullPath)
{
    std::string kept = fileIO.KeepAside(fullPath, DamagedSuffix);
    if (!kept.empty())
        SKY_LOG("Kept the unreadable file %s as %s", fullPath, kept);
}

SFileIOResult CSaveFile::Failure(const std::string& message) const
{
    SFileIOResult result;
    result.status = FILEIO_ERROR_NOTHING_TRANSFERRED;
    result.message = message;
    return result;
}

SFileIOResult CSaveFile::Write(const json_spirit::mValue& value, IFile::eWriteSyncBehaviour sync)
{
    return Write(json_spirit::write(value, json_spirit::remove_trailing_zeros), sync);
}

SFileIOResult CSaveFile::Write(const std::string& jsonText, IFile::eWriteSyncBehaviour sync)
{
    if (!m_fileIO)
        return Failure(StringHelper::Format("Couldn't write file %s: no file manager", m_name));
    const CFilePolicy& policy = m_fileIO->DocumentPolicy;
    const std::string bytes = CJSONWrapper::EncodeFileData(jsonText, ENCRYPTION_PROTECTED);
    const std::string temporary = m_name + TemporarySuffix;

    SPrevious previous;
    SFileIOResult result = ReadPrevious(previous, sync);
    if (result.status != FILEIO_SUCCESS)
        return result;
    result = m_fileIO->WriteFileBytes(temporary, policy, bytes.data(), bytes.size(), sync);
    if (result.status == FILEIO_OPEN_FAILED)
    {
        result.message = StringHelper::Format("Failed to open file (%s) for writing", m_name);
        return result;
    }
    if (result.status == FILEIO_SUCCESS && !HoldsBytes(temporary, bytes))
        result = Failure(StringHelper::Format("%s did not read back as written", temporary));
    if (result.status == FILEIO_SUCCESS)
        result = KeepPrevious(previous, sync);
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
    result.requested = result.transferred = bytes.size();
    result.message = StringHelper::Format("Successful write to: %s", m_name);
    return result;
}

SFileIOResult CSaveFile::ReadPrevious(SPrevious& previous, IFile::eWriteSyncBehaviour sync)
{
    json_spirit::mObject object;
    std::string fullPath;
    previous.state = ReadFile(m_name, object, &fullPath, &previous.bytes);
    // An unreadable file must not become the backup, nor vanish under the new save.
    if (previous.state == eFileState::Damaged && !fullPath.empty())
        KeepDamaged(*m_fileIO, fullPath);
    SFileIOResult result;
    result.status = FILEIO_SUCCESS;
    // The temporary file about to be rewritten may be the only good copy (a write that died
    // after it was complete): it takes the name first, or nothing is written.
    const std::string temporary = m_name + TemporarySuffix;
    if (previous.state == eFileState::Read || m_recovery != eRecovery::TemporaryThenBackup ||
        ReadFile(temporary, object) != eFileState::Read)
        return result;
    result = m_fileIO->ReplaceFile(temporary, m_name, m_fileIO->DocumentPolicy, sync);
    if (result.status == FILEIO_SUCCESS)
        previous.state = ReadFile(m_name, object, &fullPath, &previous.bytes);
    return result;
}

SFileIOResult CSaveFile::KeepPrevious(const SPrevious& previous, IFile::eWriteSyncBehaviour sync)
{
    if (previous.state == eFileState::Read)
        return m_fileIO->WriteWholeFile(m_name + BackupSuffix, m_fileIO->DocumentPolicy,
                                        previous.bytes.data(), previous.bytes.size(), sync);
    SFileIOResult result;
    result.status = FILEIO_SUCCESS;
    return result;
}

bool CSaveFile::HoldsBytes(const std::string& name, const std::string& expected)
{
    std::string bytes;
    return m_fileIO->ReadWholeFile(name, m_fileIO->DocumentPolicy, bytes, expected.size()).status ==
               FILEIO_SUCCESS &&
           bytes == expected;
}

CSaveFile::eFileState CSaveFile::ReadFile(const std::string& name, json_spirit::mObject& object,
                                          std::string* fullPath, std::string* fileBytes)
{
    if (!m_fileIO || !m_fileIO->FileExists(name, m_fileIO->DocumentPolicy))
        return eFileState::Missing;
    std::string bytes;
    SFileIOResult read =
        m_fileIO->ReadWholeFile(name, m_fileIO->DocumentPolicy, bytes, CJSONWrapper::MaxFileSize, fullPath);
    // Decoding deciphers in place; the caller may want the bytes as stored.
    std::string decoded = fileBytes ? bytes : std::move(bytes);
    json_spirit::mValue value;
    if (read.status == FILEIO_SUCCESS &&
        CJSONWrapper(m_fileIO).ParseJSONData(reinterpret_cast<uint8_t*>(decoded.data()), decoded.size(),
                                             value, true) &&
        value.type() == json_spirit::obj_type)
    {
        object = std::move(value.get_obj());
        if (fileBytes)
            *fileBytes = std::move(bytes);
        return eFileState::Read;
    }
    SKY_LOG("The save file %s is damaged: %s", name,
            read.status == FILEIO_SUCCESS ? std::string("not a JSON object") : read.message);
    return eFileState::Damaged;
}

CSaveFile::SReadResult CSaveFile::Read()
{
    SReadResult result;
    std::string fullPath;
    eFileState main = ReadFile(m_name, result.object, &fullPath);
    if (main == eFileState::Read)
    {
        result.source = eSource::Main;
        return result;
    }
    if (main == eFileState::Damaged)
    {
        result.damaged = true;
        if (!fullPath.empty())
            KeepDamaged(*m_fileIO, fullPath);
    }
    if (m_recovery == eRecovery::TemporaryThenBackup &&
        ReadFile(m_name + TemporarySuffix, result.object) == eFileState::Read)
        result.source = eSource::Temporary;
    else if ((m_recovery == eRecovery::TemporaryThenBackup || result.damaged) &&
             ReadFile(m_name + BackupSuffix, result.object) == eFileState::Read)
        result.source = eSource::Backup;
    return result;
}

bool CSaveFile::Peek(json_spirit::mObject& object)
{
    return ReadFile(m_name, object) == eFileState::Read;
}

void CSaveFile::Delete()
{
    if (!m_fileIO)
        return;
    for (const std::string& name : {m_name, m_name + TemporarySuffix, m_name + BackupSuffix})
        m_fileIO->FileDelete(name, m_fileIO->DocumentPolicy);
}
