#pragma once

#include "AdServer/AdListener.h"
#include "Events/Event.h"
#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CApp;
class CEventManager;
class IBasePointers;

// A rewarded ad paid out: the reward's name, its label and the amount.
class CAdRewardEvent : public IEvent
{
public:
    CAdRewardEvent(std::string rewardName, std::string label, int32_t amount)
        : m_RewardName(std::move(rewardName)), m_Label(std::move(label)), m_Amount(amount)
    {
    }
    std::string m_RewardName;
    std::string m_Label;
    int32_t m_Amount;
};

// The ads on this machine: no network, no ad networks. Providers come from the settings'
// configuration (each an object with "name" and optionally "fill", whether it has ads to show,
// "delay", the seconds a request takes, and "amount", the reward it reports); until configured
// one built-in provider fills every request at once. Each ad name has one ad interface per
// provider, fetched on request and shown when ready; an ad plays for PlaySeconds (a timer, which
// the game shows as a countdown in a window), tells the listeners of its reward and its end, then
// posts CAdRewardEvent through the event queue. Update runs the fetches, the retry timers and the
// playing ad. Main thread.
class C_AdManager
{
public:
    struct SReward
    {
        std::string Name;
        std::string Label;
        int32_t Value = 0;
    };
    struct SProvider
    {
        std::string Name;
        bool Fill = true;
        float Delay = 0.0f;
        int32_t Amount = DefaultRewardAmount;
    };
    enum eAdState : int32_t
    {
        ADSTATE_NULL = 0,
        ADSTATE_INIT = 1,
        ADSTATE_FETCHING = 2,
        ADSTATE_NOFILL = 3,
        ADSTATE_ADREADY = 4,
        ADSTATE_PLAYING = 5,
    };
    static constexpr const char* BuiltInProvider = "local";
    static constexpr int32_t DefaultRewardAmount = 25;
    static constexpr float PlaySeconds = 3.0f;
    // A new request waits this long after the last one, longer off wifi.
    static constexpr float WifiRetrySeconds = 20.0f;
    static constexpr float OtherRetrySeconds = 40.0f;

    C_AdManager(CApp* app, CEventManager* events);
    ~C_AdManager();
    C_AdManager(const C_AdManager&) = delete;
    C_AdManager& operator=(const C_AdManager&) = delete;

    void AddReward(const std::string& name, const std::string& label, int32_t value);
    const std::vector<SReward>& GetRewards() const { return m_Rewards; }
    // Takes the event manager of the services block when it has one.
    void Init(const std::string& gameId, const IBasePointers* services, uint32_t capabilityFlags);
    // Replaces the providers by those of settings' "providers" array; an entry of the wrong
    // shape is logged and skipped.
    void Configure(const json_spirit::mObject& settings, const std::string& version, int32_t first,
                   int32_t second, uint32_t flags);
    bool IsInitialised() const { return m_bInitialised; }
    bool IsConfigured() const { return m_bConfigured; }
    const std::vector<SProvider>& GetProviders() const { return m_Providers; }
    uint32_t GetCapabilityFlags() const { return m_CapabilityFlags; }
    uint32_t GetConfigureFlags() const { return m_ConfigureFlags; }
    // Listeners made with this list register themselves.
    AdListenerList* GetListenerList() { return &m_Listeners; }

    // Shows a rewarded ad for the registered reward of that name; false when the manager is not
    // initialised, no provider fills, or no such reward is registered.
    bool ShowRewardedAd(const std::string& rewardName);

    // The highest state of the ad name's interfaces; ADSTATE_NULL for a name never requested.
    int32_t GetAdState(const std::string& adName) const;
    bool IsAdReady(const std::string& adName) const { return GetAdState(adName) == ADSTATE_ADREADY; }
    // True when an ad is ready or a fetch started; false without providers, while one plays or
    // while no interface is due for a new request.
    bool RequestAd(const std::string& adName, const std::string& rewardType);
    // True when a ready ad started playing.
    bool ShowAd(const std::string& adName, const std::string& rewardType);
    // The provider of the ad shown last.
    const std::string& GetCurrentProviderName() const { return m_CurrentProvider; }
    // The seconds the playing ad has left; 0 while none plays.
    float GetPlaySecondsLeft() const;

    void EnterBackground() { m_bActive = false; }
    void BecomeActive() { m_bActive = true; }
    // About once a second.
    void Update(float elapsedSeconds);
    bool IsTrackingAuthorised() const { return m_bTrackingAuthorised; }

    std::string m_ApplicationKey;
    bool m_bTrackingAuthorised = false;

private:
    struct SAdInterface
    {
        SProvider Provider;
        int32_t State = ADSTATE_INIT;
        float RetryLeft = 0.0f;
        float FetchLeft = 0.0f;
        float PlayLeft = 0.0f;
        std::string RewardType;
    };
    std::vector<SAdInterface>& InterfacesOf(const std::string& adName);
    void Notify(void (IAdListener::*operation)());
    void FinishPlaying(SAdInterface& ad);

    CApp* m_pApp;
    CEventManager* m_pEvents;
    std::vector<SReward> m_Rewards;
    std::vector<SProvider> m_Providers{{BuiltInProvider, true}};
    AdListenerList m_Listeners;
    std::string m_GameId;
    uint32_t m_CapabilityFlags = 0;
    uint32_t m_ConfigureFlags = 0;
    bool m_bInitialised = false;
    bool m_bConfigured = false;
    bool m_bActive = true;
    float m_SecondsRunning = 0.0f;
    std::map<std::string, std::vector<SAdInterface>> m_Interfaces;
    std::string m_CurrentProvider;
};
