/*
 * Shows the round a lost co-op game reached and turns the vote into a restart or a return to the
 * main menu. Init lays everything but title and skulls out as one row list, and the base class
 * reports the outcome through OnVoteWon or LeaveVote. A retry is at first only noted in m_bRetry:
 * the restart itself waits for Uninit. Home saves the profile and leaves from the callback given
 * to HideAllButtons.
 */
#include "Game/Screens/EndOfGame/CoopGameOverScreen.h"

#include "BaseApplication/Input.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/CoopFreeplayChoice.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/TransitionScreen.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

namespace
{
const CRGBA DefeatRed(233, 0, 0, 255);
const CRGBA DefeatWhite(255, 255, 255, 255);
constexpr const char* DefeatSheet = "game_over_popup";
constexpr float SkullX = 142.0f;

enum eDefeatText : uint32_t
{
    SecondText = 160,
    HomeLabel = 262,
    RetryLabel = 261,
    DefeatTitle = 358,
    RoundReached = 364,
};
} // namespace

CCoopGameOverScreen::CCoopGameOverScreen(CGameSystemPointers* pointers)
    : CCoopVotePopup(ScreenName, pointers, "Retry", "Home")
{
    m_bInputToLayers = true;
    m_bProcessLayers = true;
}

CCoopGameOverScreen::~CCoopGameOverScreen() = default;

void CCoopGameOverScreen::LoadAssets()
{
    CPopupScreenBase::LoadAssets();
    StartUsingAsset(CAssetBag::Texture, DefeatSheet);
}

void CCoopGameOverScreen::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    m_ButtonRowLayout.perRow = 3;
    m_ButtonRowLayout.centre = CVec2(0.0f, 20.0f);
    m_ButtonRowLayout.spacing = CVec2(100.0f, 70.0f);
    m_ButtonStyle.colour = DefeatWhite;
    auto text = [this](uint32_t id) { return m_pLoc ? m_pLoc->GetText(id) : std::string(); };
    CreateTitle(text(DefeatTitle));
    const CRoundManager* rounds = m_pSystemPointers ? m_pSystemPointers->m_pRoundManager : nullptr;
    const std::shared_ptr<CFont> roundFont =
        m_pFontManager ? m_pFontManager->GetFont("oetztype_24") : nullptr;
    // Without a round manager the text shows round 0. The number is made a string first because it
    // goes into the translated text as a string argument.
    m_pRoundText = new CTextObject(
        CVec2(0.0f, 100.0f - static_cast<float>(CScreenInfo::GetInstance()->height) / 2.0f), roundFont,
        StringHelper::Format(text(RoundReached),
                             StringHelper::Format("%d", rounds ? rounds->GetRoundNumber() : 0)));
    m_pRoundText->SetColour(DefeatRed, 0);
    // Comes after CreateTitle, since the skulls take their y from the title.
    CreateSkulls();
    m_ButtonStyle.buttonSheet = "newshared";
    m_ButtonStyle.iconSheet = DefeatSheet;
    auto* second = new CTextObject(m_pMainFont, text(SecondText));
    second->SetColour(DefeatRed, 0);
    auto spacer = [this] { AddButton(new CBasePositionableObject(), m_pButtonLayer); };
    // The list wraps after three entries: blank, round, blank; blank, second text, blank; Home,
    // blank, Retry; then the two decisions. Adding or dropping an entry shifts those that follow.
    spacer();
    AddButton(m_pRoundText, m_pButtonLayer);
    spacer();
    spacer();
    AddButton(second, m_pButtonLayer);
    spacer();
    AddAnimatedButton("Home", "newshared_button_wide", "", text(HomeLabel), 0.0f, 0.0f);
    spacer();
    AddAnimatedButton("Retry", "newshared_button_wide", "", text(RetryLabel), 0.0f, 0.0f);
    AddDecisions();
    ArrangeButtons();
    if (CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr)
    {
        // Counted as the popup opens, so the game counts whichever way the vote goes.
        ++profile->GamePlaysSinceAd;
        SavePlayerProfileOf(m_pSystemPointers);
    }
}

void CCoopGameOverScreen::CreateSkulls()
{
    auto frame = [this](const char* sprite)
    { return m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(DefeatSheet, sprite) : nullptr; };
    const float y = (m_pTitle ? m_pTitle->GetY() : 0.0f) + 20.0f;
    // One skull each at -142 and 142; the right one is mirrored by a negative x scale to make the
    // pair symmetric. The glowing eyes are children, placed relative to their skull.
    for (float x : {-SkullX, SkullX})
    {
        auto* skull = new CSprite(frame("skull"), false, x, y);
        if (x > 0.0f)
            skull->SetScale(-1.0f, 1.0f);
        for (CVec2 at : {CVec2(-9.0f, 0.0f), CVec2(11.0f, -3.0f)})
            skull->AddChild(new CSprite(frame("eye_glow"), false, at.x, at.y));
        AddObject(skull, nullptr, true, 1);
    }
}

void CCoopGameOverScreen::SetPopupState(int32_t state)
{
    CCoopVotePopup::SetPopupState(state);
    // Waiting for the static state lets the recording run on while the popup is still coming in.
    if (state == POPUP_STATIC)
        StopRunningRecording(m_pSystemPointers);
}

void CCoopGameOverScreen::OnVoteWon()
{
    // Set before closing, since Uninit reads it to decide on the restart.
    m_bRetry = true;
    ClosePopup();
}

void CCoopGameOverScreen::LeaveVote()
{
    SavePlayerProfileOf(m_pSystemPointers);
    m_bRetry = false;
    HideAllButtons([this](int32_t) { LeaveCoopGameForMainMenu(m_pSystemPointers); });
}

void CCoopGameOverScreen::Uninit()
{
    CCoopVotePopup::Uninit();
    m_pRoundText = nullptr;
    // The restart is started here, after the base Uninit, and the running game screen is what the
    // loading screen is given to load.
    if (m_bRetry)
        StartLoadingScreen(m_pSystemPointers, FindRunningGameScreen(m_pSystemPointers),
                           CTransitionScreen::Priority);
    if (m_pInput)
        m_pInput->Reset();
}
