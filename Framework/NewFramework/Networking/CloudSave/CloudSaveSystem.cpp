/*
 * Drives a derived cloud back end and keeps its document as a file on disk. Init names the
 * document and starts the back end once, Process then paces its Update, and ImportFile and
 * WriteLocalCopy carry whole files between the documents folder and the back end.
 */
#include "Networking/CloudSave/CloudSaveSystem.h"

#include "IO/File/BaseFileIO.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

void CCloudSaveSystem::Init(const std::string& name, void* context)
{
    if (m_initialised)
        return;
    m_name = name;
    // A back end whose check runs on a thread of its own sets the flag itself: a false result
    // leaves it to that thread.
    if (Initialise(context))
        m_initialised = true;
}

void CCloudSaveSystem::Process(float dt)
{
    m_timer -= dt;
    if (m_timer < 0.0f)
    {
        // Restarts from the full interval and drops the overshoot: with an interval of 5 and a
        // timer at -0.3, the next 5 seconds of steps pass before Update runs again.
        m_timer = m_interval;
        Update();
    }
}

void CCloudSaveSystem::ImportFile(const std::string& path)
{
    if (!m_initialised || !m_fileIO)
        return;
    std::string bytes;
    if (m_fileIO->ReadWholeFile(path, m_fileIO->DocumentPolicy, bytes, CJSONWrapper::MaxFileSize).status !=
            FILEIO_SUCCESS ||
        bytes.empty())
        return;
    // The local copy is written whatever SaveData returns.
    SaveData(bytes.data(), static_cast<int32_t>(bytes.size()));
    WriteLocalCopy(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

bool CCloudSaveSystem::WriteLocalCopy(const void* bytes, uint32_t size)
{
    if (!m_fileIO)
        return false;
    SFileIOResult result =
        m_fileIO->WriteWholeFile(GetName(), m_fileIO->DocumentPolicy, bytes, size, IFile::WRITE_SYNC);
    if (result.status != FILEIO_SUCCESS)
        SKY_LOG("Could not keep the cloud copy: %s", result.message);
    return result.status == FILEIO_SUCCESS;
}

std::string CCloudSaveSystem::GetStatusText() const
{
    if (m_statusWords[0] == 0 && m_statusWords[1] == 0)
        return std::string();
    return StringHelper::Format("0x%x:0x%x", m_statusWords[0], m_statusWords[1]);
}
