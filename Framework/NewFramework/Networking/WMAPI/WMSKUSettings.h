#pragma once

#include "Events/Event.h"
#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CBaseFileIO;
class CEventManager;
class IBasePointers;

// Settings were downloaded for the first time.
class WMSKUSettingsAvailableEvent : public IEvent
{
};
// The settings of an earlier run were read from the cache.
class WMSKUSettingsCacheAvailableEvent : public IEvent
{
};
// A later download changed the settings.
class WMSKUSettingsUpdatedEvent : public IEvent
{
};

// The remote settings of the game's SKU. No settings server is ours: without a host the
// "download" reads a local settings file (the launcher's --settings-file) when one is given and
// otherwise fails, as it would offline. Downloaded settings are cached in the documents folder
// and read from there at the next Init. The three events are queued for the main thread.
class WMSKUSettings
{
public:
    static constexpr const char* CacheFile = "skusettings.json";

    static WMSKUSettings* GetInstance();

    // The candidate SKU names, most specific first: version with platform and device family,
    // version with platform, version, "major.minor" when it differs from the version, "Default".
    static std::vector<std::string> BuildCandidates(const std::string& version, int32_t major, int32_t minor,
                                                    const std::string& platform, const std::string& family);

    // Where settings come from without a host; empty for none.
    void SetLocalSettingsFile(const std::string& path) { m_LocalFile = path; }
    // A settings server; none is supported, so with a host set the settings stay offline.
    void SetHost(const std::string& host) { m_Host = host; }

    // Reads the cache, then downloads; onReady runs once, after the first download.
    void Init(const IBasePointers* services, int32_t appId, int32_t skuId,
              std::vector<std::string> candidates, const std::string& folder, std::function<void()> onReady);
    // The setting's value; null when it is missing. The cached settings are in force from Init
    // until a download replaces them, so the fall-back changes nothing here.
    json_spirit::mValue GetValue(const std::string& key, bool fallBackToCache) const;
    bool IsDownloading() const { return m_bDownloading; }
    bool HasDownloaded() const { return m_bDownloaded; }
    bool HasCachedSettings() const { return m_bHasCache; }
    int32_t GetLastFailedAttempt() const { return m_LastFailedAttempt; }
    // A new download; a failed one records its attempt number when that is at most 2.
    void Refresh(int32_t attempt);
    const std::vector<std::string>& GetCandidates() const { return m_Candidates; }

    // Back to its state before Init (tests, and a process that starts over).
    void Reset();

private:
    WMSKUSettings() = default;
    bool Download(json_spirit::mObject& settings) const;
    void Post(IEvent* event) const;

    CBaseFileIO* m_pFileIO = nullptr;
    CEventManager* m_pEvents = nullptr;
    std::string m_LocalFile;
    std::string m_Host;
    std::vector<std::string> m_Candidates;
    std::function<void()> m_OnReady;
    json_spirit::mObject m_Settings;
    bool m_bDownloading = false;
    bool m_bDownloaded = false;
    bool m_bHasCache = false;
    int32_t m_LastFailedAttempt = -1;
};
