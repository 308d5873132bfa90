#include "Platform/Linux/LocalCloudSave.h"

#include "IO/File/BaseFileIO.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/Logger.h"

CLocalCloudSave::CLocalCloudSave(CBaseFileIO* fileIO, std::string containerFolder, bool available)
    : CCloudSaveSystem(fileIO), m_container(std::move(containerFolder)), m_availableSetting(available)
{
    m_interval = UpdateInterval;
}

void CLocalCloudSave::SetAvailable(bool available)
{
    m_availableSetting = available;
    if (!available)
        m_available = false;
}

std::string CLocalCloudSave::GetDocumentPath() const
{
    return m_container + "/Documents/" + GetName();
}

bool CLocalCloudSave::Initialise(void*)
{
    m_available =
        m_availableSetting && m_fileIO && !m_container.empty() && CBaseFileIO::IsSafeName(GetName());
    if (!m_available)
        return false;
    FetchDocument();
    return true;
}

void CLocalCloudSave::Update()
{
    if (!m_availableSetting)
        return;
    if (!m_initialised)
        m_initialised = Initialise(nullptr);
    else
    {
        m_available = true;
        FetchDocument();
    }
}

void CLocalCloudSave::FetchDocument()
{
    const std::string path = GetDocumentPath();
    m_lastResult = true;
    if (!m_fileIO->FileExists(path, m_fileIO->ExternalPolicy))
        return;
    std::string bytes;
    m_lastResult =
        m_fileIO->ReadWholeFile(path, m_fileIO->ExternalPolicy, bytes, CJSONWrapper::MaxFileSize).status ==
        FILEIO_SUCCESS;
    if (m_lastResult && bytes != m_lastSeen && !bytes.empty())
    {
        m_lastSeen = bytes;
        WriteLocalCopy(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
}

bool CLocalCloudSave::SaveData(const void* bytes, int32_t size)
{
    if (!m_available || size <= 0)
        return false;
    SFileIOResult result = m_fileIO->WriteWholeFile(GetDocumentPath(), m_fileIO->ExternalPolicy, bytes,
                                                    static_cast<uint64_t>(size), IFile::WRITE_SYNC);
    m_lastResult = result.status == FILEIO_SUCCESS;
    if (m_lastResult)
        m_lastSeen.assign(static_cast<const char*>(bytes), static_cast<size_t>(size));
    else
        SKY_LOG("Could not save the cloud document: %s", result.message);
    return m_lastResult;
}
