#pragma once

#include "Networking/WMAPI/WMFileClient.h"
#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CBaseFileIO;
class CEventManager;
class IEvent;
class IFile;

// The worker behind WMSKUSettings: the download cycle of build map and settings file, the
// attempt and kept-copy rule and the two stores. Callbacks hold it weakly, so a reset while a
// download runs drops the late answer.
class WMSKUSettingsImpl : public std::enable_shared_from_this<WMSKUSettingsImpl>
{
public:
    static constexpr const char* SettingsAppID = "wmapi";
    static constexpr const char* SettingsOwner = "skusettings";
    // Kept copies are read only for a cycle at this attempt or later.
    static constexpr uint32_t FirstCachedAttempt = 3;

    // The settings file's name without ".json": MD5 of "<app>_<sku><branch>".
    static std::string SettingsHash(uint32_t appID, uint32_t skuID, const std::string& branch);

    bool Init(CBaseFileIO* fileIO, CEventManager* events, uint32_t appID, uint32_t skuID,
              std::vector<std::string> skuNames, const std::string& basePath,
              std::function<void(bool)> onFirstSettings);
    void Refresh(uint32_t attempt);
    void ApplyLocalSettings(const json_spirit::mObject& settings);

    json_spirit::mValue GetValue(const std::string& key, bool useCache) const;
    const json_spirit::mObject& GetSettings() const { return m_Settings; }
    bool HasDownloaded() const { return m_bHasDownloaded; }
    bool HasCachedSettings() const { return m_bHasCachedSettings; }
    bool IsDownloading() const { return m_bIsDownloading; }
    uint32_t GetRetryAttempt() const { return m_RetryAttempt; }
    bool IsOffline() const { return m_bOffline; }
    const std::string& GetBranch() const { return m_Branch; }

private:
    using CycleCallback = void (WMSKUSettingsImpl::*)(bool success, const std::string& directory,
                                                      const std::string& name, const WMError* error, bool first,
                                                      uint32_t attempt);

    // The file client's callback for a step of the cycle; a reset settings object drops it.
    WMFileClientCallback_t BindCycle(CycleCallback callback, bool first, uint32_t attempt);
    void DownloadBuildMap(bool first, uint32_t attempt);
    void BuildMapDownloadCallback(bool success, const std::string& directory, const std::string& name,
                                  const WMError* error, bool first, uint32_t attempt);
    bool ReadSKUBuildMapFile(IFile* file);
    std::string GetBranchForSKU(const json_spirit::mObject& map, const std::string& name) const;
    void DownloadSettings(bool first, uint32_t attempt);
    void FileDownloadCallback(bool success, const std::string& directory, const std::string& name,
                              const WMError* error, bool first, uint32_t attempt);
    bool ReadSKUSettingsFile(IFile* file, json_spirit::mObject& out, const std::string& digest) const;
    void ProcessCachedBuildMap(const std::string& directory, const std::string& name, bool first,
                               uint32_t attempt);
    void ProcessCachedData(const std::string& directory, const std::string& name);
    // After a settings file was read into the downloaded store.
    void DeliverSettings(bool first);
    std::unique_ptr<IFile> OpenCached(const std::string& directory, const std::string& name) const;
    void Queue(IEvent* event) const;

    json_spirit::mObject m_Settings;
    json_spirit::mObject m_CachedSettings;
    uint32_t m_AppID = 0;
    uint32_t m_SkuID = 0;
    std::vector<std::string> m_SkuNames;
    std::string m_Branch;
    std::string m_SettingsHash;
    std::string m_BasePath = ".";
    bool m_bHasDownloaded = false;
    bool m_bIsDownloading = false;
    uint32_t m_RetryAttempt = 0;
    bool m_bHasCachedSettings = false;
    int32_t m_DownloadCount = 0;
    std::function<void(bool)> m_OnFirstSettings;
    CBaseFileIO* m_pFileIO = nullptr;
    CEventManager* m_pEventManager = nullptr;
    bool m_bOffline = false;
};
