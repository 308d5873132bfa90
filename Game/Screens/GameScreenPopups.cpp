// The game screen's in-game popup queue: one popup at a time, lowest popup type first.
#include "Game/Screens/GameScreen.h"

#include "BaseApplication/ScreenManager.h"

#include "Game/Factories/GameRules.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Screens/Hints/TipsScreen.h"
#include "Game/Screens/InGamePopupData.h"
#include "Game/Screens/Popups/ConfirmationScreen.h"
#include "Loc/Loc.h"
#include "Networking/Legacy/LegacyNetworkQueue.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

#include <algorithm>

namespace
{
// Screens on the HUD that hold the game while they show.
constexpr const char* HudPopupNames[] = {
    "AchievementPopupScreen", "TowerUnlockScreen",         "TowerLevelUpScreen", "WinScreen",
    "CoopWinScreen",          "CoopFreeplayChoice",        "GameOverScreen",     "CoopGameOverScreen",
    "CoopWelcomePopup",       "GenericConfirmationScreen", "TipsPopup",          "HintsPopup",
    "InfoBoxPopUp",           "PuffetHuntInfoScreen",      "PauseScreen",        "ShopPopUp"};
// Screens beside the game screen that hold it too.
constexpr const char* SidePopupNames[] = {"TowerPlacementScreen", "SpecialAgentPopup"};
// The start-of-game hint waits while one of these shows.
constexpr const char* HintBlockerNames[] = {CTransitionScreen::ScreenName, "TipsPopup", "CoopWelcomePopup"};

constexpr float PopupPriority = -1.0f;
constexpr float HintPriority = -0.5f;
constexpr float StartHintSeconds = 12.0f;
constexpr float MainMenuTransitionSeconds = 6.0f;

// Tower types are single bits of the ordinary range.
constexpr uint64_t LowestTowerFlag = 2;
constexpr uint64_t HighestTowerFlag = 0xffffff;
constexpr int32_t Level4Unlock = 3;
constexpr size_t Level4Gateway = 3;
// These tips show whatever the player has seen.
constexpr uint32_t AlwaysShownTips[] = {2048, 0x10000, 0x40000};

enum eStartHintText : uint32_t
{
    EasyHint = 1403,
    ClassicHint = 1410,
    VuraravoriHint = 1407,
    DeflationHint = 1408,
    SandboxHint = 1409,
};
constexpr uint32_t DisconnectTitle = 259;
constexpr uint32_t YesText = 261;
constexpr uint32_t NoText = 262;
constexpr uint32_t ContinueOnServerText = 271;

// Popups of a lower type show first.
bool PopupAfter(const std::unique_ptr<CPopupEvent>& a, const std::unique_ptr<CPopupEvent>& b)
{
    return a->PopupType > b->PopupType;
}

bool IsShowing(const CBaseScreen& screen)
{
    return screen.GetState() != CBaseScreen::STATE_KILLED && screen.GetState() != CBaseScreen::STATE_STOPPED;
}

template <size_t N> bool HasShowingChild(const CBaseScreen* parent, const char* const (&names)[N])
{
    if (!parent)
        return false;
    for (const CBaseScreen* child : parent->GetChildren())
        if (IsShowing(*child) && std::any_of(std::begin(names), std::end(names),
                                             [&](const char* name) { return child->GetName() == name; }))
            return true;
    return false;
}

uint32_t StartHintText(int32_t mode, bool classic, int32_t difficulty)
{
    switch (mode)
    {
    case CGameProfile::Standard:
        if (classic)
            return ClassicHint;
        return difficulty >= EasyDifficulty && difficulty <= ZarodazezeDifficulty
                   ? EasyHint + static_cast<uint32_t>(difficulty)
                   : 0;
    case CGameProfile::Vuraravori:
        return VuraravoriHint;
    case CGameProfile::Deflation:
        return DeflationHint;
    case CGameProfile::Sandbox:
        return SandboxHint;
    default:
        return 0;
    }
}

// Whether the rank opens the unlock's popup rather than a silent record.
bool UnlockShowsPopup(const STowerInfo& info, const CTowerUnlockedEvent& unlock, int32_t rank)
{
    if (rank == static_cast<int64_t>(info.RankToUnlock))
        return true;
    if (unlock.Level == Level4Unlock && (unlock.Path == 0 || unlock.Path == 1))
    {
        const auto& gateways = info.UpgradeGateways[static_cast<size_t>(unlock.Path)];
        if (gateways.size() > Level4Gateway && rank == static_cast<int64_t>(gateways[Level4Gateway].Rank))
            return true;
    }
    return unlock.Level == 0 && unlock.Path == 0 && info.NewTower;
}
} // namespace

void CGameScreen::QueuePopup(std::unique_ptr<CPopupEvent> popup)
{
    if (!popup)
        return;
    m_PopupQueue.push_back(std::move(popup));
    std::push_heap(m_PopupQueue.begin(), m_PopupQueue.end(), PopupAfter);
}

std::unique_ptr<CPopupEvent> CGameScreen::TakeFrontPopup()
{
    std::pop_heap(m_PopupQueue.begin(), m_PopupQueue.end(), PopupAfter);
    std::unique_ptr<CPopupEvent> front = std::move(m_PopupQueue.back());
    m_PopupQueue.pop_back();
    return front;
}

CBaseScreen* CGameScreen::GetHud() const
{
    if (!m_bHudLookedUp)
    {
        m_pHudScreen = nullptr;
        for (CBaseScreen* child : GetChildren())
            if (child->GetName() == HudScreenName && IsShowing(*child))
                m_pHudScreen = child;
        m_bHudLookedUp = true;
    }
    return m_pHudScreen;
}

bool CGameScreen::IsInGamePopupOpen() const
{
    // Without a HUD its popups open on the game screen itself.
    const CBaseScreen* popupParent = GetHud() ? GetHud() : this;
    return HasShowingChild(popupParent, HudPopupNames) || HasShowingChild(GetParent(), SidePopupNames) ||
           HasShowingChild(this, SidePopupNames);
}

bool CGameScreen::OpenPopupScreen(const std::string& name, const IScreenData* data, float priority)
{
    CPuffetsBaseScreen* screen =
        MakeScreenFromTable(m_ScreenTable, name, CurrentParadigm(), m_pSystemPointers);
    if (!screen)
    {
        SKY_LOG("The popup %s could not be made; it is dropped", name);
        return false;
    }
    CBaseScreen* parent = GetHud() ? GetHud() : this;
    parent->AddChildScreen(screen, data, 0, priority);
    return true;
}

void CGameScreen::ProcessPopUps()
{
    ShowStartOfGameHint();
    if (m_PopupQueue.empty() || IsInGamePopupOpen())
        return;
    if (m_PopupQueue.front()->PopupType == CPopupEvent::TowerLeveledUp)
    {
        ShowLevelUps();
        return;
    }
    const std::unique_ptr<CPopupEvent> popup = TakeFrontPopup();
    switch (popup->PopupType)
    {
    case CPopupEvent::CoopWelcome:
    {
        SCoopWelcomePopup data;
        data.Packet = &m_Packet;
        OpenPopupScreen("CoopWelcomePopup", &data, PopupPriority);
        break;
    }
    case CPopupEvent::TowerUnlocked:
        ShowTowerUnlock(static_cast<const CTowerUnlockedEvent&>(*popup));
        break;
    case CPopupEvent::AchievementUnlocked:
    {
        const auto& achievement = static_cast<const CAchievementUnlockedEvent&>(*popup);
        SAchievementPopupData data;
        data.Id = achievement.Id;
        data.Value = achievement.Value;
        if (OpenPopupScreen("AchievementPopupScreen", &data, PopupPriority))
            Pause(false);
        break;
    }
    case CPopupEvent::Disconnect:
        ShowDisconnect(static_cast<const CDisconnectGameEvent&>(*popup));
        break;
    case CPopupEvent::WonGame:
        ShowWin(static_cast<const CWonGameEvent&>(*popup));
        break;
    case CPopupEvent::LostGame:
        ShowLoss(static_cast<const CLostGameEvent&>(*popup));
        break;
    case CPopupEvent::PuffetHuntInfo:
    {
        SPuffetHuntInfoScreenData data;
        OpenPopupScreen("PuffetHuntInfoScreen", &data, PopupPriority);
        break;
    }
    case CPopupEvent::Hint:
        ShowHint(static_cast<const CHintEvent&>(*popup));
        break;
    case CPopupEvent::Tip:
        ShowTip(static_cast<const CTipPopupEvent&>(*popup));
        break;
    default:
        SKY_LOG("******** unknown pop up type (%d) ******", popup->PopupType);
        break;
    }
}

void CGameScreen::ShowStartOfGameHint()
{
    const CBaseScreen* scope = GetParent() ? GetParent() : this;
    if (m_bFirstPopupShown || std::any_of(std::begin(HintBlockerNames), std::end(HintBlockerNames),
                                          [&](const char* name) { return scope->FindChildScreen(name); }))
        return;
    m_bFirstPopupShown = true;
    if (m_Packet.gameType != StandardGame || !m_Packet.isNewGame || m_Packet.masteryEnabled ||
        !m_pGameProfile)
        return;
    const uint32_t textId =
        StartHintText(m_pGameProfile->m_Mode, m_bClassicMode, m_pGameProfile->m_Difficulty);
    SHintsPopupData data;
    data.Text = m_pLoc && textId != 0 ? m_pLoc->GetText(textId) : std::string();
    data.Seconds = StartHintSeconds;
    if (!data.Text.empty())
        OpenPopupScreen("HintsPopup", &data, HintPriority);
}

void CGameScreen::ShowTowerUnlock(const CTowerUnlockedEvent& unlock)
{
    const uint64_t type = unlock.TowerType;
    if (type < LowestTowerFlag || type > HighestTowerFlag || !m_pPlayerProfile)
        return;
    CTowerFactory* towers = m_pSystemPointers->m_pTowerFactory;
    const STowerInfo* info = towers ? towers->GetTowerInfo(type) : nullptr;
    if (info && UnlockShowsPopup(*info, unlock, m_pPlayerProfile->Rank))
    {
        STowerUnlockScreenData data;
        data.TowerType = type;
        data.Path = unlock.Path;
        data.Level = unlock.Level;
        if (OpenPopupScreen("TowerUnlockScreen", &data, PopupPriority))
        {
            Pause(false);
            return;
        }
    }
    // Recorded without a popup, so that the next check does not announce it again.
    if (unlock.Level == Level4Unlock && !m_pPlayerProfile->IsLevel4UpgradeUnlocked(type))
        m_pPlayerProfile->UnlockLevel4Upgrade(type);
    else if (unlock.Level == 0 && !m_pPlayerProfile->IsTowerUnlocked(type))
        m_pPlayerProfile->UnlockTower(type);
    else
        return;
    SavePlayerProfile();
}

void CGameScreen::ShowLevelUps()
{
    STowerLevelUpBundleData bundle;
    while (!m_PopupQueue.empty() && m_PopupQueue.front()->PopupType == CPopupEvent::TowerLeveledUp)
    {
        const std::unique_ptr<CPopupEvent> popup = TakeFrontPopup();
        const auto& levelUp = static_cast<const CTowerLeveledUpEvent&>(*popup);
        bundle.LevelUps.push_back({levelUp.TowerType, levelUp.Path, levelUp.Level});
    }
    if (OpenPopupScreen("TowerLevelUpScreen", &bundle, PopupPriority))
        Pause(false);
}

void CGameScreen::ShowDisconnect(const CDisconnectGameEvent& disconnect)
{
    if (m_bGameOver || (GetParent() && GetParent()->FindChildScreen(CTransitionScreen::ScreenName)))
        return;
    auto text = [this](uint32_t id) { return m_pLoc ? m_pLoc->GetText(id) : std::string(); };
    SGenericConfirmationScreenData data(this, text(DisconnectTitle), disconnect.Message, text(YesText),
                                        text(NoText));
    if (m_pLegacyNetworkQueue)
        data.note = StringHelper::Format(text(ContinueOnServerText),
                                         ServerLabel(m_pLegacyNetworkQueue->GetServerAddress()));
    OpenPopupScreen("GenericConfirmationScreen", &data, PopupPriority);
}

std::string CGameScreen::ServerLabel(const std::string& address)
{
    if (address.starts_with('['))
    {
        const size_t end = address.find(']');
        return end == std::string::npos ? address : address.substr(1, end - 1);
    }
    const size_t colon = address.find(':');
    // More than one colon is a bare IPv6 address, which has no port.
    if (colon == std::string::npos || address.find(':', colon + 1) != std::string::npos)
        return address;
    return address.substr(0, colon);
}

void CGameScreen::ShowWin(const CWonGameEvent& won)
{
    SWinScreenData data;
    data.Experience = won.Experience;
    data.Tokens = won.Tokens;
    data.ZedezoMoney = won.ZedezoMoney;
    data.MedalFlags = won.MedalFlags;
    data.Collectibles = won.Collectibles;
    data.ReverseMedal = won.ReverseMedal;
    data.ClassicMedal = won.ClassicMedal;
    data.TargetRound = m_pGameRules ? m_pGameRules->TargetRound : 0;
    data.GameMode = m_Packet.gameMode;
    data.Difficulty = m_Packet.difficulty;
    data.BossType = m_uBossType;
    data.GoldenPuffetPopped = m_bGoldenPuffetPopped;
    data.HuntPuffetType = m_Packet.puffetHuntType;
    if (m_pGameProfile)
    {
        const CPreferredZedezoInfo& preferred = *m_pGameProfile->GetPreferredZedezoInfo();
        if (preferred.IsValid())
        {
            data.TokenMultiplier = preferred.rewardMultiplier;
            if (m_pPlayerProfile && m_pPlayerProfile->HasSpecialty(preferred.preferredBuilding))
                data.TokenMultiplier *= preferred.buildingBonus + 1.0;
        }
        const CZedezoTeamInfo& team = *m_pGameProfile->GetZedezoTeamInfo();
        if (team.IsValid())
            data.TeamMultiplier = team.rewardMultiplier;
    }
    data.PhoneLayout = CScreenInfo::GetInstance()->tablet == 0;
    OpenPopupScreen(m_bCoopGame ? "CoopWinScreen" : "WinScreen", &data, PopupPriority);
}

void CGameScreen::ShowLoss(const CLostGameEvent& lost)
{
    if (lost.Reason == CLostGameEvent::CoopQuit)
    {
        STransitionScreenData settings;
        settings.maximumTime = MainMenuTransitionSeconds;
        CBaseScreen* root = GetParent() ? GetParent() : m_pSystemPointers->m_pScreenManager;
        OpenThroughLoadingScreen(root, m_pSystemPointers, "MainMenuScreen", nullptr, std::move(settings));
        return;
    }
    if (m_bCoopGame)
    {
        SCoopGameOverScreenPacket data;
        data.GameType = m_Packet.gameType;
        data.Reason = lost.Reason;
        OpenPopupScreen("CoopGameOverScreen", &data, PopupPriority);
        return;
    }
    SGameOverScreenPacket data;
    data.GameType = m_Packet.gameType;
    data.Reason = lost.Reason;
    data.BossType = m_uBossType;
    OpenPopupScreen("GameOverScreen", &data, PopupPriority);
}

void CGameScreen::ShowHint(const CHintEvent& hint)
{
    CPuffetsBaseScreen* screen =
        MakeScreenFromTable(m_ScreenTable, "HintsPopup", CurrentParadigm(), m_pSystemPointers);
    const auto* hints = dynamic_cast<const IHintsPopup*>(screen);
    const int32_t difficulty = m_pGameProfile ? m_pGameProfile->m_Difficulty : m_Packet.difficulty;
    if (!hints || !hints->AcceptsHint(hint.HintId, difficulty))
    {
        if (screen && !hints)
            SKY_LOG("The screen HintsPopup cannot answer for hints; hint %d is dropped", hint.HintId);
        delete screen;
        return;
    }
    SHintsPopupData data;
    data.HintId = hint.HintId;
    (GetHud() ? GetHud() : this)->AddChildScreen(screen, &data, 0, HintPriority);
}

void CGameScreen::ShowTip(const CTipPopupEvent& tip)
{
    const bool always = std::find(std::begin(AlwaysShownTips), std::end(AlwaysShownTips), tip.TipValue) !=
                        std::end(AlwaysShownTips);
    if (!always && !CTipsScreen::ShouldShowTip(m_pSystemPointers, tip.TipValue))
        return;
    STipsInfo data;
    data.Tip = tip.TipValue;
    if (OpenPopupScreen("TipsPopup", &data, PopupPriority))
        Pause(false);
}
