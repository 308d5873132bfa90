/*
 * Builds, steps, draws and tears down the scene that a derived mission screen assembles in its own
 * Init. BuildScene has to come first, because the cards take the fonts it fetches; CreateScroller
 * and CreateButtons must follow before the first frame, as ProcessScene and the draw methods use
 * the title, row and buttons without testing them. Each frame ProcessRow either lets the scroller
 * move itself or steps it towards m_AutoScrollTarget. A mission goes from StartMission straight to
 * OpenGame, or waits in m_pPendingCard until the popup's answer comes in through
 * PressCommonButton.
 */
#include "Game/Screens/Generic/Menu/MissionScreenBase.h"

#include "BaseApplication/ScreenManager.h"
#include "Events/EventManager.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Game/Objects/UI/PlayerCurrencyButton.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/Generic/Menu/MapUnlockPopup.h"
#include "Game/Screens/Popups/ConfirmationScreen.h"
#include "Game/Screens/TransitionScreen.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/SpriteButton.h"
#include "IAP/StoreInterface.h"
#include "Loc/Loc.h"
#include "Utilities/DebugXml.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr const char* MissionTitleFont = "main_menu_font";
constexpr const char* MissionDescriptionFont = "oetztype_20";
constexpr const char* MissionRewardFont = "oetztype_22_grey_stroke";
constexpr const char* MissionLabelFont = "oetztype_24_black_stroke";
// BuildScene registers these as screen assets but fetches each one by name, so a font added here
// needs its own GetFont call there.
constexpr const char* MissionScreenFonts[] = {MissionTitleFont, MissionDescriptionFont, MissionRewardFont,
                                              MissionLabelFont};
constexpr const char* MissionLayoutFolder = "Assets/JSON/UILayout/";
constexpr float MissionTitleRaise = 114.0f;
constexpr float MissionTitleMargin = 90.0f;
constexpr float MissionPopupPriority = -1.0f;
constexpr uint32_t MissionSeparatorText = 2;
const CRGBA MissionTextColour(65, 38, 21, 255);

// Takes the pointer by reference so that the member itself becomes null, which makes a second call
// harmless. The children go first, while their parent is still whole.
template <typename Object> void MissionDestroyObject(Object*& object)
{
    if (!object)
        return;
    object->DestroyChildren();
    delete std::exchange(object, nullptr);
}
} // namespace

CMissionScreenBase::CMissionScreenBase(const std::string& name, CGameSystemPointers* pointers)
    : CPuffetsBaseScreen(name, pointers)
{
}

CMissionScreenBase::~CMissionScreenBase()
{
    // A virtual call in a destructor does not reach a derived Uninit, and the qualified name says
    // so. If a derived class has already torn the scene down, the guard in Uninit ends this call
    // at once.
    CMissionScreenBase::Uninit();
}

void CMissionScreenBase::BuildScene(const std::vector<const char*>& sheets)
{
    CObserver<CZedezoMoneyUpdated>::Subscribe(m_pEventManager);
    CObserver<CTokensUpdated>::Subscribe(m_pEventManager);
    // Without a font manager the four fonts stay null and are handed on like that to the title and
    // the cards.
    if (m_pFontManager)
    {
        m_pTitleFont = m_pFontManager->GetFont(MissionTitleFont);
        m_pDescriptionFont = m_pFontManager->GetFont(MissionDescriptionFont);
        m_pRewardFont = m_pFontManager->GetFont(MissionRewardFont);
        m_pLabelFont = m_pFontManager->GetFont(MissionLabelFont);
    }
    for (const char* sheet : sheets)
        StartUsingAsset(CAssetBag::Texture, sheet);
    for (const char* font : MissionScreenFonts)
        StartUsingAsset(CAssetBag::Font, font);
    m_pRearLayout = LoadLayout("map_select_rear.json");
    m_pFrontLayout = LoadLayout("map_select_front.json");
    m_pCogLayout = LoadLayout("rotating_cog_layout.json");
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    // The title stands 114 above the middle: on a screen 768 high its y is 384 - 114 = 270. It
    // stays hidden until CentredItemChanged has a card to name.
    m_pTitle = new CBuildingName(m_pTitleFont, m_pTransitions, 0.0f);
    m_pTitle->SetXY(static_cast<float>(screen.width) / 2.0f,
                    static_cast<float>(screen.height) / 2.0f - MissionTitleRaise);
    m_pTitle->SetColour(MissionTextColour, 0);
    m_pTitle->HideImmediately();
    m_pZedezoMoneyButton =
        CreateZedezoMoneyButton(this, m_pStore && m_pStore->m_bPurchasesEnabled, ZedezoMoneyName, true);
    // The save is looked up once, here. StartMission relies on the stored flag, so code that
    // deletes a save while the screen is open has to update it, as RunPendingStart does.
    CBaseFileIO* files = m_pSystemPointers->m_pFileIO;
    m_bSaveExists = files && CGameProfile::HasValidSave(files, RandomGame);
}

// A layout that cannot be loaded costs only the decoration: the failure is logged, null is
// returned and the screen goes on without it. Code that uses the layouts therefore tests them
// first.
CCompoundSprite* CMissionScreenBase::LoadLayout(const char* file)
{
    SCompoundSprite* layout =
        m_pTextureManager ? m_pTextureManager->LoadCompound(MissionLayoutFolder, file, false) : nullptr;
    if (!layout)
    {
        SKY_LOG("%s: no layout %s%s; left out", GetName(), MissionLayoutFolder, file);
        return nullptr;
    }
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    auto* sprite = new CCompoundSprite(
        CVec2(static_cast<float>(screen.width) / 2.0f, static_cast<float>(screen.height) / 2.0f), layout,
        nullptr);
    sprite->PlayLooping(0.0f);
    return sprite;
}

CMissionInfoPanel* CMissionScreenBase::MakeCard() const
{
    return new CMissionInfoPanel(m_pSystemPointers, m_pDescriptionFont, m_pRewardFont, m_pLabelFont);
}

void CMissionScreenBase::CreateScroller(float width, bool drag)
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const float h = static_cast<float>(screen.height);
    m_pScroller =
        new CDynamicScroller(this, static_cast<float>(screen.width) / 2.0f, h / 2.0f, width, h / 2.0f);
    m_pScroller->SetScrollLimits(SCROLL_LIMIT_ITEM_COUNT, 0.5f, 0.0f);
    // Spacing and length share one value, and ProcessRow and TurnCogs count one unit of scroll
    // position as one card, so change the two together.
    m_pScroller->SetItemSpacing(CVec2(ItemPitch, 0.0f));
    m_pScroller->SetItemLength(ItemPitch);
    m_pScroller->SetSnapToItems(true);
    m_pScroller->SetDragEnabled(drag);
    m_pScroller->AddDelegate(this);
}

void CMissionScreenBase::CreateButtons()
{
    m_pHomeButton = CreateCloseButton(this, HomeName, true);
}

void CMissionScreenBase::Uninit()
{
    // After the first teardown both pointers are null, so later calls, such as the destructor's,
    // stop here. A derived class using the same test must make it before calling this method.
    if (!m_pScroller && !m_pTitle)
        return;
    CPuffetsBaseScreen::Uninit();
    CObserver<CZedezoMoneyUpdated>::Unsubscribe(m_pEventManager);
    CObserver<CTokensUpdated>::Unsubscribe(m_pEventManager);
    // The pending card belongs to the row, so the pointer is dropped before the scroller goes.
    m_pPendingCard = nullptr;
    MissionDestroyObject(m_pRearLayout);
    MissionDestroyObject(m_pFrontLayout);
    MissionDestroyObject(m_pCogLayout);
    MissionDestroyObject(m_pTitle);
    MissionDestroyObject(m_pScroller); // with the cards and anything hung on the row
    MissionDestroyObject(m_pZedezoMoneyButton);
    MissionDestroyObject(m_pHomeButton);
}

// The loading screen is looked for among the parent's children, beside this screen; without a
// parent the answer is false.
bool CMissionScreenBase::HasLoadingScreen() const
{
    const CBaseScreen* parent = GetParent();
    return parent && parent->FindChildScreen(CTransitionScreen::ScreenName);
}

// Returns true once, since m_bArrived is not set back in this class. The call changes state, so it
// must not sit behind a condition that could skip it.
bool CMissionScreenBase::CheckArrival()
{
    if (m_bArrived || HasLoadingScreen())
        return false;
    m_bArrived = true;
    return true;
}

bool CMissionScreenBase::IgnoresRank() const
{
    return m_pSystemPointers->m_pDebugXml && m_pSystemPointers->m_pDebugXml->GetValue(DebugIgnoreLevel);
}

CMissionInfoPanel* CMissionScreenBase::GetCard(int32_t index) const
{
    // This covers the -1 that GetCentredIndex gives without a row. The cast below is unchecked, so
    // only mission cards may be added to this scroller.
    if (!m_pScroller || index < 0 || index >= m_pScroller->GetItemCount())
        return nullptr;
    return static_cast<CMissionInfoPanel*>(m_pScroller->GetItem(index));
}

int32_t CMissionScreenBase::GetCardCount() const
{
    return m_pScroller ? m_pScroller->GetItemCount() : 0;
}

int32_t CMissionScreenBase::GetCentredIndex() const
{
    return m_pScroller ? m_pScroller->GetCentredIndex() : -1;
}

CMissionInfoPanel* CMissionScreenBase::GetCentredCard() const
{
    return GetCard(GetCentredIndex());
}

void CMissionScreenBase::CentredItemChanged(CDynamicScroller*, int32_t index)
{
    const CMissionInfoPanel* card = GetCard(index);
    if (!card || !m_pTitle)
        return;
    m_pTitle->SetText(card->GetTitle());
    // The scale returns to 1 before the width is measured; otherwise the shrink left by the last
    // long title would be counted in.
    m_pTitle->SetScale(1.0f, 1.0f);
    m_pTitle->SetColour(MissionTextColour, 0);
    // On a screen 1090 wide the room is 1000, so a title 1250 wide is scaled by 1000 / 1250 = 0.8
    // both ways. Both factors are worked out before SetScale runs and are therefore equal.
    const float room = static_cast<float>(CScreenInfo::GetInstance()->width) - MissionTitleMargin;
    if (room > 0.0f && m_pTitle->GetScaledW() > room)
        m_pTitle->SetScale(room / m_pTitle->GetScaledW(), room / m_pTitle->GetScaledW());
    m_pTitle->HideImmediately();
    m_pTitle->Show();
}

bool CMissionScreenBase::FindTouchTarget(const std::string& name, CVec2& point) const
{
    const CMissionInfoPanel* card = GetCentredCard();
    // The null test stands first because it also proves that m_pScroller exists. A card without a
    // mission id answers to CentredCardName alone, and an empty name finds nothing.
    if (!card || m_bAutoScrolling || m_pScroller->IsDragging() ||
        (name != CentredCardName && (card->GetMissionId().empty() || card->GetMissionId() != name)))
        return false;
    point = {card->GetAbsolutePosition().x, card->GetAbsolutePosition().y};
    return true;
}

void CMissionScreenBase::StartAutoScroll(int32_t target)
{
    // The inner max keeps the upper bound at 0 for an empty row, as std::clamp is undefined when
    // the upper bound is below the lower. With three cards, a request for 5 becomes 2.
    m_AutoScrollTarget = std::clamp(target, 0, std::max(GetCardCount() - 1, 0));
    m_bAutoScrolling = true;
}

void CMissionScreenBase::ProcessRow(const GameTime& time)
{
    if (!m_pScroller)
        return;
    if (!m_bAutoScrolling)
        m_pScroller->Process(time);
    else
    {
        // Scroll positions run negative: card 1 is in the middle at -1, card 2 at -2.
        const float target = -static_cast<float>(m_AutoScrollTarget);
        const float distance = target - m_pScroller->GetScrollPosition();
        // The row moves by the offset times -5 a second, never past the target card.
        const float offset = -distance;
        // This equals distance * 5 * deltaSeconds. On the way from 0 to card 1, a frame of 0.02
        // seconds moves the row by -0.1 and the next by -0.09, so it slows as it nears. The clamp
        // matters for frames longer than 0.2 seconds, which would overshoot.
        const float step = std::clamp(offset * -AutoScrollRate * time.deltaSeconds, -std::fabs(distance),
                                      std::fabs(distance));
        // Each step is a share of what is left, so the row would creep on without arriving. Within
        // 0.01 it is set to the target itself, which also makes the exact comparison below valid.
        const float position =
            std::fabs(distance - step) < 0.01f ? target : m_pScroller->GetScrollPosition() + step;
        m_pScroller->SetScrollPosition(position);
        // The scroller's own Process does not run in this branch, so the cards are stepped here.
        for (int32_t i = 0; i < GetCardCount(); ++i)
            GetCard(i)->Process(time);
        if (GetCentredIndex() == m_AutoScrollTarget && position == target)
            m_bAutoScrolling = false;
    }
    TurnCogs();
}

void CMissionScreenBase::TurnCogs()
{
    if (!m_pCogLayout || !m_pScroller)
        return;
    const float position = m_pScroller->GetScrollPosition();
    // At position -0.25 the floor is -1, the difference 0.75 and the time 0.25. A whole position
    // gives 1, so the time lies above 0 and at most at 1, and one card's travel runs through it
    // once.
    m_pCogLayout->SetAnimationTime(1.0f - (position - std::floor(position)));
}

// Call this before ProcessRow: the cog layout is stepped by the clock here, and TurnCogs must have
// the last word on its time.
void CMissionScreenBase::ProcessScene(const GameTime& time)
{
    for (CCompoundSprite* layout : {m_pRearLayout, m_pFrontLayout, m_pCogLayout})
        if (layout)
            layout->Process(time);
    m_pTitle->Process(time);
    m_pZedezoMoneyButton->Process(time);
    m_pHomeButton->Process(time);
}

void CMissionScreenBase::DrawBackground()
{
    for (CCompoundSprite* layout : {m_pRearLayout, m_pCogLayout})
        if (layout)
            layout->Draw(true);
    m_pScroller->Draw(true);
    if (m_pFrontLayout)
        m_pFrontLayout->Draw(true);
}

void CMissionScreenBase::DrawForeground()
{
    m_pTitle->Draw(true);
    m_pZedezoMoneyButton->Draw(true);
    m_pHomeButton->Draw(true);
}

void CMissionScreenBase::ProcessCommonButtons()
{
    m_pHomeButton->ProcessInput();
    m_pZedezoMoneyButton->ProcessInput();
}

bool CMissionScreenBase::PressCommonButton(const std::string& name)
{
    // True means that the name was known, not that something happened: a Yes with no card pending
    // also returns true. A derived screen with a yes-or-no question of its own has to test for its
    // answer first.
    if (name == HomeName)
        GoHome();
    else if (name == ZedezoMoneyName)
    {
        if (m_pStore && m_pStore->m_bPurchasesEnabled)
            OpenZedezoMoneyShop(this, this, false);
    }
    else if (name == CConfirmationScreen::YesName)
        RunPendingStart();
    else if (name == CConfirmationScreen::NoName)
        m_pPendingCard = nullptr;
    else
        return false;
    return true;
}

void CMissionScreenBase::GoHome()
{
    OpenThroughLoadingScreen(m_pSystemPointers->m_pScreenManager, m_pSystemPointers, "MainMenuScreen",
                             nullptr, STransitionScreenData());
}

void CMissionScreenBase::StartMission(CMissionInfoPanel& card)
{
    // A controller's select is read while it is held: the mission starts once.
    if (HasLoadingScreen())
        return;
    if (!m_bSaveExists)
    {
        OpenGame(card);
        return;
    }
    // A question is already open; a select that is still held must not open another.
    if (m_pPendingCard)
        return;
    const std::string title = m_pLoc ? m_pLoc->GetText(SavedGameTitle) : std::string();
    const std::string text = m_pLoc ? m_pLoc->GetText(SavedGameText) : std::string();
    const SConfirmationScreenData data(this, title, text);
    // The card is remembered only if the popup opened. Without a popup no answer would come to
    // clear it, and the test above would block further starts.
    if (OpenInGamePopup(this, m_ScreenTable, CConfirmationScreen::ScreenName, m_pSystemPointers, &data))
        m_pPendingCard = &card;
}

bool CMissionScreenBase::RunPendingStart()
{
    // Cleared before anything else, so a second Yes finds null and starts nothing.
    CMissionInfoPanel* card = std::exchange(m_pPendingCard, nullptr);
    if (!card)
        return false;
    // The game screen resumes a save it finds: the player chose the new mission over it.
    CGameProfile::DeleteSave(m_pSystemPointers->m_pFileIO, RandomGame);
    // Keeps the flag in step with the deletion: if OpenGame then fails, the next attempt starts
    // without asking about a save that is gone.
    m_bSaveExists = false;
    OpenGame(*card);
    return true;
}

void CMissionScreenBase::OpenGame(CMissionInfoPanel& card)
{
    // The game screen is made before the loading screen is opened, so a failure leaves the player
    // on this screen.
    CPuffetsBaseScreen* game =
        MakeScreenFromTable(m_ScreenTable, GameScreenName, CurrentParadigm(), m_pSystemPointers);
    if (!game)
    {
        SKY_LOG("%s: \"%s\" cannot be made; the mission does not start", GetName(), GameScreenName);
        return;
    }
    STransitionScreenData settings;
    settings.targetLoads = true;
    OpenThroughLoadingScreen(m_pSystemPointers->m_pScreenManager, m_pSystemPointers,
                             std::unique_ptr<CPuffetsBaseScreen>(game), card.CopyGamePacket(),
                             std::move(settings));
}

bool CMissionScreenBase::OpenUnlockNotice(const std::vector<SMapUnlockItem>& items)
{
    CPuffetsBaseScreen* popup =
        MakeScreenFromTable(m_ScreenTable, MapUnlockPopupName, CurrentParadigm(), m_pSystemPointers);
    if (!popup)
    {
        SKY_LOG("%s: \"%s\" cannot be made; the unlock notice is not shown", GetName(), MapUnlockPopupName);
        return false;
    }
    SMapUnlockBundleData bundle;
    bundle.items = items;
    AddChildScreen(popup, &bundle, 0, MissionPopupPriority);
    return true;
}

void CMissionScreenBase::BackButtonPressed()
{
    CPuffetsBaseScreen::BackButtonPressed();
    // Back must not leave for the main menu from under a popup, nor a second time while a loading
    // screen is up.
    if (HasOpenChild() || HasLoadingScreen())
        return;
    GoHome();
}

void CMissionScreenBase::ScreenResized()
{
    if (m_pZedezoMoneyButton)
        m_pZedezoMoneyButton->SetCorner(1, !CScreenInfo::GetInstance()->hasInsets);
    CPuffetsBaseScreen::ScreenResized();
}

void CMissionScreenBase::HandleEvent(CZedezoMoneyUpdated*)
{
    if (!m_pZedezoMoneyButton)
        return;
    // The event serves only as a signal; the amount is read from the profile. Without localisation
    // the separator is a comma.
    const std::string separator = m_pLoc ? m_pLoc->GetText(MissionSeparatorText) : std::string(",");
    m_pZedezoMoneyButton->SetAmountText(
        "$" +
        StringHelper::FormatNumberWithSeparator(m_pSystemPointers->m_pPlayerProfile->ZedezoMoney, separator));
}

void CMissionScreenBase::HandleEvent(CTokensUpdated*) {}
