/*
 * Fetches per-SKU settings in a cycle of two downloads. The first brings a signed build map, from
 * which the branch for this SKU is picked; the branch goes into the hash that names the settings
 * file fetched second. m_bIsDownloading lets one download run at a time, and each callback clears
 * it before taking the next step. A failed step leaves its attempt number in m_RetryAttempt or,
 * from FirstCachedAttempt on, turns to files already in the cache. Delivery raises
 * m_DownloadCount, which tells the first settings from updates.
 */
#include "Networking/WMAPI/Impl/WMSKUSettingsImpl.h"

#include "Events/EventManager.h"
#include "IO/File/BaseFileIO.h"
#include "Networking/WMAPI/Impl/WMJSON.h"
#include "Networking/WMAPI/WMEndpoints.h"
#include "Networking/WMAPI/WMError.h"
#include "Networking/WMAPI/WMFileClient.h"
#include "Networking/WMAPI/WMManager.h"
#include "Networking/WMAPI/WMSKUSettings.h"
#include "Networking/WMAPI/WMSecurity.h"
#include "Utilities/Digests.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <utility>

namespace
{
constexpr const char* DeprecatedStatus = "deprecated";

// The JSON value of file text in either stored format; false when it does not parse.
bool ParseStoredText(CBaseFileIO* fileIO, std::string text, json_spirit::mValue& value)
{
    CJSONWrapper json(fileIO);
    return json.ParseJSONData(reinterpret_cast<uint8_t*>(text.data()), text.size(), value, true);
}

std::string KeysOf(const json_spirit::mObject& settings)
{
    std::string keys;
    for (const auto& [key, value] : settings)
        keys += (keys.empty() ? "" : ",") + key;
    return keys;
}

int32_t StaticEnvironment()
{
    const WMSession* session = GetWMSession();
    return session ? session->GetEnvironment() : -1;
}
} // namespace

std::string WMSKUSettingsImpl::SettingsHash(uint32_t appID, uint32_t skuID, const std::string& branch)
{
    // The branch follows with no separator: app 12, SKU 3 and branch "beta" hash "12_3beta", and
    // an empty branch hashes "12_3".
    return GetMD5Hex(StringHelper::Format("%d_%d%s", appID, skuID, branch));
}

bool WMSKUSettingsImpl::Init(CBaseFileIO* fileIO, CEventManager* events, uint32_t appID, uint32_t skuID,
                             std::vector<std::string> skuNames, const std::string& basePath,
                             std::function<void(bool)> onFirstSettings)
{
    // Refused once settings were delivered, local ones included, or while a download runs, and
    // then no member has changed. After a first cycle that failed it may be called again.
    if (m_DownloadCount > 0 || m_bIsDownloading)
        return false;
    m_pFileIO = fileIO;
    m_pEventManager = events;
    m_AppID = appID;
    m_SkuID = skuID;
    m_SkuNames = std::move(skuNames);
    m_BasePath = basePath;
    m_OnFirstSettings = std::move(onFirstSettings);
    m_SettingsHash = SettingsHash(m_AppID, m_SkuID, "");
    m_bOffline = WMEndpoints::GetStaticBaseURL(StaticEnvironment()).empty();
    if (m_bOffline)
    {
        SKY_LOG("SKU settings: no static host is configured, so no settings are downloaded in this run");
        return true;
    }
    DownloadBuildMap(true, 1);
    return true;
}

void WMSKUSettingsImpl::Refresh(uint32_t attempt)
{
    // Cleared before the download starts, because a start that fails runs the callback at once and
    // may set it again.
    m_RetryAttempt = 0;
    if (!m_bOffline)
        DownloadBuildMap(m_DownloadCount == 0, attempt);
}

void WMSKUSettingsImpl::ApplyLocalSettings(const json_spirit::mObject& settings)
{
    m_Settings = settings;
    DeliverSettings(m_DownloadCount == 0);
}

json_spirit::mValue WMSKUSettingsImpl::GetValue(const std::string& key, bool useCache) const
{
    if (auto found = m_Settings.find(key); found != m_Settings.end())
        return found->second;
    if (useCache)
        if (auto found = m_CachedSettings.find(key); found != m_CachedSettings.end())
            return found->second;
    return json_spirit::mValue();
}

WMFileClientCallback_t WMSKUSettingsImpl::BindCycle(CycleCallback callback, bool first, uint32_t attempt)
{
    // Holds no ownership, so a reply that comes after the object is gone does nothing. It also
    // needs the object to be owned by a shared_ptr; otherwise the weak pointer is empty and every
    // reply is dropped.
    std::weak_ptr<WMSKUSettingsImpl> weak = weak_from_this();
    return [weak, callback, first, attempt](bool success, const std::string& directory, const std::string& name,
                                            const WMError* error)
    {
        if (auto self = weak.lock())
            ((*self).*callback)(success, directory, name, error, first, attempt);
    };
}

void WMSKUSettingsImpl::DownloadBuildMap(bool first, uint32_t attempt)
{
    if (m_bIsDownloading)
        return;
    m_bHasDownloaded = false;
    m_bIsDownloading = true;
    const std::string url = WMEndpoints::GetStaticBaseURL(StaticEnvironment()) +
                            StringHelper::Format("/appdocs/%d/appdocs/skuBranch", m_AppID);
    if (!WMFileClient::Download(url, BindCycle(&WMSKUSettingsImpl::BuildMapDownloadCallback, first, attempt),
                                SHttpTimeoutOptions(), false, true))
    {
        // A failed start goes down the same path as a failed reply, which clears m_bIsDownloading;
        // without that no later cycle could begin.
        const WMError error(kWMErrorRequest, "Failed to send http request for SKU map", "", "", -1);
        BuildMapDownloadCallback(false, "", "", &error, first, attempt);
    }
}

void WMSKUSettingsImpl::BuildMapDownloadCallback(bool success, const std::string& directory,
                                                 const std::string& name, const WMError* error, bool first,
                                                 uint32_t attempt)
{
    // Has to come first: DownloadSettings returns at once while the flag is set, and the cycle
    // would stop after the map.
    m_bIsDownloading = false;
    if (error)
        SKY_LOG("Failed to download sku build map file '%s': %s\n%s\n%s", name, error->type, error->reason,
                error->fix);
    else
    {
        std::unique_ptr<IFile> file = success ? OpenCached(directory, name) : nullptr;
        if (ReadSKUBuildMapFile(file.get()))
        {
            DownloadSettings(first, 1);
            return;
        }
        SKY_LOG("Failed to read freshly downloaded SKU build map");
    }
    if (attempt >= FirstCachedAttempt)
        ProcessCachedBuildMap(directory, name, first, attempt);
    else
        m_RetryAttempt = attempt;
}

bool WMSKUSettingsImpl::ReadSKUBuildMapFile(IFile* file)
{
    if (!file)
    {
        SKY_LOG("Failed to open sku build map file");
        return false;
    }
    std::string text;
    if (!file->ReadString(text))
    {
        SKY_LOG("Failed to read string from SKU build map file");
        return false;
    }
    // Envelope first, then signature, then the map within: nothing from the map is used before its
    // text is verified. m_Branch and m_SettingsHash change only after these checks, so a bad map
    // keeps the previous choice.
    json_spirit::mValue envelope;
    WMMessageResponse response;
    if (!ParseStoredText(m_pFileIO, text, envelope) || envelope.type() != json_spirit::obj_type ||
        !WMJSON::TryParse(response, envelope.get_obj()) || !response.error.type.empty())
    {
        SKY_LOG("Failed to parse SKU build map file");
        return false;
    }
    if (!WMSecurity::Verify("", WMManager::GetInstance()->GetClientKey(), response.data, response.sig))
    {
        SKY_LOG("Failed to verify SKU build map file");
        return false;
    }
    json_spirit::mValue map;
    CJSONWrapper json(m_pFileIO);
    if (!json.ParseUnencryptedJSONData(response.data, map, true) || map.type() != json_spirit::obj_type)
    {
        SKY_LOG("Failed to parse SKU build map");
        return false;
    }
    m_Branch.clear();
    // Names are tried in order and the first with a branch wins: if "A" is deprecated and "B" has
    // "beta", the result is "beta". With no match the branch stays empty and the hash is the one
    // for app and SKU alone, which is still a successful read.
    for (const std::string& skuName : m_SkuNames)
    {
        m_Branch = GetBranchForSKU(map.get_obj(), skuName);
        if (!m_Branch.empty())
            break;
    }
    m_SettingsHash = SettingsHash(m_AppID, m_SkuID, m_Branch);
    return true;
}

// An empty answer stands for an unknown name, a deprecated entry and a missing or non-string
// branch alike, and sends the caller on to the next name. A missing status does not rule an entry
// out.
std::string WMSKUSettingsImpl::GetBranchForSKU(const json_spirit::mObject& map, const std::string& name) const
{
    auto entry = map.find(name);
    if (entry == map.end() || entry->second.type() != json_spirit::obj_type)
        return "";
    const json_spirit::mObject& sku = entry->second.get_obj();
    auto status = sku.find("status");
    if (status != sku.end() && status->second.type() == json_spirit::str_type &&
        status->second.get_str() == DeprecatedStatus)
        return "";
    auto branch = sku.find("branch");
    if (branch == sku.end() || branch->second.type() != json_spirit::str_type)
        return "";
    return branch->second.get_str();
}

void WMSKUSettingsImpl::DownloadSettings(bool first, uint32_t attempt)
{
    if (m_bIsDownloading)
        return;
    m_bHasDownloaded = false;
    m_bIsDownloading = true;
    if (!WMFileClient::DownloadFile(SettingsAppID, SettingsOwner, m_SettingsHash + ".json", true, false,
                                    FILE_PERMISSION_PUBLIC,
                                    BindCycle(&WMSKUSettingsImpl::FileDownloadCallback, first, attempt), true))
    {
        const WMError error(kWMErrorRequest, "Failed to send http request for SKU settings", "", "", -1);
        FileDownloadCallback(false, "", "", &error, first, attempt);
    }
}

void WMSKUSettingsImpl::FileDownloadCallback(bool success, const std::string& directory,
                                             const std::string& name, const WMError* error, bool first,
                                             uint32_t attempt)
{
    m_bIsDownloading = false;
    if (!error && success)
    {
        // Counted only once a file was read, so a bad first file cannot block the first-settings
        // event of a later cycle.
        std::unique_ptr<IFile> file = OpenCached(directory, name);
        if (ReadSKUSettingsFile(file.get(), m_Settings, WMFileClient::GetCachedDigest(directory + "/" + name)))
        {
            DeliverSettings(first);
            return;
        }
        SKY_LOG("Failed to read freshly downloaded SKU settings, all hope is lost?");
    }
    else if (error)
        SKY_LOG("Failed to download sku settings file '%s': %s\n%s\n%s", name, error->type, error->reason,
                error->fix);
    else
        SKY_LOG("Failed to download sku settings file '%s': no error but success == false", name);
    if (attempt >= FirstCachedAttempt)
        ProcessCachedData(directory, name);
    else
        m_RetryAttempt = attempt;
}

bool WMSKUSettingsImpl::ReadSKUSettingsFile(IFile* file, json_spirit::mObject& out,
                                            const std::string& digest) const
{
    if (!file)
    {
        SKY_LOG("Failed to open SKU file");
        return false;
    }
    std::string text;
    if (!file->ReadString(text))
    {
        SKY_LOG("Failed to read SKU file");
        return false;
    }
    // The digest recorded for the cached file is compared with the text as read, before parsing.
    // The 0x02 message therefore means different bytes, and 0x03 below a text that did not parse
    // as an object.
    if (GetSaltedMD5Hex(text) != digest)
    {
        SKY_LOG("Failed to parse SKU file: %s", "SKU file: JSON Parse Error 0x02");
        return false;
    }
    json_spirit::mValue value;
    if (!ParseStoredText(m_pFileIO, text, value) || value.type() != json_spirit::obj_type)
    {
        SKY_LOG("SKU file: JSON Parse Error 0x03");
        return false;
    }
    auto settings = value.get_obj().find("settings");
    if (settings == value.get_obj().end() || settings->second.type() != json_spirit::obj_type)
    {
        SKY_LOG("Couldn't find 'settings' object in SKU file");
        return false;
    }
    // The last step, so any failure above leaves the caller's settings as they were; both callers
    // pass live members.
    out = settings->second.get_obj();
    return true;
}

void WMSKUSettingsImpl::ProcessCachedBuildMap(const std::string& directory, const std::string& name, bool first,
                                              uint32_t attempt)
{
    std::unique_ptr<IFile> file = OpenCached(directory, name);
    if (!file)
        return;
    // Keeps the attempt number instead of starting at 1, so if the settings download fails as
    // well, it goes straight to the cached settings file.
    if (ReadSKUBuildMapFile(file.get()))
        DownloadSettings(first, attempt);
    else
        SKY_LOG("Failed to read cached build map?");
}

void WMSKUSettingsImpl::ProcessCachedData(const std::string& directory, const std::string& name)
{
    // One successful read is enough and is not repeated; a failed one leaves the flag false, so a
    // later cycle can try again. The result stays apart from m_Settings and does not raise
    // m_DownloadCount, so a download that follows can still be the first.
    if (m_bHasCachedSettings)
        return;
    std::unique_ptr<IFile> file = OpenCached(directory, name);
    if (!file)
        return;
    if (!ReadSKUSettingsFile(file.get(), m_CachedSettings, WMFileClient::GetCachedDigest(directory + "/" + name)))
    {
        SKY_LOG("Failed to read cached SKU file into cached data?");
        return;
    }
    m_bHasCachedSettings = true;
    SKY_LOG("SKU settings: kept settings read, keys %s", KeysOf(m_CachedSettings));
    Queue(new WMSKUSettingsCacheAvailableEvent);
}

void WMSKUSettingsImpl::DeliverSettings(bool first)
{
    // State is set before the callback and the event, so whoever they reach sees the new settings.
    // Without an event manager the first-settings callback is skipped too.
    m_bHasDownloaded = true;
    ++m_DownloadCount;
    SKY_LOG("SKU settings: branch \"%s\", keys %s", m_Branch, KeysOf(m_Settings));
    if (!m_pEventManager)
        return;
    if (first)
    {
        if (m_OnFirstSettings)
            m_OnFirstSettings(false);
        Queue(new WMSKUSettingsAvailableEvent);
    }
    else
        Queue(new WMSKUSettingsUpdatedEvent);
}

std::unique_ptr<IFile> WMSKUSettingsImpl::OpenCached(const std::string& directory, const std::string& name) const
{
    // The failed-start paths pass an empty name, so they find no cached file and the fallback ends
    // without a change.
    if (!m_pFileIO || name.empty())
        return nullptr;
    return std::unique_ptr<IFile>(
        m_pFileIO->OpenFile(directory + "/" + name, m_pFileIO->CachePolicy, FILE_READ));
}

void WMSKUSettingsImpl::Queue(IEvent* event) const
{
    // Takes over the event: the manager gets it, or it is deleted here so that it does not leak.
    if (m_pEventManager)
        m_pEventManager->QueueEvent(event);
    else
        delete event;
}
