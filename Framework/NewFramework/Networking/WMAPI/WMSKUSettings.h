#pragma once

#include "Events/Event.h"
#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class IBasePointers;
class WMSKUSettingsImpl;

// A settings file of the first download cycle was downloaded and read.
class WMSKUSettingsAvailableEvent : public IEvent
{
};
// The kept copy of an earlier download was read because this run's download failed.
class WMSKUSettingsCacheAvailableEvent : public IEvent
{
};
// A settings file of a later cycle was downloaded and read.
class WMSKUSettingsUpdatedEvent : public IEvent
{
};

// The remote settings of the game's SKU: the build map names the branch of the SKU, the branch
// names the settings file, and both come through the cloud file client, which keeps copies for a
// run that cannot reach the server. The downloaded and the kept settings are two stores that
// never merge. The three events are queued for the next frame. Main thread.
class WMSKUSettings
{
public:
    static WMSKUSettings* GetInstance();

    // The candidate SKU names, most specific first: version with platform and device family,
    // version with platform, version, "major.minor" when it differs from the version, "Default".
    static std::vector<std::string> BuildCandidates(const std::string& version, int32_t major, int32_t minor,
                                                    const std::string& platform, const std::string& family);

    // Stores the identity and services and starts the first cycle. Refused (false, nothing
    // changed) after a settings file was read or while a download runs. Without a static host
    // nothing starts: the settings are offline for the run.
    bool Init(const IBasePointers* services, int32_t& appID, int32_t& skuID, std::vector<std::string> skuNames,
              const std::string& basePath, std::function<void(bool)> onFirstSettings);
    // A new cycle at the attempt; the recorded retry attempt goes back to 0.
    void Refresh(int32_t attempt);
    // Settings of the machine's own (the launcher's settings file), taken as a download: the
    // same events, no digest and no kept copy. Needs Init first.
    void ApplyLocalSettings(const json_spirit::mObject& settings);

    // The key's value in the downloaded settings, else (useCache) in the kept ones, else null.
    json_spirit::mValue GetValue(const std::string& key, bool useCache) const;
    // The downloaded settings; read them only when HasDownloaded.
    const json_spirit::mObject& GetSettings() const;
    bool HasDownloaded() const;
    bool HasCachedSettings() const;
    bool IsDownloading() const;
    // The attempt of the last failed download that awaits a retry; 0 after Refresh.
    uint32_t GetRetryAttempt() const;
    // The branch the last build map read chose; empty for none.
    const std::string& GetBranch() const;
    // No static host is configured: no cycle runs in this run.
    bool IsOffline() const;

    // Back to its state before Init (tests, and a process that starts over).
    void Reset();

private:
    WMSKUSettings();

    std::shared_ptr<WMSKUSettingsImpl> m_pImpl;
};
