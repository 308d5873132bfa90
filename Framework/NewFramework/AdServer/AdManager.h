#pragma once

#include "AdServer/AdInterface.h"
#include "AdServer/AdListener.h"
#include "Events/Event.h"
#include "Events/Observer.h"
#include "Utilities/JsonSpirit.h"
#include "Utilities/SecretSettings.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CApp;
class CEventManager;
class IBasePointers;

// The application's ad key, which the game keeps in the manager.
inline constexpr SSecretSetting AdKeySetting = {"ad_key", "SKYRALLY_AD_KEY"};

// An ad ended: shown and closed, or failed to show.
class CAdEndedEvent : public IEvent
{
public:
    CAdEndedEvent(bool failed, eAdFormat format) : m_bFailed(failed), m_Format(format) {}
    bool m_bFailed;
    eAdFormat m_Format;
};

// An ad paid out: the currency, the key of the ad shown and the amount.
class CAdRewardEvent : public IEvent
{
public:
    CAdRewardEvent(std::string currency, std::string rewardKey, uint32_t amount)
        : m_Currency(std::move(currency)), m_RewardKey(std::move(rewardKey)), m_Amount(amount)
    {
    }
    std::string m_Currency;
    std::string m_RewardKey;
    uint32_t m_Amount;
};

// The platform's consent request has been answered.
class CConsentRequestComplete : public IEvent
{
};

// The game's one entry to rewarded videos, interstitials and offer walls. Each registered
// currency has the ad systems its "adManager" configuration names, in order; the manager asks
// them for fetches and shows, rotates a system without fill to the back, runs their retry timers
// and the fetch queue, and passes their reports to its listeners and, as CAdEndedEvent and
// CAdRewardEvent, to the event queue. Main thread; holds no lock.
class C_AdManager : public CObserver<CConsentRequestComplete>
{
public:
    // The provider names of the configuration.
    static constexpr const char* MediationProviderName = "mediation";
    static constexpr const char* OfferwallProviderName = "offerwall";
    static constexpr uint32_t MediationProviderBit = 0x10;
    static constexpr uint32_t OfferwallProviderBit = 0x20;
    // A fetch asked of a system waits this long before the next, longer off Wi-Fi.
    static constexpr float WifiRetrySeconds = 20.0f;
    static constexpr float OtherRetrySeconds = 40.0f;
    static constexpr float FetchQueueSeconds = 2.0f;

    C_AdManager(CApp* game, CEventManager* events);
    ~C_AdManager() override;
    C_AdManager(const C_AdManager&) = delete;
    C_AdManager& operator=(const C_AdManager&) = delete;

    void AddCurrency(const sCurrencyData& currency);
    // Takes the event manager of the services block and subscribes there to consent answers.
    void SetUp(const std::string& gameCode, const IBasePointers* services, uint32_t providerMask);
    // Creates the ad systems the configuration names for each currency. A value of the wrong
    // JSON type is logged and skips its provider or element; the user id is not used.
    void Configure(const json_spirit::mObject& config, const std::string& userId,
                   const sAdPrivacyData& privacy);
    // Null when the provider is unknown, not allowed by the mask, or creates no system.
    C_AdInterface* AddAdSystem(const sCurrencyData& currency, const sAdProviderData& provider);
    // Appends a made system to its currency's list.
    C_AdInterface* AdoptAdSystem(std::unique_ptr<C_AdInterface> system);
    // The retry timers, the systems' own updates and at most one queued fetch.
    void Update(float seconds);

    bool FetchAds(const std::string& currency, const std::string& placementKey);
    bool IsAdReady(const std::string& currency) const { return GetAdState(currency) == ADSTATE_ADREADY; }
    eAdState GetAdState(const std::string& currency) const;
    // True when a ready system was asked to show, whatever it answered.
    bool ShowAds(const std::string& currency, const tRewardTypeKey& key);
    void AppEnteredBackground();
    void AppBecameActive();
    bool IsTrackingAuthorised();
    void HandleEvent(CConsentRequestComplete* event, bool& consumed) override {}

    void AddListener(IAdListener* listener) { m_Listeners.push_back(listener); }
    void RemoveListener(IAdListener* listener);

    // The reports of the systems.
    void SystemHadNoFill(C_AdInterface& system);
    template <typename Notification> void NotifyListeners(Notification notification)
    {
        for (IAdListener* listener : std::vector<IAdListener*>(m_Listeners))
            if (std::find(m_Listeners.begin(), m_Listeners.end(), listener) != m_Listeners.end())
                notification(*listener);
    }
    void QueueEvent(IEvent* event);

    const std::vector<sCurrencyData>& GetCurrencies() const { return m_Currencies; }
    bool IsConfigured() const { return m_bConfigured; }
    const std::vector<std::unique_ptr<C_AdInterface>>& GetAdSystems(const std::string& currency) const;
    const std::deque<std::string>& GetFetchQueue() const { return m_FetchQueue; }
    const std::string& GetGameCode() const { return m_GameCode; }
    uint32_t GetProviderMask() const { return m_ProviderMask; }
    const sAdPrivacyData& GetPrivacy() const { return m_Privacy; }
    bool GetFetchOnLoad() const { return m_bFetchOnLoad; }
    CEventManager* GetEventManager() const { return m_pEvents; }
    const std::vector<IAdListener*>& GetListeners() const { return m_Listeners; }

    // The provider of the system last asked to show.
    std::string m_LastShownProvider;
    // The application's ad key, kept for the ad systems (none reads it); never logged.
    std::string m_AppKey;

private:
    void ReadCurrency(const sCurrencyData& currency, const json_spirit::mObject& object);
    void ReadProvider(const sCurrencyData& currency, const json_spirit::mObject& object);
    bool IsOnWifi() const;
    void ForEachSystem(void (C_AdInterface::*operation)());

    CApp* m_pGame;
    CEventManager* m_pEvents;
    std::vector<IAdListener*> m_Listeners;
    std::map<std::string, std::vector<std::unique_ptr<C_AdInterface>>> m_AdSystems;
    std::vector<sCurrencyData> m_Currencies;
    std::deque<std::string> m_FetchQueue;
    float m_FetchQueueTimer = FetchQueueSeconds;
    std::string m_GameCode;
    uint32_t m_ProviderMask = 0;
    bool m_bFetchOnLoad = false;
    bool m_bTrackingAuthorised = false;
    bool m_bConfigured = false;
    sAdPrivacyData m_Privacy;
};
