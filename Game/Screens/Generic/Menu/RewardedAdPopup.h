#pragma once

#include "AdServer/AdListener.h"
#include "Events/Event.h"
#include "Game/Screens/TransitionScreen.h"
#include "Graphics/Objects/ButtonDelegate.h"
#include "Graphics/Objects/SpriteButton.h"

#include <cstdint>
#include <string>

class CGameSystemPointers;

// The rewarded-ad flow gave up: no ad was shown.
class CAdWillNotShow : public IEvent
{
public:
    CAdWillNotShow(std::string adName, std::string rewardType, int32_t flag)
        : m_AdName(std::move(adName)), m_RewardType(std::move(rewardType)), m_Flag(flag)
    {
    }
    std::string m_AdName;
    std::string m_RewardType;
    int32_t m_Flag;
};

// The invisible loader behind a loading screen that gets a rewarded ad shown: it asks the ad
// manager for one, shows it, waits for its end, and gives up after 10 s of waiting (or, while the
// ad plays, on a tap after 10 s). The reward is the application's to grant. At most one lives.
class CRewardedAdPopup : public ITransitionLoader, public IAdListener
{
public:
    enum eState : int32_t
    {
        Created = 0,
        Waiting = 1,
        Requested = 2,
        FailedToShow = 3,
        NoAd = 4,
        ShowAsked = 5,
        Playing = 6,
        Finished = 7,
    };
    static constexpr float GiveUpSeconds = 10.0f;

    CRewardedAdPopup(CGameSystemPointers* pointers, std::string adName, std::string rewardType,
                     std::string action);
    ~CRewardedAdPopup() override;

    static CRewardedAdPopup* GetInstance() { return s_pInstance; }

    bool IsLoadFinished() override { return m_State == Finished; }
    void ProcessLoaderFrame(const GameTime& time) override;
    // The loading screen has gone: the loader goes with it.
    void OnTransitionDone() override { delete this; }
    void StartLoading() override { m_State = Waiting; }

    void AdStarted() override;
    void AdEnded(bool failed, eAdFormat format) override;
    void AdAvailable() override;
    void AdUnavailable() override;
    void AdFailedToShow() override;

    int32_t GetState() const { return m_State; }

private:
    void FetchAd();
    void ShowAd();
    void GiveUp();
    void Alert(const char* title, const char* message) const;
    void SendWatchEnd(bool completed) const;

    static inline CRewardedAdPopup* s_pInstance = nullptr;
    int32_t m_State = Created;
    CGameSystemPointers* m_pPointers;
    std::string m_AdName;
    std::string m_RewardType;
    std::string m_Action;
    float m_Waited = 0.0f;
};

// Starts the flow behind a loading screen over everything; nothing while a flow runs.
void ShowRewardedAdPopup(CGameSystemPointers* pointers, const std::string& adName,
                         const std::string& rewardType, const std::string& action);

// The zedezo-money shop's offer of free zedezo money for a video, its label left and its price
// right of the icon; a press starts the rewarded-ad flow.
class CEarnZedezoMoneyButton : public CSpriteButton, public IButtonDelegate
{
public:
    CEarnZedezoMoneyButton(CGameSystemPointers* pointers, const std::string& name, SSpriteInfo* icon, float x,
                           float y);

    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

private:
    CGameSystemPointers* m_pPointers;
};
