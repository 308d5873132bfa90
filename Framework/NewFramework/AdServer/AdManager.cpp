#include "AdServer/AdManager.h"

#include "BaseApplication/BasePointers.h"
#include "Events/EventManager.h"
#include "Utilities/Logger.h"

#include <algorithm>

C_AdManager::C_AdManager(CApp* app, CEventManager* events) : m_pApp(app), m_pEvents(events) {}

C_AdManager::~C_AdManager()
{
    // A listener that outlives the manager must not reach into its list.
    for (IAdListener* listener : m_Listeners)
        listener->DetachFromList();
}

void C_AdManager::AddReward(const std::string& name, const std::string& label, int32_t value)
{
    m_Rewards.push_back({name, label, value});
}

void C_AdManager::Init(const std::string& gameId, const IBasePointers* services, uint32_t capabilityFlags)
{
    m_GameId = gameId;
    m_CapabilityFlags = capabilityFlags;
    if (services && services->m_pEventManager)
        m_pEvents = services->m_pEventManager;
    m_bInitialised = true;
}

namespace
{
bool ReadAdProvider(const json_spirit::mValue& entry, C_AdManager::SProvider& provider)
{
    if (entry.type() != json_spirit::obj_type)
        return false;
    const json_spirit::mObject& object = entry.get_obj();
    auto name = object.find("name");
    if (name == object.end() || name->second.type() != json_spirit::str_type ||
        name->second.get_str().empty())
        return false;
    provider.Name = name->second.get_str();
    if (auto fill = object.find("fill"); fill != object.end())
    {
        if (fill->second.type() != json_spirit::bool_type)
            return false;
        provider.Fill = fill->second.get_bool();
    }
    return true;
}
} // namespace

void C_AdManager::Configure(const json_spirit::mObject& settings, const std::string& version, int32_t first,
                            int32_t second, uint32_t flags)
{
    m_ConfigureFlags = flags;
    m_bConfigured = true;
    auto providers = settings.find("providers");
    if (providers == settings.end() || providers->second.type() != json_spirit::array_type)
    {
        SKY_LOG("Ads: the configuration has no \"providers\" array; the built-in provider stays");
        return;
    }
    std::vector<SProvider> configured;
    for (const json_spirit::mValue& entry : providers->second.get_array())
    {
        SProvider provider;
        if (ReadAdProvider(entry, provider))
            configured.push_back(provider);
        else
            SKY_LOG("Ads: a provider entry is not {\"name\": text, \"fill\": bool}; skipped");
    }
    m_Providers = std::move(configured);
}

bool C_AdManager::ShowRewardedAd(const std::string& rewardName)
{
    auto reward = std::find_if(m_Rewards.begin(), m_Rewards.end(),
                               [&](const SReward& entry) { return entry.Name == rewardName; });
    const bool filled = std::any_of(m_Providers.begin(), m_Providers.end(),
                                    [](const SProvider& provider) { return provider.Fill; });
    if (!m_bInitialised || !m_bActive || reward == m_Rewards.end() || !filled)
    {
        SKY_LOG("Ads: no rewarded ad for '%s'", rewardName);
        return false;
    }
    const SReward paid = *reward;
    for (IAdListener* listener : AdListenerList(m_Listeners))
        listener->AdStarted();
    for (IAdListener* listener : AdListenerList(m_Listeners))
        listener->AdRewardReceived(paid.Name, paid.Value);
    for (IAdListener* listener : AdListenerList(m_Listeners))
        listener->AdEnded();
    if (m_pEvents)
        m_pEvents->QueueEvent(new CAdRewardEvent(paid.Name, paid.Label, paid.Value));
    return true;
}
