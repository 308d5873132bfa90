/*
 * Shows a deck of tower cards and, behind it, a deck with the upgrades of the tower that was
 * tapped, and sells a level-up for the centred tower. m_bTowersDeckActive decides which deck gets
 * buttons and taps; ItemTapped swaps them through ShowUpgrades and ShowTowers. A purchase starts
 * in BuyLevelUp and ends in EndPurchase, with the profile's pendingLevelUpTower naming the tower
 * in between. The packet says whether the screen lies over the main menu, which is told of opening
 * and closing, or over a game, whose overlay pause is held until Uninit.
 */
#include "Game/Screens/Generic/Menu/TowerInfoScreen.h"

#include "BaseApplication/Input.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Objects/UI/Deck.h"
#include "Game/Objects/UI/TowerInfoItem.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/Generic/Menu/TowerUpgradeItem.h"
#include "Game/Screens/Popups/InfoBoxPopUp.h"
#include "Game/Screens/Popups/PopupHost.h"
#include "Game/Screens/ScreenFactory.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Loc/Loc.h"
#include "Platform/Core.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

namespace
{
constexpr const char* AlmanacLayoutFolder = "Assets/JSON/UILayout/";
constexpr const char* AlmanacCard = "wooden_card_w_med_parch.json";
constexpr const char* AlmanacUpgradeCard = "wooden_card_w_med_parch_x_2.json";
constexpr const char* AlmanacSheet = "towers_almanac_spritesheet";
constexpr const char* AlmanacMenuName = "MainMenuScreen";
constexpr uint32_t AlmanacTitleText = 188;
constexpr uint32_t AlmanacHelpTitle = 87;
constexpr uint32_t AlmanacHelpText = 88;
constexpr int32_t AlmanacBuyCue = 15;
constexpr float AlmanacUpgradesY = -38.0f;
// A tower newer than this much of its experience shows the "new" glow.
constexpr float AlmanacNewTowerXP = 20.0f;
} // namespace

// The order here is the order of the cards in the deck. Types can be skipped when the cards are
// made, so an index into this array is not a card index.
const std::array<uint64_t, 21> CTowerInfoScreen::Towers = {
    TowerType::ZodaZuzeve,       TowerType::VuduzuVod,        TowerType::Puffetchipper,
    TowerType::ZedezoEngineer,   TowerType::TackTower,        TowerType::SniperZedezo,
    TowerType::BoomerangThrower, TowerType::ZodizZedezo,      TowerType::BombTower,
    TowerType::IceTower,         TowerType::GlueGunner,       TowerType::ZedezoBuccaneer,
    TowerType::ZedezoAce,        TowerType::SuperZedezo,      TowerType::ZedezoApprentice,
    TowerType::ZedezoVillage,    TowerType::BananaFarm,       TowerType::MortarTower,
    TowerType::DartlingGun,      TowerType::SpikeFactory,     TowerType::HeliPilot};

CTowerInfoScreen::CTowerInfoScreen(CGameSystemPointers* pointers) : CPopupScreenBase(ScreenName, pointers)
{
    SetFlags(GetFlags() | FLAG_HOLD_INPUT);
    m_bInputToLayers = true;
    m_bProcessLayers = true;
}

CTowerInfoScreen::~CTowerInfoScreen()
{
    // Only a screen that got through this part of Init is registered with the store.
    if (m_bStoreDelegate && m_pStore)
        m_pStore->RemoveDelegate(this);
    CObserver<CRoundEndedEvent>::Unsubscribe(m_pEventManager);
}

void CTowerInfoScreen::LoadAssets()
{
    CPopupScreenBase::LoadAssets();
    for (const char* sheet : {"basic_avatars", "towers_almanac_upgrades", AlmanacSheet, "newshared",
                              "premium_store_building"})
        StartUsingAsset(CAssetBag::Texture, sheet);
    for (const char* font : {"oetztype_20", "oetztype_24"})
        StartUsingAsset(CAssetBag::Font, font);
}

void CTowerInfoScreen::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    if (m_pStore)
    {
        m_pStore->AddDelegate(this);
        m_bStoreDelegate = true;
    }
    // The packet is copied because it is read long after Init, and ProcessInput clears its
    // openUpgrades.
    if (const auto* packet = dynamic_cast<const STowerInfoScreenData*>(data))
        m_Packet = *packet;
    // The round-end event closes the screen, which matters only when it was not opened from the
    // main menu.
    if (!m_Packet.fromMainMenu)
        CObserver<CRoundEndedEvent>::Subscribe(m_pEventManager);
    WaitForFirstHelp();
    SetBackgroundCornerSprite("newshared", "newshared_vines", 0, 1, 1, 0);
    SetBackgroundCornerSprite("newshared", "newshared_vines", 1, 1, 1, 1);
    SetBackgroundCornerSprite(AlmanacSheet, "towers_stones", 2, 1, 1, 0);
    SetBackgroundCornerSprite(AlmanacSheet, "towers_stones", 3, 1, 1, 1);
    CreateTitleFromLoc(AlmanacTitleText);
    CreateCloseButton("");
    m_pUpgradesLayer = new CBasePositionableObject();
    m_pUpgradesLayer->SetXY(0.0f, AlmanacUpgradesY);
    AddObject(m_pUpgradesLayer, nullptr, true, 1);
    if (m_pFontManager)
    {
        m_pTitleFont = m_pFontManager->GetFont("oetztype_24");
        m_pUpgradeNameFont = m_pFontManager->GetFont("oetztype_24");
        m_pUpgradeTextFont = m_pFontManager->GetFont("oetztype_20");
    }
    // Needs the fonts and m_pUpgradesLayer from above: it hands the fonts to the cards and also
    // builds the upgrades deck inside that layer.
    CreateTowerCards();
    m_pHelpButton = CreateHelpButton(this, HelpName);
    // Undone in Uninit under the same test.
    if (m_Packet.gameScreen)
        m_Packet.gameScreen->SetOverlayPause(true);
}

void CTowerInfoScreen::Start()
{
    CPopupScreenBase::Start();
    // Paired with PopupClosing in PressClose. HandleEvent closes without that call, but it is
    // subscribed only when the screen did not come from the menu.
    if (m_Packet.fromMainMenu)
        if (IPopupHost* menu = FindPopupHost(*this, AlmanacMenuName))
            menu->PopupOpened();
}

void CTowerInfoScreen::CreateTowerCards()
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    auto layout = [this](const char* file)
    {
        SCompoundSprite* definition =
            m_pTextureManager ? m_pTextureManager->LoadCompound(AlmanacLayoutFolder, file, false) : nullptr;
        return new CCompoundSprite(CVec2(0.0f, 0.0f), definition, nullptr);
    };
    // A spare card built only to measure the height for the deck; it is deleted when this method
    // returns.
    const std::unique_ptr<CCompoundSprite> measured(layout(AlmanacCard));
    // Cuts the height to whole units, so 231.7 becomes 231.
    const auto height = static_cast<float>(static_cast<int32_t>(measured->GetScaledH()));
    m_pTowersDeck = new CDeck(m_pSystemPointers, 0.0f, 0.0f, static_cast<float>(screen.width), height);
    AddObject(m_pTowersDeck, nullptr, true, 1);
    m_pTowersDeck->CreateArrowButtons(this);

    CTowerFactory* towers = m_pSystemPointers ? m_pSystemPointers->m_pTowerFactory : nullptr;
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    int32_t focus = 0;
    for (const uint64_t type : Towers)
    {
        STowerInfo* info = towers ? towers->GetTowerInfo(type) : nullptr;
        // A tower that hides while locked needs a profile that shows it unlocked; with no profile
        // it is left out.
        if (!info || (info->HideWhenLocked && (!profile || !profile->IsTowerUnlocked(type))))
            continue;
        const std::string name = NameOfBit(TowerType::Names, type);
        auto* picture = new CSprite(
            m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr("basic_avatars", name + "_avatar") : nullptr,
            false, 0.0f, -20.0f);
        picture->SetYAlignment(SPRITE_ALIGN_BOTTOM);
        CCompoundSprite* glow = nullptr;
        // Without this the glow stays null. The limit is exclusive: a new tower with 19 XP glows,
        // one with 20 does not.
        if (info->NewTower && profile && profile->GetTowerXP(type) < AlmanacNewTowerXP && m_pTextureManager)
        {
            glow = new CCompoundSprite(
                CVec2(0.0f, -20.0f),
                m_pTextureManager->LoadCompound("Assets/JSON/ScreenDefinitions/MainMenu/",
                                                "offer_rotating_glow_compoundsprite.json", false),
                nullptr);
            glow->PlayLooping(0.0f);
        }
        auto* card = new CTowerInfoItem(picture, glow, type, info, m_pTitleFont, layout(AlmanacCard),
                                        m_pSystemPointers, this, m_pTransitions);
        // Taken before the push_back, so the size is this card's own index. If the wanted type is
        // third in Towers and one before it was skipped, focus is 1. When no card matches, the
        // deck starts at 0.
        if (type == m_Packet.towerType)
            focus = static_cast<int32_t>(m_TowerCards.size());
        m_pTowersDeck->AddItem(card);
        // Kept in step with the deck's items, because RevealNewTowers scrolls the deck to an index
        // from this list.
        m_TowerCards.push_back(card);
    }
    m_pTowersDeck->AddDelegate(this);
    ScrollTo(*m_pTowersDeck, focus);
    CreateUpgradeCards();
}

void CTowerInfoScreen::CreateUpgradeCards()
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    // The layer is shifted by -38 and the deck within it by +38, so the two cancel out.
    m_pUpgradesDeck = new CDeck(m_pSystemPointers, 0.0f, -AlmanacUpgradesY, static_cast<float>(screen.width),
                                m_pTowersDeck->GetH());
    m_pUpgradesDeck->SetParent(m_pUpgradesLayer);
    m_pUpgradesDeck->CreateArrowButtons(this);
    // These cards are made once and stay blank until ShowUpgrades sets them up for the tapped
    // tower.
    for (int32_t level = 0; level < UpgradeCardCount; ++level)
    {
        SCompoundSprite* definition =
            m_pTextureManager ? m_pTextureManager->LoadCompound(AlmanacLayoutFolder, AlmanacUpgradeCard, false)
                              : nullptr;
        auto* card = new CTowerUpgradeItem(new CCompoundSprite(CVec2(0.0f, 0.0f), definition, nullptr),
                                           m_pSystemPointers, m_pUpgradeNameFont, m_pUpgradeTextFont, this);
        m_pUpgradesDeck->AddItem(card);
        m_UpgradeCards.push_back(card);
    }
    m_pUpgradesDeck->AddDelegate(this);
    ScrollTo(*m_pUpgradesDeck, 0);
    m_pUpgradesDeck->SetVisible(false);
}

// Card n is centred at scroll position -n, so index 3 sets -3. CentredItemChanged is called
// directly so that the card buttons are right as soon as this returns.
void CTowerInfoScreen::ScrollTo(CDeck& deck, int32_t index)
{
    deck.SetScrollPosition(-static_cast<float>(index));
    CentredItemChanged(&deck, deck.GetCentredIndex());
}

// Null when there is no deck, as after Uninit, or when no tower card is in the centre; callers
// have to check.
CTowerInfoItem* CTowerInfoScreen::GetCentredTowerCard() const
{
    return m_pTowersDeck ? dynamic_cast<CTowerInfoItem*>(m_pTowersDeck->GetCentredCard()) : nullptr;
}

void CTowerInfoScreen::Process(const GameTime& time)
{
    CPopupScreenBase::Process(time);
    if (TakeFirstHelp())
        ShowHelp();
    // The exchange is reached only once the popup is static, so the reveal waits for the opening
    // to finish and then runs a single time.
    if (m_iState == POPUP_STATIC && !std::exchange(m_bRevealDone, true))
        RevealNewTowers();
}

void CTowerInfoScreen::RevealNewTowers()
{
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (!profile)
        return;
    int32_t first = -1;
    // The first card is never revealed.
    for (size_t index = 1; index < m_TowerCards.size(); ++index)
    {
        CTowerInfoItem& card = *m_TowerCards[index];
        const std::string key = StringHelper::Format("LOC_%s_TOWER", NameOfBit(TowerType::Names, card.GetTowerType()));
        // A hidden padlock means the tower is unlocked; the profile's key tells whether the player
        // has already been shown that.
        const bool reveal = card.GetPadlock() && !card.GetPadlock()->IsVisible() && !profile->HasViewedTowerUnlock(key);
        if (reveal)
        {
            card.MarkTowerUnlockPending();
            // Recorded at once, so the same unlock is not revealed on the next opening.
            profile->SetViewedTowerUnlock(key);
        }
        // Every new unlock is marked, but the deck moves only to the first. With cards 4 and 7
        // pending it goes to 4, and 7 plays when the player centres it.
        if (first < 0 && (reveal || card.IsTierUnlockPending()))
            first = static_cast<int32_t>(index);
    }
    // The popup is static by now, so the CentredItemChanged call inside ScrollTo also starts the
    // card's unlock animation.
    if (first >= 0)
        ScrollTo(*m_pTowersDeck, first);
}

void CTowerInfoScreen::ShowHelp()
{
    SInfoBoxPopUpData help;
    help.titleLocId = static_cast<int32_t>(AlmanacHelpTitle);
    help.textLocId = static_cast<int32_t>(AlmanacHelpText);
    SCompoundSprite* lineup =
        m_pTextureManager ? m_pTextureManager->LoadCompound(AlmanacLayoutFolder, "tower_lineup.json", false) : nullptr;
    auto* picture = new CCompoundSprite(CVec2(0.0f, 130.0f), lineup, nullptr);
    picture->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_BOTTOM);
    help.ExtraIcon = picture;
    // If the help does not open, nothing has taken the picture and it is deleted here. No child
    // will close either, so OpenAfterFirstHelp is called here instead of from ChildScreenClosed.
    if (!OpenChildScreen(this, CInfoBoxPopUp::ScreenName, m_pSystemPointers, &help, 0, -1.0f))
    {
        delete picture;
        OpenAfterFirstHelp();
    }
    if (m_pInput)
        m_pInput->Reset();
}

void CTowerInfoScreen::ProcessInput(const GameTime& time)
{
    // No input is handled while either deck moves, so a tap cannot swap decks halfway through an
    // animation.
    if (m_pTowersDeck->IsAnimating() || m_pUpgradesDeck->IsAnimating())
        return;
    // A packet asking for the upgrades acts like a tap on the centred tower. The exchange runs
    // only in the static state, so the request waits for the opening and is used once.
    if (m_iState == POPUP_STATIC && std::exchange(m_Packet.openUpgrades, false))
        ItemTapped(m_pTowersDeck, m_pTowersDeck->GetCentredIndex());
    CPopupScreenBase::ProcessInput(time);
}

void CTowerInfoScreen::ButtonPressed(CBaseButton* button, SButtonCB& callback)
{
    // The active deck sees the press first, which lets its arrow buttons work; the button must not
    // be null, as its name is read below.
    if (m_bTowersDeckActive)
        m_pTowersDeck->HandleButtonPressed(button, callback);
    else
        m_pUpgradesDeck->HandleButtonPressed(button, callback);
    const std::string& name = button->GetName();
    if (button == m_pCloseButton)
        PressClose();
    else if (name == HelpName)
        HideAllButtons([this](int32_t) { ShowHelp(); });
    else if (name == UnlockName && m_bTowersDeckActive)
        BuyLevelUp();
}

// Shared by the close button and the back button. The save keeps the unlocks that RevealNewTowers
// marked as viewed.
void CTowerInfoScreen::PressClose()
{
    if (m_Packet.fromMainMenu)
        if (IPopupHost* menu = FindPopupHost(*this, AlmanacMenuName))
            menu->PopupClosing();
    SavePlayerProfileOf(m_pSystemPointers);
    ClosePopup();
    if (m_pInput)
        m_pInput->Reset();
}

void CTowerInfoScreen::BuyLevelUp()
{
    // Keeps the same touch from also counting as a tap on the card, which would open its upgrades.
    m_bSwallowTap = true;
    const CTowerInfoItem* card = GetCentredTowerCard();
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (!card || !profile || !m_pStore)
        return;
    // Set and saved before the purchase begins, so the stored profile already names the tower when
    // the store answers.
    profile->pendingLevelUpTower = card->GetTowerType();
    if (!IsStoreReadyToBuy())
    {
        // No purchase goes on: a later level-up must not land on this tower.
        profile->pendingLevelUpTower = 0;
        return;
    }
    SavePlayerProfileOf(m_pSystemPointers);
    CTowerFactory* towers = m_pSystemPointers->m_pTowerFactory;
    // False means that no purchase began, so the pending tower is cleared again.
    if (!m_pStore->BuyProduct(LevelUpProduct, ScreenName, towers ? towers->GetTowerName(card->GetTowerType()) : ""))
        profile->pendingLevelUpTower = 0;
}

void CTowerInfoScreen::ItemTapped(CDynamicScroller* scroller, int32_t index)
{
    // Swallows one tap and clears the flag, so the next one counts.
    if (std::exchange(m_bSwallowTap, false))
        return;
    if (scroller == m_pTowersDeck && m_bTowersDeckActive)
    {
        m_pTowersDeck->StopScrollTransition();
        if (auto* card = dynamic_cast<CTowerInfoItem*>(m_pTowersDeck->GetItem(index)); card && !card->IsBusy())
            ShowUpgrades(*card);
    }
    else if (scroller == m_pUpgradesDeck && !m_bTowersDeckActive)
    {
        // A tap anywhere on the upgrades deck leads back to the towers, so the centred card is
        // checked and the index is not used.
        if (const CCard* card = m_pUpgradesDeck->GetCentredCard(); card && !card->IsBusy())
            ShowTowers();
    }
}

void CTowerInfoScreen::ShowUpgrades(CTowerInfoItem& card)
{
    m_bTowersDeckActive = false;
    m_pTowersDeck->pagingEnabled = false;
    card.Hide(false, true);
    m_pTowersDeck->SetVisible(false);
    m_pUpgradesDeck->ResetCards();
    // Card i shows upgrade level i, whichever tower was tapped.
    for (size_t level = 0; level < m_UpgradeCards.size(); ++level)
        m_UpgradeCards[level]->Setup(card.GetTowerType(), card.GetTowerInfo(), static_cast<uint32_t>(level));
    // Must come before ScrollTo: CentredItemChanged enables the centred card's buttons only on a
    // visible deck.
    m_pUpgradesDeck->SetVisible(true);
    ScrollTo(*m_pUpgradesDeck, 0);
    m_UpgradeCards.front()->Show(true, true);
}

void CTowerInfoScreen::ShowTowers()
{
    if (CCard* upgrade = m_pUpgradesDeck->GetCentredCard())
        upgrade->Hide(false, true);
    m_pUpgradesDeck->SetVisible(false);
    // The towers deck was not scrolled meanwhile, so the player returns to the same centred card.
    m_pTowersDeck->SetVisible(true);
    if (CTowerInfoItem* tower = GetCentredTowerCard())
        tower->Show(true, true);
    m_bTowersDeckActive = true;
    m_pTowersDeck->pagingEnabled = true;
}

void CTowerInfoScreen::ItemTouched(CDynamicScroller* scroller, int32_t index)
{
    // A touch that lands while the deck is paging belongs to the swipe, so the tap that follows it
    // is dropped.
    if (const auto* deck = dynamic_cast<const CDeck*>(scroller); deck && deck->IsPaging())
        m_bSwallowTap = true;
}

void CTowerInfoScreen::CentredItemChanged(CDynamicScroller* scroller, int32_t index)
{
    auto* deck = dynamic_cast<CDeck*>(scroller);
    if (!deck || index < 0)
        return;
    // Disables all cards first, so at most the centred one can be pressed, and none on a hidden
    // deck.
    deck->SetCardButtonsDisabled(true);
    if (deck->IsVisible())
        if (CCard* centred = deck->GetCentredCard())
            centred->SetButtonsDisabled(false);
    // Unlock animations are held back until the popup is static, so that they do not play during
    // its opening.
    if (deck == m_pTowersDeck && m_iState == POPUP_STATIC)
        if (auto* card = dynamic_cast<CTowerInfoItem*>(deck->GetItem(index)))
            card->PlayUnlockAnimations();
}

void CTowerInfoScreen::TransactionStarted()
{
    m_bPurchaseFinished = false;
    OpenStoreWait(this, this, m_pSystemPointers, PurchaseWait);
}

// A purchase that was not granted clears the pending tower, so that a later level-up does not go
// to it. A granted one leaves it in place.
void CTowerInfoScreen::EndPurchase(bool granted)
{
    m_bPurchaseFinished = true;
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (!granted && profile)
        profile->pendingLevelUpTower = 0;
}

void CTowerInfoScreen::ProductPurchased(std::string productId)
{
    // Buying some other product counts as not granted here.
    EndPurchase(productId == LevelUpProduct);
    if (productId != LevelUpProduct)
        return;
    if (CTowerInfoItem* card = GetCentredTowerCard())
    {
        // The card is refreshed first, so the animation starts from its new state.
        card->Refresh();
        card->PlayUnlockAnimations();
    }
    C_GameSFXManager::GetInstance()->PlayCue(AlmanacBuyCue);
}

void CTowerInfoScreen::HandleEvent(CRoundEndedEvent* event)
{
    // Closes the popup when a round ends, except in the two kinds of game tested here. Without a
    // game profile it closes too.
    const CGameProfile* game = m_pSystemPointers ? m_pSystemPointers->m_pGameProfile : nullptr;
    if (game && (game->m_Mode == CGameProfile::Vuraravori || game->m_GameType == BossGame))
        return;
    ClosePopup();
    if (m_pInput)
        m_pInput->Reset();
}

void CTowerInfoScreen::BackButtonPressed()
{
    CPopupScreenBase::BackButtonPressed();
    // Back does nothing while the popup is opening or closing, while its buttons are hidden or
    // while a child screen is open.
    if (m_iState == POPUP_STATIC && !AreButtonsHidden() && !HasOpenChildScreen())
        PressClose();
}

void CTowerInfoScreen::ChildScreenClosed(const std::string& name, bool hidden)
{
    // If OpenAfterFirstHelp opens something, the buttons stay hidden behind it. A child that was
    // merely hidden skips that call and brings the buttons back.
    if (hidden || !OpenAfterFirstHelp())
        ShowAllButtons();
}

void CTowerInfoScreen::ScreenResized()
{
    m_pTowersDeck->ScreenSizeChanged();
    m_pUpgradesDeck->ScreenSizeChanged();
    CPopupScreenBase::ScreenResized();
}

void CTowerInfoScreen::Uninit()
{
    CPopupScreenBase::Uninit();
    // The lists are emptied without deleting, since the cards were handed to the decks. With the
    // deck pointers null, GetCentredTowerCard returns null for any late store callback.
    m_TowerCards.clear();
    m_UpgradeCards.clear();
    m_pTowersDeck = m_pUpgradesDeck = nullptr;
    if (m_Packet.gameScreen)
        m_Packet.gameScreen->SetOverlayPause(false);
}
