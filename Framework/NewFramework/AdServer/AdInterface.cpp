/*
 * Turns a provider's reports into state changes, listener notifications and queued events for one
 * currency's ad system. ShowAds picks the show call from the currency's format and remembers the
 * reward key; the On* operations then move m_State, which the manager reads to decide what to
 * fetch or show. State is set before the listeners are called, so a listener that asks the manager
 * sees the new state.
 */
#include "AdServer/AdInterface.h"

#include "AdServer/AdManager.h"
#include "Utilities/Assert.h"
#include "Utilities/Logger.h"

const char* AdStateName(int32_t state)
{
    switch (state)
    {
    case ADSTATE_INIT:
        return "INIT";
    case ADSTATE_FETCHING:
        return "FETCH";
    case ADSTATE_NOFILL:
        return "NOFILL";
    case ADSTATE_ADREADY:
        return "ADREADY";
    case ADSTATE_PLAYING:
        return "PLAYING";
    default:
        return "UNKNOWN";
    }
}

C_AdInterface::C_AdInterface(std::string providerName, C_AdManager* manager, const sCurrencyData& currency)
    : m_ProviderName(std::move(providerName)), m_Format(currency.format), m_Currency(currency.name),
      m_pManager(manager)
{
}

bool C_AdInterface::ShowAds(const tRewardTypeKey& key)
{
    switch (m_Format)
    {
    case ADFORMAT_INTERSTITIAL:
        // Drops the key of an earlier show, since an interstitial is shown without one.
        m_RewardKey.clear();
        return ShowInterstitial();
    case ADFORMAT_REWARDED:
        m_RewardKey = key;
        return ShowRewardedAd(key);
    case ADFORMAT_OFFERWALL:
        m_RewardKey = key;
        return ShowOfferwall();
    }
    SKY_ASSERT(false, "Unsupported Ad Format");
    return false;
}

void C_AdInterface::OnInitialised()
{
    // Leaves ADSTATE_NULL, a state in which the manager's FetchAds passes the system over.
    m_bInitialised = true;
    m_State = ADSTATE_INIT;
}

void C_AdInterface::OnFetchStarted()
{
    // An ad that is already loaded stays showable while another fetch runs.
    if (m_State != ADSTATE_ADREADY)
        m_State = ADSTATE_FETCHING;
}

void C_AdInterface::OnAdReady()
{
    m_State = ADSTATE_ADREADY;
    m_pManager->NotifyListeners([](IAdListener& listener) { listener.AdAvailable(); });
}

void C_AdInterface::OnNoFill()
{
    m_State = ADSTATE_NOFILL;
    // The listeners hear of it once the system has moved behind the currency's others.
    m_pManager->SystemHadNoFill(*this);
    m_pManager->NotifyListeners([](IAdListener& listener) { listener.AdUnavailable(); });
}

void C_AdInterface::OnAdStarted()
{
    m_State = ADSTATE_PLAYING;
    SKY_LOG("[ADS] Ad started: %s of currency '%s'", m_ProviderName, m_Currency);
    m_pManager->NotifyListeners([](IAdListener& listener) { listener.AdStarted(); });
}

void C_AdInterface::OnAdEnded(bool failed)
{
    // Only a playing system goes back to INIT. If the next ad was reported ready during playback,
    // ADREADY survives the end of the old one.
    if (m_State == ADSTATE_PLAYING)
        m_State = ADSTATE_INIT;
    const eAdFormat format = m_Format;
    SKY_LOG("[ADS] Ad ended%s: %s of currency '%s'", failed ? " (failed to show)" : "", m_ProviderName,
            m_Currency);
    m_pManager->NotifyListeners([failed, format](IAdListener& listener)
                                { listener.AdEnded(failed, format); });
    m_pManager->QueueEvent(new CAdEndedEvent(failed, format));
}

void C_AdInterface::OnFailedToShow()
{
    m_pManager->NotifyListeners([](IAdListener& listener) { listener.AdFailedToShow(); });
}

void C_AdInterface::OnReward(uint32_t amount)
{
    const std::string currency = m_Currency;
    SKY_LOG("[ADS] Ad reward: %u of currency '%s' for '%s'", amount, currency, m_RewardKey);
    m_pManager->NotifyListeners([&currency, amount](IAdListener& listener)
                                { listener.AdRewardReceived(currency, amount); });
    // The key is the one stored by the last ShowAds, so the event can tell which reward was asked
    // for.
    m_pManager->QueueEvent(new CAdRewardEvent(currency, m_RewardKey, amount));
}

std::string C_AdInterface::GetPlacementName(const std::string& key) const
{
    auto found = m_PlacementNameMapping.find(key);
    return found != m_PlacementNameMapping.end() ? found->second : m_DefaultPlacementName;
}
