#include "Networking/WMAPI/WMSKUSettings.h"

#include "BaseApplication/BasePointers.h"
#include "Events/EventManager.h"
#include "IO/File/BaseFileIO.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <fstream>
#include <sstream>
#include <utility>

namespace
{
constexpr int32_t MaxRecordedFailedAttempt = 2;
}

WMSKUSettings* WMSKUSettings::GetInstance()
{
    static WMSKUSettings instance;
    return &instance;
}

std::vector<std::string> WMSKUSettings::BuildCandidates(const std::string& version, int32_t major,
                                                        int32_t minor, const std::string& platform,
                                                        const std::string& family)
{
    std::vector<std::string> candidates = {version + "-" + platform + "-" + family, version + "-" + platform,
                                           version};
    const std::string shortVersion = StringHelper::Format("%d.%d", major, minor);
    if (shortVersion != version)
        candidates.push_back(shortVersion);
    candidates.push_back("Default");
    return candidates;
}

void WMSKUSettings::Reset()
{
    *this = WMSKUSettings();
}

void WMSKUSettings::Init(const IBasePointers* services, int32_t appId, int32_t skuId,
                         std::vector<std::string> candidates, const std::string& folder,
                         std::function<void()> onReady)
{
    m_pFileIO = services ? services->m_pFileIO : nullptr;
    m_pEvents = services ? services->m_pEventManager : nullptr;
    m_Candidates = std::move(candidates);
    m_OnReady = std::move(onReady);
    if (m_pFileIO)
    {
        CJSONWrapper json(m_pFileIO);
        m_Settings = json.ReadDocumentIfPresent(CacheFile);
        m_bHasCache = !m_Settings.empty();
        if (m_bHasCache)
            Post(new WMSKUSettingsCacheAvailableEvent);
    }
    Refresh(0);
}

bool WMSKUSettings::Download(json_spirit::mObject& settings) const
{
    if (!m_Host.empty())
    {
        SKY_LOG("Settings: no settings server is supported (host %s); staying offline", m_Host);
        return false;
    }
    if (m_LocalFile.empty() || !m_pFileIO)
        return false;
    // A file of the machine named on the command line, not one of the game's.
    std::ifstream file(m_LocalFile, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    json_spirit::mValue value;
    CJSONWrapper json(m_pFileIO);
    if (!file || !json.ParseUnencryptedJSONData(text.str(), value, true) ||
        value.type() != json_spirit::obj_type || value.get_obj().empty())
    {
        SKY_LOG("Settings: %s is not a JSON object of settings", m_LocalFile);
        return false;
    }
    settings = value.get_obj();
    return true;
}

void WMSKUSettings::Refresh(int32_t attempt)
{
    m_bDownloading = true;
    json_spirit::mObject settings;
    const bool ok = Download(settings);
    m_bDownloading = false;
    if (!ok)
    {
        if (attempt <= MaxRecordedFailedAttempt)
            m_LastFailedAttempt = attempt;
        return;
    }
    const bool first = !m_bDownloaded;
    const bool changed = settings != m_Settings;
    m_Settings = std::move(settings);
    m_bDownloaded = true;
    if (m_pFileIO)
    {
        CJSONWrapper json(m_pFileIO);
        json.Write(json_spirit::mValue(m_Settings), CacheFile, ENCRYPTION_NONE, IFile::WRITE_SYNC);
    }
    if (first)
    {
        Post(new WMSKUSettingsAvailableEvent);
        if (m_OnReady)
            m_OnReady();
    }
    else if (changed)
        Post(new WMSKUSettingsUpdatedEvent);
}

json_spirit::mValue WMSKUSettings::GetValue(const std::string& key, bool fallBackToCache) const
{
    auto found = m_Settings.find(key);
    return found == m_Settings.end() ? json_spirit::mValue() : found->second;
}

void WMSKUSettings::Post(IEvent* event) const
{
    if (m_pEvents)
        m_pEvents->QueueEvent(event);
    else
        delete event;
}
