/*
 * Runs one ad request as a small state machine, driven from two sides: the loading screen calls
 * ProcessLoaderFrame each frame, and the ad manager answers through the listener methods. The
 * callbacks mostly just record a state, and the next loader frame acts on it, opening an alert
 * where one is due and giving up. Finished is the state that lets the loading screen end, so every
 * path has to reach it. The shop button at the end is one way into the flow, through
 * ShowRewardedAdPopup.
 */
#include "Game/Screens/Generic/Menu/RewardedAdPopup.h"

#include "AdServer/AdManager.h"
#include "Analytics/JZAnalytics.h"
#include "BaseApplication/Input.h"
#include "BaseApplication/ScreenManager.h"
#include "Events/EventManager.h"
#include "Game/Objects/UI/GameColours.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/Popups/AlertScreen.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"

namespace
{
constexpr const char* ZedezoMoneyAd = "zedezomoney";
constexpr const char* InterstitialAd = "interstitial";
constexpr float AdLoadingPriority = -20.0f;
constexpr float AdAlertPriority = -10.0f;
constexpr uint32_t EarnLabelText = 165;
constexpr const char* EarnFont = "oetztype_30";
// Bit 2 of a touch's state: the touch has just ended.
constexpr uint32_t TouchTapped = 4;

void SendVideoEvent(const char* name, std::map<std::string, std::string> parameters)
{
    SAnalyticsEvent event(name);
    for (auto& [key, value] : parameters)
        event.AddParameter(key, value);
    JZAnalytics::GetInstance()->SendEvent(event, true, eAnalyticsChannel::Global, 2);
}
} // namespace

CRewardedAdPopup::CRewardedAdPopup(CGameSystemPointers* pointers, std::string adName, std::string rewardType,
                                   std::string action)
    : IAdListener(pointers ? pointers->m_pAdManager : nullptr), m_pPointers(pointers),
      m_AdName(std::move(adName)), m_RewardType(std::move(rewardType)), m_Action(std::move(action))
{
    s_pInstance = this;
}

CRewardedAdPopup::~CRewardedAdPopup()
{
    // Clears the pointer only if it is this object's, so that ShowRewardedAdPopup can start a new
    // flow afterwards.
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

void CRewardedAdPopup::ProcessLoaderFrame(const GameTime& time)
{
    // The count runs across all states and is not reset when an ad starts. If the ad begins at 8
    // s, a tap ends the wait from just 2 s into it.
    m_Waited += time.deltaSeconds;
    const bool tapped =
        m_pPointers && m_pPointers->m_pInput && m_pPointers->m_pInput->TouchHasFlags(0, TouchTapped);
    if (m_Waited > GiveUpSeconds &&
        (m_State == Requested || m_State == ShowAsked || (m_State == Playing && tapped)))
    {
        GiveUp();
        return;
    }
    C_AdManager* ads = m_pPointers ? m_pPointers->m_pAdManager : nullptr;
    // StartLoading sets Waiting. Both branches leave it at once, so the ad is asked for in a
    // single frame.
    if (m_State == Waiting)
    {
        if (ads && ads->IsAdReady(m_AdName))
            ShowAd();
        else
            FetchAd();
    }
    // A separate test rather than a branch of the one above: a fetch or a show refused on the spot
    // is answered in this same frame.
    if (m_State == NoAd)
    {
        if (m_AdName == ZedezoMoneyAd)
            Alert("NO VIDEOS AVAILABLE", "Please try again later.");
        GiveUp();
    }
    else if (m_State == FailedToShow)
    {
        // An interstitial that fails ends without a word to the player.
        if (m_AdName != InterstitialAd)
            Alert("AN ERROR HAS OCCURRED", "Please check your internet connection, and try again.");
        GiveUp();
    }
}

void CRewardedAdPopup::FetchAd()
{
    // Set before the call, because AdAvailable acts only in this state and an answer may come
    // while FetchAds runs.
    m_State = Requested;
    C_AdManager* ads = m_pPointers ? m_pPointers->m_pAdManager : nullptr;
    if (!ads || !ads->FetchAds(m_AdName, m_RewardType))
        AdUnavailable();
    else if (ads->IsAdReady(m_AdName))
        ShowAd();
}

void CRewardedAdPopup::ShowAd()
{
    // Set before the call, so that an AdStarted arriving during it finds the state it needs to
    // move on to Playing.
    m_State = ShowAsked;
    C_AdManager* ads = m_pPointers ? m_pPointers->m_pAdManager : nullptr;
    if (!ads || !ads->ShowAds(m_AdName, m_RewardType))
    {
        // Only records the failure; the loader frame shows the alert and gives up. No
        // videoWatchStart goes out for a refused ad.
        AdFailedToShow();
        return;
    }
    SendVideoEvent(
        "videoWatchStart",
        {{"video_provider", ads->m_LastShownProvider}, {"action", m_Action}, {"reward_type", m_RewardType}});
}

// Tells listeners that no ad will come, reports an uncompleted watch and finishes. Finished is not
// among the states that time out, so later frames don't give up a second time.
void CRewardedAdPopup::GiveUp()
{
    if (CEventManager* events = m_pPointers ? m_pPointers->m_pEventManager : nullptr)
        events->QueueEvent(new CAdWillNotShow(m_AdName, m_RewardType, 1));
    SendWatchEnd(false);
    m_State = Finished;
}

void CRewardedAdPopup::SendWatchEnd(bool completed) const
{
    const C_AdManager* ads = m_pPointers ? m_pPointers->m_pAdManager : nullptr;
    SendVideoEvent("videoWatchEnd", {{"completed", completed ? "1" : "0"},
                                     {"video_provider", ads ? ads->m_LastShownProvider : std::string()},
                                     {"reward_type", m_RewardType},
                                     {"reward_amount", "0"}});
}

void CRewardedAdPopup::Alert(const char* title, const char* message) const
{
    CBaseScreen* root = m_pPointers ? m_pPointers->m_pScreenManager : nullptr;
    SAlertScreenData data;
    data.title = title;
    data.text = message;
    OpenChildScreen(root, CAlertScreen::ScreenName, m_pPointers, &data, 0, AdAlertPriority);
}

// A start that comes after the flow gave up is ignored, so a finished loader does not return to
// Playing.
void CRewardedAdPopup::AdStarted()
{
    if (m_State == ShowAsked)
        m_State = Playing;
}

void CRewardedAdPopup::AdEnded(bool failed, eAdFormat format)
{
    // A failure to show is kept, so that the next loader frame can still raise its alert; it then
    // finishes through GiveUp.
    if (m_State != FailedToShow)
        m_State = Finished;
    // Other ad names send no watch end from here.
    if (m_AdName == InterstitialAd)
        SendWatchEnd(!failed);
}

void CRewardedAdPopup::AdAvailable()
{
    if (m_State == Requested)
        ShowAd();
}

// A late refusal must not disturb an ad that is playing or a flow that has ended.
void CRewardedAdPopup::AdUnavailable()
{
    if (m_State != NoAd && m_State != Playing && m_State != Finished)
        m_State = NoAd;
}

void CRewardedAdPopup::AdFailedToShow()
{
    m_State = FailedToShow;
}

void ShowRewardedAdPopup(CGameSystemPointers* pointers, const std::string& adName,
                         const std::string& rewardType, const std::string& action)
{
    if (CRewardedAdPopup::GetInstance())
        return;
    // Once the loading screen has accepted the loader, the loader deletes itself in
    // OnTransitionDone. If it is refused, it is deleted here, which also frees the single instance
    // slot.
    auto* loader = new CRewardedAdPopup(pointers, adName, rewardType, action);
    // Over the screens it covers, which stay.
    if (!StartLoadingScreen(pointers, loader, AdLoadingPriority, false))
        delete loader;
}

CEarnZedezoMoneyButton::CEarnZedezoMoneyButton(CGameSystemPointers* pointers, const std::string& name,
                                               SSpriteInfo* icon, float x, float y)
    : CSpriteButton(pointers ? pointers->m_pInput : nullptr, name, icon, true, 0.0f, 0.0f),
      m_pPointers(pointers)
{
    AddDelegate({15, 8, this});
    const float halfWidth = GetHalfW();
    const float halfHeight = GetHalfH();
    CTextureManager* textures = pointers ? pointers->m_pTextureManager : nullptr;
    AddChild(new CSprite(textures ? textures->GetSpriteInfoPtr("shared_sheet", "add_symbol_green") : nullptr,
                         false, halfWidth - 2.0f, 2.0f - halfHeight));
    const std::shared_ptr<CFont> font =
        pointers && pointers->m_pFontManager ? pointers->m_pFontManager->GetFont(EarnFont) : nullptr;
    auto* label = new CTextObject(
        CVec2(halfWidth + 4.0f, 0.0f), font,
        (pointers && pointers->m_pLoc ? pointers->m_pLoc->GetText(EarnLabelText) : "") + " (AD)");
    label->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_CENTRE);
    label->SetColour(GameColours::White, 0);
    AddChild(label);
    // A fixed text: the ad service reports the amount it pays.
    auto* price = new CTextObject(CVec2(-(halfWidth + 4.0f), 0.0f), font, "$25");
    price->SetAlignment(SPRITE_ALIGN_RIGHT, SPRITE_ALIGN_CENTRE);
    price->SetColour(GameColours::Green, 0);
    AddChild(price);
    const float labelWidth = label->GetScaledW();
    const float priceWidth = price->GetScaledW();
    // The touch takes in the label and the price, the group centred on x.
    if (halfWidth > 0.0f)
        SetHitAreaScale(CVec2((halfWidth + labelWidth + 4.0f + priceWidth) / halfWidth, 1.0f));
    // Shifts the icon so that the whole group is centred on x. With a label 60 wide and a price 30
    // wide the group reaches 30 further to the right, so the icon moves 15 to the left.
    SetXY(x + (labelWidth - priceWidth) * -0.5f, y);
}

void CEarnZedezoMoneyButton::ButtonPressed(CBaseButton* button, SButtonCB& callback)
{
    ShowRewardedAdPopup(m_pPointers, ZedezoMoneyAd, ZedezoMoneyAd, "ZedezoMoneyButton");
}
