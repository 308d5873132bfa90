#include "AdServer/AdManager.h"

#include "BaseApplication/App.h"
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
    if (auto delay = object.find("delay"); delay != object.end())
    {
        const bool number =
            delay->second.type() == json_spirit::int_type || delay->second.type() == json_spirit::real_type;
        if (!number || delay->second.get_real() < 0.0)
            return false;
        provider.Delay = static_cast<float>(delay->second.get_real());
    }
    if (auto amount = object.find("amount"); amount != object.end())
    {
        if (amount->second.type() != json_spirit::int_type || amount->second.get_int64() < 0 ||
            amount->second.get_int64() > INT32_MAX)
            return false;
        provider.Amount = amount->second.get_int();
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
            SKY_LOG("Ads: a provider entry is not {\"name\": text, \"fill\": bool, \"delay\": seconds, "
                    "\"amount\": count}; skipped");
    }
    m_Providers = std::move(configured);
    m_Interfaces.clear();
}

std::vector<C_AdManager::SAdInterface>& C_AdManager::InterfacesOf(const std::string& adName)
{
    auto [found, added] = m_Interfaces.try_emplace(adName);
    if (added)
        for (const SProvider& provider : m_Providers)
        {
            SAdInterface ad;
            ad.Provider = provider;
            found->second.push_back(ad);
        }
    return found->second;
}

int32_t C_AdManager::GetAdState(const std::string& adName) const
{
    auto found = m_Interfaces.find(adName);
    int32_t highest = ADSTATE_NULL;
    if (found != m_Interfaces.end())
        for (const SAdInterface& ad : found->second)
            highest = std::max(highest, ad.State);
    return highest;
}

bool C_AdManager::RequestAd(const std::string& adName, const std::string& rewardType)
{
    std::vector<SAdInterface>& ads = InterfacesOf(adName);
    auto any = [&](int32_t state)
    {
        return std::any_of(ads.begin(), ads.end(),
                           [state](const SAdInterface& ad) { return ad.State == state; });
    };
    if (ads.empty() || any(ADSTATE_PLAYING))
        return false;
    if (any(ADSTATE_ADREADY))
        return true;
    for (SAdInterface& ad : ads)
        if ((ad.State == ADSTATE_INIT || ad.State == ADSTATE_NOFILL) && ad.RetryLeft <= 0.0f)
        {
            ad.State = ADSTATE_FETCHING;
            ad.FetchLeft = ad.Provider.Delay;
            ad.RewardType = rewardType;
            const bool wifi = m_pApp && m_pApp->GetConnectionType() == 1;
            ad.RetryLeft = wifi ? WifiRetrySeconds : OtherRetrySeconds;
            return true;
        }
    return false;
}

bool C_AdManager::ShowAd(const std::string& adName, const std::string& rewardType)
{
    for (SAdInterface& ad : InterfacesOf(adName))
        if (ad.State == ADSTATE_ADREADY)
        {
            ad.State = ADSTATE_PLAYING;
            ad.PlayLeft = PlaySeconds;
            ad.RewardType = rewardType;
            m_CurrentProvider = ad.Provider.Name;
            Notify(&IAdListener::AdStarted);
            return true;
        }
    return false;
}

float C_AdManager::GetPlaySecondsLeft() const
{
    for (const auto& [name, ads] : m_Interfaces)
        for (const SAdInterface& ad : ads)
            if (ad.State == ADSTATE_PLAYING)
                return std::max(ad.PlayLeft, 0.0f);
    return 0.0f;
}

void C_AdManager::Notify(void (IAdListener::*operation)())
{
    for (IAdListener* listener : AdListenerList(m_Listeners))
        (listener->*operation)();
}

void C_AdManager::Update(float elapsedSeconds)
{
    m_SecondsRunning += elapsedSeconds;
    for (auto& [name, ads] : m_Interfaces)
        for (SAdInterface& ad : ads)
        {
            ad.RetryLeft -= elapsedSeconds;
            if (ad.State == ADSTATE_FETCHING && (ad.FetchLeft -= elapsedSeconds) <= 0.0f)
            {
                ad.State = ad.Provider.Fill ? ADSTATE_ADREADY : ADSTATE_NOFILL;
                Notify(ad.Provider.Fill ? &IAdListener::AdAvailable : &IAdListener::AdUnavailable);
            }
            else if (ad.State == ADSTATE_PLAYING && (ad.PlayLeft -= elapsedSeconds) <= 0.0f)
                FinishPlaying(ad);
        }
}

void C_AdManager::FinishPlaying(SAdInterface& ad)
{
    ad.State = ADSTATE_INIT;
    ad.RetryLeft = 0.0f;
    const std::string reward = ad.RewardType;
    const int32_t amount = ad.Provider.Amount;
    for (IAdListener* listener : AdListenerList(m_Listeners))
        listener->AdRewardReceived(reward, amount);
    for (IAdListener* listener : AdListenerList(m_Listeners))
        listener->AdEnded(false);
    if (m_pEvents)
        m_pEvents->QueueEvent(new CAdRewardEvent(reward, "", amount));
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
        listener->AdEnded(false);
    if (m_pEvents)
        m_pEvents->QueueEvent(new CAdRewardEvent(paid.Name, paid.Label, paid.Value));
    return true;
}
