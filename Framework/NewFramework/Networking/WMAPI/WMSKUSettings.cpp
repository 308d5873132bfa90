/*
 * Gives the program a single settings object and passes its calls on to an implementation held by
 * shared pointer. Only the list of candidate names is worked out here; loading, refreshing and
 * lookup happen in the implementation. Reset swaps in a new implementation, after which Init has
 * to be called again to hand over the services and ids.
 */
#include "Networking/WMAPI/WMSKUSettings.h"

#include "BaseApplication/BasePointers.h"
#include "Networking/WMAPI/Impl/WMSKUSettingsImpl.h"
#include "Utilities/StringHelper.h"

#include <utility>

WMSKUSettings::WMSKUSettings() : m_pImpl(std::make_shared<WMSKUSettingsImpl>()) {}

WMSKUSettings* WMSKUSettings::GetInstance()
{
    static WMSKUSettings instance;
    return &instance;
}

std::vector<std::string> WMSKUSettings::BuildCandidates(const std::string& version, int32_t major,
                                                        int32_t minor, const std::string& platform,
                                                        const std::string& family)
{
    // Runs from the most specific name to the most general. Version "1.2.3" with 1, 2, "ios" and
    // "phone" gives "1.2.3-ios-phone", "1.2.3-ios", "1.2.3", "1.2" and "Default".
    std::vector<std::string> candidates = {version + "-" + platform + "-" + family, version + "-" + platform,
                                           version};
    const std::string shortVersion = StringHelper::Format("%d.%d", major, minor);
    // A version that is already just major and minor, such as "1.2", would otherwise appear twice.
    if (shortVersion != version)
        candidates.push_back(shortVersion);
    candidates.push_back("Default");
    return candidates;
}

bool WMSKUSettings::Init(const IBasePointers* services, int32_t& appID, int32_t& skuID,
                         std::vector<std::string> skuNames, const std::string& basePath,
                         std::function<void(bool)> onFirstSettings)
{
    // Without services the implementation gets null for both the file IO and the event manager.
    // The ids are only read, though taken by reference, and a negative one wraps to a large
    // unsigned number.
    return m_pImpl->Init(services ? services->m_pFileIO : nullptr, services ? services->m_pEventManager : nullptr,
                         static_cast<uint32_t>(appID), static_cast<uint32_t>(skuID), std::move(skuNames), basePath,
                         std::move(onFirstSettings));
}

void WMSKUSettings::Refresh(int32_t attempt)
{
    m_pImpl->Refresh(static_cast<uint32_t>(attempt));
}

void WMSKUSettings::ApplyLocalSettings(const json_spirit::mObject& settings)
{
    m_pImpl->ApplyLocalSettings(settings);
}

json_spirit::mValue WMSKUSettings::GetValue(const std::string& key, bool useCache) const
{
    return m_pImpl->GetValue(key, useCache);
}

const json_spirit::mObject& WMSKUSettings::GetSettings() const
{
    // Callers get a reference, not a copy; don't hold it across Reset, which lets go of the
    // implementation that supplied it.
    return m_pImpl->GetSettings();
}

bool WMSKUSettings::HasDownloaded() const
{
    return m_pImpl->HasDownloaded();
}

bool WMSKUSettings::HasCachedSettings() const
{
    return m_pImpl->HasCachedSettings();
}

bool WMSKUSettings::IsDownloading() const
{
    return m_pImpl->IsDownloading();
}

uint32_t WMSKUSettings::GetRetryAttempt() const
{
    return m_pImpl->GetRetryAttempt();
}

const std::string& WMSKUSettings::GetBranch() const
{
    return m_pImpl->GetBranch();
}

bool WMSKUSettings::IsOffline() const
{
    return m_pImpl->IsOffline();
}

void WMSKUSettings::Reset()
{
    m_pImpl = std::make_shared<WMSKUSettingsImpl>();
}
