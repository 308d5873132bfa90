/*
 * Builds the popup shown after a loss and turns its button presses into ways out of the lost game.
 * Init reads the packet, then creates title, texts, hints and buttons in that order, because the
 * later steps place what the earlier ones made. From then on m_ExitAction remembers which way out
 * is under way and m_AskedPopup which question is open, so that a "yes" from a child popup charges
 * for the right thing. Process runs the eye glow, the hint carousel and the recording preview each
 * frame. Uninit looks at m_ExitAction last and starts the retry when that was chosen.
 */
#include "Game/Screens/EndOfGame/GameOverScreen.h"

#include "BaseApplication/Input.h"
#include "BaseApplication/ScreenManager.h"
#include "Game/Factories/GameRules.h"
#include "Game/Managers/GameMusicManager.h"
#include "Game/Managers/OdysseyManager.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Game/Objects/UI/ObjectScrollerItem.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/EveryplayPopup.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/Hints/HintsData.h"
#include "Game/Screens/InGamePopupData.h"
#include "Game/Screens/Popups/BuyPopupData.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Math/MathHelper.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cmath>

namespace
{
const CRGBA LossRed(233, 0, 0, 255);
const CRGBA LossWhite(255, 255, 255, 255);

// Ids into the localised texts. ModeRoundText and RoundText are format patterns that take the
// round number, and OdysseyMapText is a pattern that takes two integers, so their translations
// must keep the matching placeholders.
enum eGameOverText : uint32_t
{
    LostTitle = 358,
    OdysseyLostTitle = 359,
    OutOfLivesText = 360,
    NoTowerText = 361,
    ModeRoundText = 362,
    RoundText = 363,
    BossText = 2957,
    ContinueCaption = 264,
    QuitLabel = 265,
    OdysseyMapText = 334,
    OdysseyCarryOnText = 335,
    ContinueTitle = 157,
    ContinueBody = 158,
    ContinueZarodazezeBody = 159,
    RetryTitle = 160,
    RetryBody = 161,
};

// The boss puffets' flags and their picture names in "boss_images".
struct SBossPicture
{
    // Compared for equality with the packet's boss type, not tested as a bit: 0x20000 finds the
    // second entry, while a combined value such as 0x30000 finds none and counts as no boss.
    uint32_t flag;
    const char* name;
};
constexpr SBossPicture BossPictures[] = {
    {0x10000, "vedezidozav"}, {0x20000, "vurizodivuzido"}, {0x40000, "vortex"}, {0x80000, "raruzerizev"}};

constexpr const char* PopupSheet = "game_over_popup";
// The share of the remaining distance covered per second. At 60 frames a second a frame covers 5 /
// 60, about 8 percent of what is left, so the carousel slows down as it nears its hint.
constexpr float GameOverHintSpeed = 5.0f;
constexpr float HintGap = 10.0f;
} // namespace

CGameOverScreen::CGameOverScreen(CGameSystemPointers* pointers)
    : CPopupScreenBase(ScreenName, pointers), m_pHintsData(CHintsData::GetInstance())
{
    m_flags |= FLAG_HOLD_INPUT;
}

// Defined here and not in the header because the unique_ptr member needs the complete
// CEveryplayPopup to delete it, and the header only declares that class.
CGameOverScreen::~CGameOverScreen() = default;

void CGameOverScreen::LoadAssets()
{
    CPopupScreenBase::LoadAssets();
    for (const char* sheet :
         {"newshared", PopupSheet, "in_game_hud", "icloud_popup", CHintsData::GameOverSheet})
        StartUsingAsset(CAssetBag::Texture, sheet);
    for (const char* font : {"oetztype_30", "oetztype_24", "oetztype_30_black_stroke"})
        StartUsingAsset(CAssetBag::Font, font);
}

void CGameOverScreen::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    // The cast gives null both for missing data and for data of another type. The fields then keep
    // their initial values (reason OutOfLives, no boss) and the popup is still built.
    if (const auto* packet = dynamic_cast<const SGameOverScreenPacket*>(data))
    {
        m_GameType = packet->GameType;
        m_Reason = packet->Reason;
        m_BossType = packet->BossType;
    }
    else
        SKY_LOG("The game over popup was opened without its packet; a lost standard game is shown");
    m_pTextFont = m_pFontManager ? m_pFontManager->GetFont("oetztype_30") : nullptr;
    // The boss pictures are requested here and not in LoadAssets because the boss type is known
    // only from the packet. Boss and odyssey losses show no hints.
    if (IsBossType(m_BossType))
    {
        StartUsingAsset(CAssetBag::Texture, "boss_images");
        m_bShowHints = false;
    }
    else if (m_GameType == OdysseyGame)
        m_bShowHints = false;
    m_bInputToLayers = true;
    m_bProcessLayers = true;
    m_TitleColour = LossRed;
    m_ButtonRowLayout.centre = CVec2(0.0f, 100.0f);
    m_ButtonRowLayout.spacing = CVec2(85.0f, 95.0f);
    m_ButtonRowLayout.perRow = 4;

    // The text area carries the loss texts and decorations, and the hint holder hangs below it, so
    // moving the area moves them all. Both must exist before the Create calls below, which add
    // children to them.
    m_pTextArea = new CBasePositionableObject();
    m_pTextArea->SetXY(0.0f, -80.0f);
    m_pMainLayer->AddChild(m_pTextArea);
    m_pHintHolder = new CBasePositionableObject();
    m_pHintHolder->SetXY(0.0f, 200.0f);
    m_pTextArea->AddChild(m_pHintHolder);

    const bool odyssey = m_GameType == OdysseyGame;
    CreateTitleFromLoc(odyssey ? OdysseyLostTitle : LostTitle);
    // Odyssey and invasion games get a "Quit" button in CreateButtons instead of the close button.
    if (!odyssey && m_GameType != PuffetvasionGame)
        CreateCloseButton("");
    if (m_pTitle)
        m_pTitle->SetY(m_pTitle->GetY() + 20.0f);
    SetAnimationGroupSettings(1, false, false, -1.0f);
    CreateDecorations(odyssey ? 190.0f : 142.0f);
    CreateLossTexts(m_pTextArea);
    if (m_bShowHints)
        CreateHints();
    CreateButtons();
    // The loss texts are null for an odyssey, and its hint holder is hidden, so none of them joins
    // the group. The casts give the braced list a single element type, which the loop needs.
    if (!odyssey)
        for (CBasePositionableObject* object :
             {static_cast<CBasePositionableObject*>(m_pLossText),
              static_cast<CBasePositionableObject*>(m_pRoundText), m_pHintHolder})
            if (object)
                AddToAnimationGroup(object, 1);
    // ArrangeButtons lays out the row, then the height is overwritten with m_fButtonY: -80 by
    // default, 0 for a boss, 40 for an odyssey. CreateLossTexts and CreateOdysseyParts set that
    // value, so both must have run by now. The replay button is added afterwards and keeps its own
    // position.
    ArrangeButtons();
    for (CMainButton* button : {m_pContinueButton, m_pRetryButton, m_pQuitButton})
        if (button)
            button->SetY(m_fButtonY);
    m_pReplayButton = AddReplayButton(*this, m_pSystemPointers);
    if (CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr)
    {
        // Counted when the popup opens, whichever way the player leaves it, and saved at once.
        ++profile->GamePlaysSinceAd;
        SavePlayerProfileOf(m_pSystemPointers);
    }
}

bool CGameOverScreen::IsBossType(uint32_t type) const
{
    return std::any_of(std::begin(BossPictures), std::end(BossPictures),
                       [type](const SBossPicture& boss) { return boss.flag == type; });
}

// Places a picture at -offset and +offset beside the texts. Two modes have their own picture and
// return early, which leaves m_EyeGlows null; Process allows for that.
void CGameOverScreen::CreateDecorations(float offset)
{
    auto frame = [this](const char* sprite)
    { return m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(PopupSheet, sprite) : nullptr; };
    auto* holder = new CBasePositionableObject();
    m_pTextArea->AddChild(holder);
    const int32_t mode = GetGameRecord() ? GetGameRecord()->m_Mode : CGameProfile::Standard;
    if (mode == CGameProfile::Deflation || mode == CGameProfile::Vuraravori)
    {
        const char* sprite = mode == CGameProfile::Deflation ? "deflation" : "apopalypse";
        for (float x : {-offset, offset})
            AddObject(new CSprite(frame(sprite), false, x, 20.0f), holder, true, 1);
        return;
    }
    auto* left = new CSprite(frame("skull"), false, -offset, 20.0f);
    AddObject(left, holder, true, 1);
    // The right skull is the left one mirrored by a scale of -1. It sits in a holder, so that the
    // holder joins the animation group and the sprite's negative scale is left to itself.
    auto* rightHolder = new CBasePositionableObject();
    rightHolder->SetXY(offset, 20.0f);
    auto* right = new CSprite(frame("skull"), false, 0.0f, 0.0f);
    right->SetScale(-1.0f, 1.0f);
    rightHolder->AddChild(right);
    AddObject(rightHolder, holder, true, 1);
    size_t glow = 0;
    for (CSprite* skull : {left, right})
        for (CVec2 at : {CVec2(-9.0f, 0.0f), CVec2(11.0f, -3.0f)})
        {
            m_EyeGlows[glow] = new CSprite(frame("eye_glow"), false, at.x, at.y);
            skull->AddChild(m_EyeGlows[glow++]);
        }
}

// Fills m_pLossText and m_pRoundText for a boss or an ordinary loss and leaves both null for an
// odyssey, so code that uses them must check first.
void CGameOverScreen::CreateLossTexts(CBasePositionableObject* textArea)
{
    auto makeText = [this](float x, float y)
    {
        auto* text = new CTextObject(CVec2(x, y), m_pTextFont, "");
        text->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_TOP);
        text->SetColour(LossRed, 0);
        return text;
    };
    if (IsBossType(m_BossType))
    {
        // For a boss this text stays empty; the picture and the line beneath it tell of the loss.
        m_pLossText = makeText(0.0f, -10.0f);
        textArea->AddChild(m_pLossText);
        for (const SBossPicture& boss : BossPictures)
            if (boss.flag == m_BossType && m_pTextureManager)
                AddObject(new CSprite(m_pTextureManager->GetSpriteInfoPtr("boss_images",
                                                                          std::string(boss.name) + "_image"),
                                      false, 0.0f, 60.0f),
                          textArea, true, 1);
        m_pRoundText = makeText(0.0f, 120.0f);
        m_pRoundText->SetText(Text(BossText));
        m_pRoundText->SetColour(LossRed, 0);
        textArea->AddChild(m_pRoundText);
        m_fButtonY = 0.0f;
        return;
    }
    if (m_GameType == OdysseyGame)
        return;
    m_pLossText = makeText(0.0f, 0.0f);
    m_pLossText->SetText(Text(m_Reason == NoTowerToConsume ? NoTowerText : OutOfLivesText));
    m_pLossText->SetColour(LossRed, 0);
    textArea->AddChild(m_pLossText);
    // Without a round manager the text shows round 0.
    const int32_t round = m_pSystemPointers && m_pSystemPointers->m_pRoundManager
                              ? m_pSystemPointers->m_pRoundManager->GetRoundNumber()
                              : 0;
    const int32_t mode = GetGameRecord() ? GetGameRecord()->m_Mode : CGameProfile::Standard;
    const bool modeText = mode == CGameProfile::Vuraravori || mode == CGameProfile::Deflation;
    m_pRoundText = makeText(0.0f, 20.0f);
    m_pRoundText->SetText(StringHelper::Format(Text(modeText ? ModeRoundText : RoundText), round));
    m_pRoundText->SetColour(LossRed, 0);
    // Whitens the digits inside the red sentence. The number is formatted by itself to find it
    // again: for round 37 the substring is "37". It follows SetColour, which colours the whole
    // text.
    m_pRoundText->SetSubstringColour(LossWhite, StringHelper::Format("%d", round));
    textArea->AddChild(m_pRoundText);
}

void CGameOverScreen::CreateHints()
{
    const CHintsData& hints = *m_pHintsData;
    const std::vector<std::string>& icons = hints.GetGameOverIcons();
    const std::vector<std::string>& texts = hints.GetGameOverTexts();
    // No advice, no carousel.
    if (icons.empty() || !m_pTextureManager)
        return;
    // One fixed icon is measured to give the height for the whole carousel, whatever the sizes of
    // the other icons.
    SSpriteInfo* reference =
        m_pTextureManager->GetSpriteInfoPtr(CHintsData::GameOverSheet, "buccaneer_zodiz");
    const float iconHeight = CSprite(reference, false, 0.0f, 0.0f).GetH();
    m_pHintScroller = new CDynamicScroller(this, 0.0f, 0.0f, HintWidth, iconHeight + 20.0f);
    m_pHintScroller->SetDragEnabled(false);
    m_pHintHolder->AddChild(m_pHintScroller);
    // Spacing and length must agree, as ProcessHints counts in whole items: one step of the scroll
    // position is 360 + 10 = 370 units.
    m_pHintScroller->SetItemSpacing(CVec2(HintWidth + HintGap, 0.0f));
    m_pHintScroller->SetItemLength(HintWidth + HintGap);
    m_pHintScroller->SetScrollLimits(SCROLL_LIMIT_ITEM_COUNT, 0.0f, 0.0f);
    m_pHintScroller->SetWheel(0.0f, true);
    const std::shared_ptr<CFont> font = m_pFontManager ? m_pFontManager->GetFont("oetztype_24") : nullptr;
    // Half the screen less a margin of 50: a screen 1024 wide wraps the advice at 462.
    const float wrap = static_cast<float>(CScreenInfo::GetInstance()->width) / 2.0f - 50.0f;
    // Icons and texts are paired by index, and the loop stops at the end of the shorter list.
    for (size_t i = 0; i < icons.size() && i < texts.size(); ++i)
    {
        auto* icon = new CSprite(m_pTextureManager->GetSpriteInfoPtr(CHintsData::GameOverSheet, icons[i]),
                                 false, -80.0f, -5.0f);
        icon->SetAlignment(SPRITE_ALIGN_RIGHT, SPRITE_ALIGN_CENTRE);
        auto* text =
            new CTextObject(CVec2(20.0f, -iconHeight / 2.0f), font, m_pLoc ? m_pLoc->GetText(texts[i]) : "");
        text->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_TOP);
        text->SetWrapWidth(true, wrap);
        text->SetColour(LossWhite, 0);
        icon->AddChild(text);
        m_pHintScroller->AddItem(new CObjectScrollerItem(icon));
    }
    m_pHintScroller->SetScrollPosition(0.0f);
    // The scroller stands at item 0 while the first hint is drawn at random, so the scrolling flag
    // below lets ProcessHints glide from there to the chosen one.
    m_HintIndex =
        static_cast<int32_t>(m_HintRandom.Next() % static_cast<uint32_t>(m_pHintScroller->GetItemCount()));
    m_bHintScrolling = true;
}

// A continue needs two things: a buy popup to pay through and a valid save for this game type.
// Quit deletes that save for most game types, which rules out a later continue from it.
bool CGameOverScreen::CanOfferContinue() const
{
    if (!HasScreenEntry(m_ScreenTable, "BuyPopup"))
    {
        LogPopupNotMade("BuyPopup", "Continue");
        return false;
    }
    // A continue is charged for a save that must be there to resume.
    const CBaseFileIO* fileIO = m_pSystemPointers ? m_pSystemPointers->m_pFileIO : nullptr;
    return fileIO && CGameProfile::HasValidSave(m_pSystemPointers->m_pFileIO, m_GameType);
}

void CGameOverScreen::CreateButtons()
{
    // The style applies to the buttons made after it is set, so the changes for the wide buttons
    // further down do not touch a retry button that already exists.
    m_ButtonStyle.buttonSheet = "newshared";
    m_ButtonStyle.iconSheet = PopupSheet;
    const CGameRules* rules = GetRules();
    const bool coop = IsCoopGame();
    // Boss games are left out here because their case below adds Retry after Quit, whatever the
    // rules say. Without a rules object retry is allowed.
    if (m_Reason != DeclinedContinue && !coop && m_GameType != OdysseyGame && m_GameType != BossGame &&
        (!rules || rules->AllowRetryOnGameOver))
        m_pRetryButton = AddAnimatedButton("Retry", "newshared_button", "try_again_icon", "", 0.0f, 0.0f);
    const int32_t mode = GetGameRecord() ? GetGameRecord()->m_Mode : CGameProfile::Standard;
    switch (m_GameType)
    {
    case StandardGame:
        // CanOfferContinue comes last because it checks the save and may write to the log; the
        // cheaper tests rule out most cases first.
        if (mode == CGameProfile::Standard && m_Reason != DeclinedContinue && !coop &&
            (!rules || rules->AllowContinueOnGameOver) && CanOfferContinue())
        {
            m_pContinueButton =
                AddAnimatedButton("Continue", "newshared_button", "continue_icon", "", 0.0f, 0.0f);
            const std::shared_ptr<CFont> font =
                m_pFontManager ? m_pFontManager->GetFont("oetztype_30_black_stroke") : nullptr;
            m_pContinueButton->AddText(font, Text(ContinueCaption), LossWhite, 0.0f, -10.0f);
        }
        break;
    case BossGame:
        m_pQuitButton = AddAnimatedButton("Quit", "newshared_button", "home_icon_shared", "", 0.0f, 0.0f);
        m_pRetryButton = AddAnimatedButton("Retry", "newshared_button", "try_again_icon", "", 0.0f, 0.0f);
        break;
    case OdysseyGame:
    case PuffetvasionGame:
        // Wide buttons need more room between them. The layout is read by ArrangeButtons, which
        // Init calls after this method.
        m_ButtonRowLayout.spacing = CVec2(140.0f, 0.0f);
        m_ButtonStyle.labelOffset = CVec2(50.0f, -10.0f);
        m_ButtonStyle.colour = LossWhite;
        m_pQuitButton = AddAnimatedButton("Quit", "newshared_button_wide", "", Text(QuitLabel), 0.0f, 0.0f);
        if (CanOfferContinue())
            m_pContinueButton = AddAnimatedButton("Continue", "newshared_button_wide", "continue_icon",
                                                  Text(ContinueCaption), 0.0f, 0.0f);
        if (m_GameType == OdysseyGame)
            CreateOdysseyParts();
        break;
    default:
        break;
    }
}

void CGameOverScreen::CreateOdysseyParts()
{
    CCompoundSprite* sink = LoadLayout("congrats_rewards_odyssey_sink.json");
    sink->SetXY(0.0f, -10.0f);
    sink->PlayNestedLooping(0.0f);
    AddToAnimationGroup(sink, 1);
    const COdysseyManager* odyssey = m_pSystemPointers ? m_pSystemPointers->m_pOdysseyManager : nullptr;
    // Without a manager or a chosen path the map line is left out and the rest of the odyssey
    // parts are still made.
    if (const SOdysseyPath* path = odyssey ? odyssey->ChosenPath() : nullptr)
    {
        auto* mapText = new CTextObject(
            CVec2(0.0f, -90.0f), m_pTextFont,
            StringHelper::FormatDataPattern(Text(OdysseyMapText), odyssey->ChosenProgress() + 1,
                                            static_cast<int32_t>(path->Maps.size())));
        mapText->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_TOP);
        mapText->SetWrapWidth(true, static_cast<float>(CScreenInfo::GetInstance()->width - 100));
        mapText->SetColour(LossRed, 0);
        AddObject(mapText, m_pMainLayer.get(), true, 1);
    }
    auto* carryOn = new CTextObject(CVec2(0.0f, 90.0f), m_pTextFont, Text(OdysseyCarryOnText));
    carryOn->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_TOP);
    carryOn->SetWrapWidth(true, static_cast<float>(CScreenInfo::GetInstance()->width - 100));
    carryOn->SetColour(LossWhite, 0);
    AddObject(carryOn, m_pTextArea, true, 1);
    m_pHintHolder->SetVisible(false);
    m_fButtonY = 40.0f;
}

CGameProfile* CGameOverScreen::GetGameRecord() const
{
    return m_pSystemPointers ? m_pSystemPointers->m_pGameProfile : nullptr;
}

CGameRules* CGameOverScreen::GetRules() const
{
    return m_pSystemPointers ? m_pSystemPointers->m_pGameRules : nullptr;
}

// With no running game screen the game counts as not co-op.
bool CGameOverScreen::IsCoopGame() const
{
    const CGameScreen* game = FindRunningGameScreen(m_pSystemPointers);
    return game && game->IsCoopGame();
}

std::string CGameOverScreen::Text(uint32_t id) const
{
    return m_pLoc ? m_pLoc->GetText(id) : std::string();
}

void CGameOverScreen::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    // Presses are ignored while the popup is moving in or out, so a second tap cannot start
    // another exit during the animation. Past this test the button is not null, so a close or
    // replay button that was never made cannot match it below.
    if (!button || GetPopupState() != POPUP_STATIC)
        return;
    const std::string& name = button->GetName();
    if (button == m_pCloseButton || name == "Quit")
        Quit();
    else if (name == "Retry")
        Retry();
    else if (button == m_pReplayButton)
        ShowRecordingPreview(m_pSystemPointers, m_pRecordingLoader, CEveryplayPopup::GameOverSheets);
    else if (name == "Continue")
    {
        // The action is set before the question is opened, because the answer arrives here as
        // another button press and is read against it.
        m_ExitAction = ContinueExit;
        HideAllButtons(
            [this](int32_t)
            {
                const CGameProfile* record = GetGameRecord();
                const bool zarodazeze = record && record->m_Difficulty == ZarodazezeDifficulty;
                OpenBuyPopup(ContinueTitle, ContinuePrice,
                             zarodazeze ? ContinueZarodazezeBody : ContinueBody);
            });
    }
    else if ((name == "ConfirmYes" || name == "BuyYes") && m_AskedPopup == eAskedPopup::Purchase)
    {
        if (m_ExitAction == ContinueExit)
            PayForContinue();
        else if (name == "BuyYes" && m_ExitAction == RetryExit)
            PayForRetry();
    }
    else if (name == "ConfirmNo" || name == "BuyNo")
    {
        if (auto* shop = dynamic_cast<CPopupScreenBase*>(FindChildScreen("ShopPopUp")))
            shop->HidePopup();
        // Clearing the action matters for Uninit, which would otherwise start a retry the player
        // has declined. The buttons come back through ChildScreenClosed.
        m_ExitAction = NoExit;
    }
}

void CGameOverScreen::Quit()
{
    if (COdysseyManager* odyssey =
            m_GameType == OdysseyGame && m_pSystemPointers ? m_pSystemPointers->m_pOdysseyManager : nullptr)
    {
        // The event goes out before the reset, while the manager still holds the lost odyssey.
        odyssey->SendAnalyticsEvent("OdysseyLost");
        odyssey->ResetOdyssey();
    }
    // Boss and invasion games keep their saves; for the other types the lost game cannot be
    // resumed after quitting.
    if (m_GameType != BossGame && m_GameType != PuffetvasionGame && m_pSystemPointers &&
        m_pSystemPointers->m_pFileIO)
        CGameProfile::DeleteSave(m_pSystemPointers->m_pFileIO, m_GameType);
    SavePlayerProfileOf(m_pSystemPointers);
    HideAllButtons([this](int32_t step) { LeaveToMenu(step); });
}

void CGameOverScreen::LeaveToMenu(int32_t)
{
    // A lost invasion game leaves to the track selection, whose invasion tile opens the event again.
    const char* target = m_GameType == PuffetvasionGame ? "TrackSelectionScreen" : "MainMenuScreen";
    CBaseScreen* root = m_pSystemPointers ? m_pSystemPointers->m_pScreenManager : nullptr;
    if (!root || !OpenThroughLoadingScreen(root, m_pSystemPointers, target, nullptr, STransitionScreenData()))
        SKY_LOG("The %s could not be opened after the game was lost", target);
}

// On ordinary maps the popup closes at once and Uninit, finding RetryExit, starts the game again.
// Maps of class ExtremeMapClass ask for RetryPrice first, and PayForRetry then closes the popup.
void CGameOverScreen::Retry()
{
    m_ExitAction = RetryExit;
    const CGameProfile* record = GetGameRecord();
    if (!record || record->m_MapDifficultyClass != ExtremeMapClass)
    {
        SavePlayerProfileOf(m_pSystemPointers);
        ClosePopup();
        return;
    }
    HideAllButtons([this](int32_t) { OpenBuyPopup(RetryTitle, RetryPrice, RetryBody); });
}

// Asks the player to pay. If the popup cannot be opened, the question and the exit action are
// cleared and the buttons shown again; without that the player would face a popup with no buttons.
void CGameOverScreen::OpenBuyPopup(uint32_t title, uint32_t price, uint32_t body)
{
    SBuyPopupData data;
    data.caller = this;
    data.titleID = title;
    // The cast matches the argument to %lu, as uint32_t need not be an unsigned long. A price of
    // 500 gives "$500".
    data.costText = StringHelper::Format("$%lu", static_cast<unsigned long>(price));
    data.bodyTextID = body;
    m_AskedPopup = eAskedPopup::Purchase;
    if (!HasScreenEntry(m_ScreenTable, "BuyPopup") ||
        !OpenInGamePopup(this, m_ScreenTable, "BuyPopup", m_pSystemPointers, &data))
    {
        LogPopupNotMade("BuyPopup", "paid retry");
        m_AskedPopup = eAskedPopup::None;
        m_ExitAction = NoExit;
        ShowAllButtons();
    }
}

// The game continues behind a loading screen, the game screen its loader: this popup goes with the
// old game's HUD.
void CGameOverScreen::PayForContinue()
{
    // The game is looked up before any money is spent, so a missing game costs the player nothing.
    CGameScreen* game = FindRunningGameScreen(m_pSystemPointers);
    if (!game)
    {
        SKY_LOG("No game to continue; nothing is bought");
        return;
    }
    CPlayerProfileV1* profile = m_pSystemPointers->m_pPlayerProfile;
    const CGameProfile* record = GetGameRecord();
    // When the payment fails, the shop opens and m_ExitAction stays as it is, so the purchase can
    // be tried again from the buy popup.
    if (!profile || !profile->SpendZedezoMoney(ContinuePrice, "Continue", record ? record->m_MapName : ""))
    {
        OpenShopOverBuyPopup();
        return;
    }
    m_AskedPopup = eAskedPopup::None;
    if (COdysseyManager* odyssey = m_GameType == OdysseyGame ? m_pSystemPointers->m_pOdysseyManager : nullptr)
        odyssey->SendAnalyticsEvent("OdysseyContinue");
    // Saved straight after the payment, before the loading screen takes over, so the new balance
    // is stored first.
    SavePlayerProfileOf(m_pSystemPointers);
    m_ExitAction = ContinueExit;
    // The game screen prepares the continue and hands back the loader. Uninit starts a loading
    // screen only for RetryExit, so this one is not started twice.
    StartLoadingScreen(m_pSystemPointers, &game->PrepareContinueAfterLoss(ContinuePrice),
                       CTransitionScreen::Priority);
}

// Takes the payment and closes both popups. The restart itself happens in Uninit, because
// m_ExitAction is still RetryExit from Retry.
void CGameOverScreen::PayForRetry()
{
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    const CGameProfile* record = GetGameRecord();
    if (!profile ||
        !profile->SpendZedezoMoney(RetryPrice, "Extreme Map Retry", record ? record->m_MapName : ""))
    {
        OpenShopOverBuyPopup();
        return;
    }
    m_AskedPopup = eAskedPopup::None;
    SavePlayerProfileOf(m_pSystemPointers);
    // This popup starts to hide before the buy popup closes. ChildScreenClosed shows the buttons
    // again only while this popup is static, so the order keeps them from returning during the
    // exit.
    HidePopup();
    if (auto* buy = dynamic_cast<CPopupScreenBase*>(FindChildScreen("BuyPopup")))
        buy->ClosePopup();
}

void CGameOverScreen::OpenShopOverBuyPopup()
{
    auto* buy = dynamic_cast<CPopupScreenBase*>(FindChildScreen("BuyPopup"));
    if (!buy)
        return;
    // The shop opens once the buy popup has put its buttons away. The buy popup stays beneath it,
    // and ChildScreenClosed decides later whether to bring its buttons back or close it.
    buy->HideAllButtons([this](int32_t) { m_AskedPopup = OpenZedezoMoneyStore(*this, this); });
}

// Brings back the right set of buttons after a child has gone. An information or confirmation box
// closed during a purchase returns to the buy popup and asks again. For another child, the buy
// popup is closed if it still stands and this popup's own buttons return.
void CGameOverScreen::ChildScreenClosed(const std::string& name, bool hiddenOnly)
{
    if (hiddenOnly)
        return;
    auto* buy = dynamic_cast<CPopupScreenBase*>(FindChildScreen("BuyPopup"));
    if ((name == "InfoBoxPopUp" || name == "ConfirmationScreen") &&
        (m_ExitAction == ContinueExit || m_ExitAction == RetryExit))
    {
        if (buy)
        {
            buy->ShowAllButtons();
            m_AskedPopup = eAskedPopup::Purchase;
        }
        return;
    }
    if (GetPopupState() == POPUP_STATIC && AreButtonsHidden())
    {
        if (buy && buy->GetPopupState() == POPUP_STATIC)
            buy->ClosePopup();
        m_AskedPopup = eAskedPopup::None;
        ShowAllButtons();
    }
}

void CGameOverScreen::BackButtonPressed()
{
    CPopupScreenBase::BackButtonPressed();
    // Back means quit only when the popup is at rest with its buttons showing. Hidden buttons mean
    // that an exit or a question is already under way.
    if (!HasOpenChildScreen() && GetPopupState() == POPUP_STATIC && !AreButtonsHidden())
        Quit();
}

void CGameOverScreen::ProcessInput(const GameTime& time)
{
    CPopupScreenBase::ProcessInput(time);
    if (!m_pHintScroller || !m_pInput || GetPopupState() != POPUP_STATIC)
        return;
    // Dragging is switched off in CreateHints, so the player moves the carousel by tapping it; a
    // touch lifted inside it brings the next hint.
    m_pHintScroller->ProcessTouches(time);
    if (m_pInput->TouchHasFlags(0, TOUCH_ENDED))
    {
        // Sample 3 holds where the touch was lifted.
        const CVec2 lifted = ToVec2(m_pInput->GetTouchPosition(0, 3));
        if (m_pHintScroller->IsPointInside(lifted.x, lifted.y))
            AdvanceHint();
    }
}

void CGameOverScreen::SetPopupState(int32_t state)
{
    CPopupScreenBase::SetPopupState(state);
    // The recording runs on until the popup has come to rest, so its entrance is still captured.
    if (state == POPUP_STATIC)
        StopRunningRecording(m_pSystemPointers);
}

void CGameOverScreen::Process(const GameTime& time)
{
    if (m_pRecordingLoader)
        m_pRecordingLoader->Update(m_pSystemPointers);
    CPopupScreenBase::Process(time);
    RefreshReplayButton(m_pReplayButton, m_pSystemPointers);
    m_fEyeTime += time.deltaSeconds;
    // Maps the sine from -1..1 to an alpha of 0..1. The glow starts at 0.5, peaks after about 0.8
    // seconds and repeats about every 3.1 seconds.
    const float glow = (std::sin(2.0f * m_fEyeTime) + 1.0f) * 0.5f;
    for (CSprite* eye : m_EyeGlows)
        if (eye)
            eye->SetAlpha(glow, CColouredQuad::AllCorners);
    ProcessHints(time.deltaSeconds);
}

// Glides to the chosen hint and moves on when HintInterval has passed. The timer also runs during
// the glide, so the 3.5 seconds include the travel.
void CGameOverScreen::ProcessHints(float step)
{
    if (!m_pHintScroller)
        return;
    m_fHintTimer += step;
    if (m_bHintScrolling)
    {
        // Item i is centred at position -i.
        const float offset = static_cast<float>(m_HintIndex) + m_pHintScroller->GetScrollPosition();
        // With target 2 and position -1.5 the offset is 0.5, and a step of 0.016 moves by -0.04 to
        // -1.54. The clamp matters for steps over 0.2 seconds: at 0.5 the raw move of -1.25 would
        // overshoot, so it is cut to -0.5 and lands on -2.
        const float move =
            std::clamp(-GameOverHintSpeed * offset * step, -std::fabs(offset), std::fabs(offset));
        m_pHintScroller->SetSnapToItems(false);
        m_pHintScroller->SetScrollPosition(m_pHintScroller->GetScrollPosition() + move);
        // The glide ends as soon as the target is the centred item, not at an offset of exactly
        // zero; snapping is switched back on to settle the rest.
        if (m_pHintScroller->GetCentredIndex() == m_HintIndex)
        {
            m_bHintScrolling = false;
            m_pHintScroller->SetSnapToItems(true);
        }
    }
    if (m_fHintTimer >= HintInterval)
        AdvanceHint();
}

void CGameOverScreen::AdvanceHint()
{
    if (!m_pHintScroller || m_pHintScroller->GetItemCount() == 0)
        return;
    // Wraps from the last hint to the first: with 5 items, index 4 is followed by 0. Resetting the
    // timer gives a hint reached by a tap its full interval too.
    m_HintIndex = (m_HintIndex + 1) % m_pHintScroller->GetItemCount();
    m_bHintScrolling = true;
    m_fHintTimer = 0.0f;
}

void CGameOverScreen::Uninit()
{
    // The items are taken out while the scroller still exists, so this must come before the base
    // class's Uninit. The pointers are cleared after it, so that nothing reaches the old objects
    // through them.
    if (m_pHintScroller)
        while (m_pHintScroller->GetItemCount() > 0)
            m_pHintScroller->RemoveItem(0);
    CPopupScreenBase::Uninit();
    m_pContinueButton = m_pRetryButton = m_pQuitButton = m_pReplayButton = nullptr;
    m_pRecordingLoader.reset();
    m_pHintScroller = nullptr;
    m_pLossText = m_pRoundText = nullptr;
    m_EyeGlows = {};
    // A retry starts here, once the popup has been taken down, with the running game screen as the
    // loader. The free and the paid retry both end at this point.
    if (m_ExitAction == RetryExit)
        StartLoadingScreen(m_pSystemPointers, FindRunningGameScreen(m_pSystemPointers),
                           CTransitionScreen::Priority);
    if (m_pInput)
        m_pInput->Reset();
}
