/*
 * Builds the popup that follows a won co-op game and leaves for the main menu when this player
 * stops. Init fills one button row in order, the two choices and then the two decisions. The base
 * class matches the button names handed to its constructor, collects the votes and calls
 * LeaveVote. The free function at the top also serves the game-over popup.
 */
#include "Game/Screens/EndOfGame/CoopFreeplayChoice.h"

#include "BaseApplication/ScreenManager.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/TransitionScreen.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

namespace
{
const CRGBA VoteRed(233, 0, 0, 255);
const CRGBA VoteWhite(255, 255, 255, 255);
constexpr float CoopMainMenuSeconds = 6.0f;

enum eVoteText : uint32_t
{
    VoteTitle = 365,
    VoteBody = 382,
    StopLabel = 262,
    FreeplayLabel = 475,
};
} // namespace

void LeaveCoopGameForMainMenu(CGameSystemPointers* pointers)
{
    CBaseScreen* root = pointers ? pointers->m_pScreenManager : nullptr;
    STransitionScreenData settings;
    settings.maximumTime = CoopMainMenuSeconds;
    // The loading screen opens on the screen manager, not on the popup that asked. With no
    // pointers or no manager the call is skipped, and a failure is only logged.
    if (!root || !OpenThroughLoadingScreen(root, pointers, "MainMenuScreen", nullptr, std::move(settings)))
        SKY_LOG("The main menu could not be opened after the co-op game");
}

CCoopFreeplayChoice::CCoopFreeplayChoice(CGameSystemPointers* pointers)
    : CCoopVotePopup(ScreenName, pointers, "FreeplayYes", "FreeplayNo")
{
}

CCoopFreeplayChoice::~CCoopFreeplayChoice() = default;

void CCoopFreeplayChoice::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    StartUsingAsset(CAssetBag::Texture, "congrats_rewards_popup");
    // Null data or data of another type makes the cast null, and the packet keeps its defaults.
    if (const auto* packet = dynamic_cast<const SWinScreenData*>(data))
        m_Packet = *packet;
    m_bInputToLayers = true;
    m_bProcessLayers = true;
    m_ButtonRowLayout.perRow = 3;
    m_ButtonRowLayout.centre = CVec2(0.0f, 50.0f);
    m_ButtonRowLayout.spacing = CVec2(100.0f, 70.0f);
    m_ButtonStyle.buttonSheet = "newshared";
    m_ButtonStyle.iconSheet = "congrats_rewards_popup";
    m_ButtonStyle.colour = VoteWhite;
    auto text = [this](uint32_t id) { return m_pLoc ? m_pLoc->GetText(id) : std::string(); };
    CreateTitle(text(VoteTitle));
    if (CTextObject* body = CreateBodyText(text(VoteBody), VoteRed))
        body->SetY(130.0f - static_cast<float>(CScreenInfo::GetInstance()->height) / 2.0f);
    AddLockableButton("FreeplayNo", "newshared_button_wide", "", text(StopLabel), 0.0f, 0.0f);
    // An empty object takes the middle of the three cells, so the buttons stand at its sides and
    // the decisions start the next row.
    AddButton(new CBasePositionableObject(), m_pButtonLayer);
    AddLockableButton("FreeplayYes", "newshared_button_wide", "", text(FreeplayLabel), 0.0f, 0.0f);
    AddDecisions();
    ArrangeButtons();
}

void CCoopFreeplayChoice::LeaveVote()
{
    LeaveCoopGameForMainMenu(m_pSystemPointers);
}
