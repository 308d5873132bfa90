#pragma once

#include "AdServer/AdListener.h"
#include "Events/Event.h"
#include "Utilities/JsonSpirit.h"

#include <cstdint>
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
// configuration (each an object with "name" and optionally "fill", whether it has ads to show);
// until configured one built-in provider fills every request. A rewarded ad tells the
// listeners, then posts CAdRewardEvent through the event queue. Main thread.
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
    };
    static constexpr const char* BuiltInProvider = "local";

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

    void EnterBackground() { m_bActive = false; }
    void BecomeActive() { m_bActive = true; }
    // About once a second.
    void Update(float elapsedSeconds) { m_SecondsRunning += elapsedSeconds; }
    bool IsTrackingAuthorised() const { return m_bTrackingAuthorised; }

    std::string m_ApplicationKey;
    bool m_bTrackingAuthorised = false;

private:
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
};
