/*
 * Sells and activates specialty buildings with two decks of cards, one card per building and,
 * behind them, the tiers of the building tapped. Init reads the buildings from a JSON list and
 * creates the tier cards once; OpenTierDeck fills them for the chosen building and CloseTierDeck
 * returns to the first deck. Card buttons arrive in ButtonPressed, which acts on the centred
 * building, changes the player profile and refreshes the cards from it. m_bIgnoreNextTap keeps a
 * touch already used by a button or a moving deck from also switching decks. Closing is a request
 * that Process carries out when the popup is at rest.
 */
#include "Game/Screens/Generic/Menu/SpecialtiesScreen.h"

#include "BaseApplication/Input.h"
#include "Events/EventManager.h"
#include "Game/Factories/SpecialtyFactory.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Objects/UI/Deck.h"
#include "Game/Objects/UI/GameColours.h"
#include "Game/Objects/UI/PlayerCurrencyButton.h"
#include "Game/Screens/Generic/Menu/SpecialtyBuildingItem.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/MainMenu/MainMenuScreen.h"
#include "Game/Screens/Popups/InfoBoxPopUp.h"
#include "Game/Screens/Popups/PopupHost.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "IAP/StoreInterface.h"
#include "Loc/Loc.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

#include <cmath>
#include <stdexcept>

namespace
{
constexpr const char* SpecialtiesLayoutFolder = "Assets/JSON/UILayout/";
constexpr const char* SpecialtiesCardBody = "wooden_card_w_large_parch.json";
constexpr const char* SpecialtiesPopupSheet = "speciality_popup";
constexpr const char* SpecialtiesImageSheet = "speciality_buildings_images";
constexpr const char* SpecialtiesSmallFont = "oetztype_20";
constexpr const char* SpecialtiesStrokeFont = "oetztype_24_black_stroke";
constexpr const char* SpecialtiesLargeFont = "oetztype_36";
constexpr const char* SpecialtiesTitleFont = "oetztype_44";
constexpr const char* SpecialtiesMainMenu = "MainMenuScreen";
constexpr float SpecialtiesTextGap = 20.0f;

// Logs a missing layout, or a missing texture manager, and hands the null on to the caller.
SCompoundSprite* SpecialtiesLayout(CTextureManager* textures, const char* file)
{
    SCompoundSprite* layout = textures ? textures->LoadCompound(SpecialtiesLayoutFolder, file, false) : nullptr;
    if (!layout)
        SKY_LOG("The specialties screen's layout %s%s is missing", SpecialtiesLayoutFolder, file);
    return layout;
}
} // namespace

// The village beneath does not follow the drags of the deck.
CSpecialtiesScreen::CSpecialtiesScreen(CGameSystemPointers* pointers) : CCurrencyPopup(ScreenName, pointers, false)
{
    m_flags |= FLAG_HOLD_INPUT;
}

CSpecialtiesScreen::~CSpecialtiesScreen() = default;

void CSpecialtiesScreen::LoadAssets()
{
    CCurrencyPopup::LoadAssets();
    for (const char* sheet : {"shared_sheet", "newshared", SpecialtiesPopupSheet, SpecialtiesImageSheet})
        StartUsingAsset(CAssetBag::Texture, sheet);
    for (const char* font : {SpecialtiesTitleFont, SpecialtiesStrokeFont, SpecialtiesLargeFont, SpecialtiesSmallFont})
        StartUsingAsset(CAssetBag::Font, font);
}

void CSpecialtiesScreen::Init(const IScreenData* data)
{
    CCurrencyPopup::Init(data);
    if (m_pFontManager)
    {
        m_pSmallFont = m_pFontManager->GetFont(SpecialtiesSmallFont);
        m_pStrokeFont = m_pFontManager->GetFont(SpecialtiesStrokeFont);
        m_pLargeFont = m_pFontManager->GetFont(SpecialtiesLargeFont);
    }
    m_bProcessLayers = true;
    m_bInputToLayers = true;
    // Money can change outside this screen's own purchases, for instance in the shop opened over
    // it; the event keeps the shown amount right. Uninit ends the subscription.
    CObserver<CZedezoMoneyUpdated>::Subscribe(m_pEventManager);
    // Process asks TakeFirstHelp each frame and opens the help box when it agrees.
    WaitForFirstHelp();
    SetForegroundCornerSprite("newshared", "newshared_vines", CornerTopLeft, 1, 1, 0);
    SetForegroundCornerSprite(SpecialtiesPopupSheet, "corner_dirt", CornerBottomLeft, 1, 1, 0);
    SetForegroundCornerSprite(SpecialtiesPopupSheet, "corner_dirt", CornerBottomRight, 1, 1, 1);
    // Has to exist before CreateItems, whose tier deck takes it as parent.
    m_pRoot = new CBasePositionableObject();
    AddObject(m_pRoot, nullptr, false, 1);
    CreateTitleFromLoc(TitleText);
    CreateCloseButton("");
    const bool shop = m_pStore && m_pStore->m_bShopAvailable;
    m_pCurrencyButton.reset(CreateZedezoMoneyButton(this, shop, ZedezoMoneyName, true));
    // Sets m_DeckHeight, by which the drawback text and the warning icon below are placed, so it
    // must come before them.
    CreateItems();
    const float width = static_cast<float>(CScreenInfo::GetInstance()->width);
    // The text and the icon are not added to the scene: Draw paints them and Uninit deletes them.
    // They stay hidden until a tier deck opens.
    m_pNegativeText = new CTextObject(CVec2(0.0f, m_DeckHeight + SpecialtiesTextGap), m_pStrokeFont, " ");
    // On a screen 1000 wide the text wraps at 400 and the icon stands at -250.
    m_pNegativeText->SetWrapWidth(false, width / 2.5f);
    m_pNegativeText->SetColour(GameColours::Palette[11], 0);
    m_pNegativeText->SetVisible(false);
    m_pWarningIcon = new CSprite(m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr("newshared", "warning_icon")
                                                   : nullptr,
                                 false, width / -4.0f, m_DeckHeight + SpecialtiesTextGap);
    m_pWarningIcon->SetVisible(false);
    m_pHelpButton = CreateHelpButton(this, HelpName);
}

void CSpecialtiesScreen::CreateItems()
{
    SCompoundSprite* measure = SpecialtiesLayout(m_pTextureManager, SpecialtiesCardBody);
    if (measure)
    {
        // A throwaway card, built just to measure the height both decks use; a height of 333 at
        // scale 0.75 gives 249.75, cut to 249.
        CCompoundSprite card(CVec2(0.0f, 0.0f), measure, nullptr);
        m_DeckHeight = std::trunc(card.GetH() * card.GetScale().y);
    }
    const float width = static_cast<float>(CScreenInfo::GetInstance()->width);
    m_pBuildingDeck = new CDeck(m_pSystemPointers, 0.0f, 0.0f, width, m_DeckHeight);
    AddObject(m_pBuildingDeck, nullptr, true, 1);
    // The arrows report to this screen, and ButtonPressed passes their presses back to the decks.
    m_pBuildingDeck->CreateArrowButtons(this);

    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    const std::string active =
        profile && !profile->GetSpecialtyBuildings().empty() ? profile->GetSpecialtyBuildings().front() : std::string();
    // Stays -1 when no card belongs to the active building; the deck then opens at card 0.
    int32_t activeIndex = -1;
    CJSONWrapper json(m_pFileIO);
    const json_spirit::mObject file = json.ReadObject(ShopFile, false);
    // If the walk through the list ends with a message, it is logged and the cards made up to then
    // stay.
    if (const std::optional<std::string> stop = ForEachListedObject(
            file, "SpecialtyItems", [&](const json_spirit::mObject& item, size_t)
            { AddBuildingCard(item, active, activeIndex); }))
        SKY_LOG("%s: void CSpecialtiesScreen::CreateItems(): %s", ShopFile, stop->c_str());
    m_pBuildingDeck->AddDelegate(this);
    m_pBuildingDeck->SetScrollPosition(-static_cast<float>(std::max(0, activeIndex)));
    m_pBuildingDeck->LayoutItems();
    // Reported by hand so that the opening card gets its buttons enabled and the others have
    // theirs disabled.
    CentredItemChanged(m_pBuildingDeck, m_pBuildingDeck->GetCentredIndex());
    CreateTierDeck(m_DeckHeight);
}

// Adds one card for a list entry, or none when the entry does not apply to this player. Sets
// activeIndex when the entry is the active building and otherwise leaves it as it was.
void CSpecialtiesScreen::AddBuildingCard(const json_spirit::mObject& entry, const std::string& active,
                                         int32_t& activeIndex)
{
    JSON_PropertyReader reader;
    reader.PropertyObject = &entry;
    std::string type;
    reader.Read(type, "Type");
    json_spirit::mArray offset;
    reader.ReadIfPresent(offset, "Offset");
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    // Land already owned has nothing left to sell, so its card is left out when the deck is built.
    if (type == CSpecialtyBuildingItem::LandName && profile && profile->HasSpecialty(type))
        return;
    CSpecialtyFactory* specialties = m_pSystemPointers ? m_pSystemPointers->m_pSpecialtyFactory : nullptr;
    CSpecialtyInfo* info = specialties ? specialties->GetInfo(type) : nullptr;
    // The factory answers a missing file with an empty record: one without a file name.
    if (!info || info->FileName.empty())
    {
        SKY_LOG("The specialty building %s has no definition; its card is left out", type);
        return;
    }
    // The system pointers need no test here: without them info would be null and the method would
    // have returned.
    CTowerFactory* towers = m_pSystemPointers->m_pTowerFactory;
    // Flags of zero mean no related tower, so the building cannot be hidden for a locked one.
    const STowerInfo* tower = towers && info->RelatedTowerFlags ? towers->GetTowerInfo(info->RelatedTowerFlags) : nullptr;
    if (tower && tower->HideWhenLocked && profile && !profile->IsTowerUnlocked(info->RelatedTowerFlags))
        return;
    auto* image = new CSprite(m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(SpecialtiesImageSheet, info->Icon)
                                                : nullptr,
                              false, 0.0f, -5.0f);
    image->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_BOTTOM);
    auto* card = new CSpecialtyBuildingItem(
        image, type, info, m_pStrokeFont,
        new CCompoundSprite(CVec2(0.0f, 0.0f), SpecialtiesLayout(m_pTextureManager, SpecialtiesCardBody), nullptr),
        m_pSystemPointers, this);
    m_pBuildingDeck->AddItem(card);
    // Taken from the deck and not from the list, since entries can be left out: if the first of
    // three is skipped and the third is active, the index is 1.
    if (type == active)
        activeIndex = m_pBuildingDeck->GetItemCount() - 1;
}

void CSpecialtiesScreen::CreateTierDeck(float height)
{
    m_pTierDeck = new CDeck(m_pSystemPointers, 0.0f, 0.0f, static_cast<float>(CScreenInfo::GetInstance()->width),
                            height);
    m_pTierDeck->SetParent(m_pRoot);
    m_pTierDeck->CreateArrowButtons(this);
    // The cards start without a building. OpenTierDeck gives them their contents, so one set
    // serves whichever building is opened.
    for (int32_t tier = 0; tier < TierCount; ++tier)
        m_pTierDeck->AddItem(new CSpecialtyBuildingUpgradeItem(
            new CCompoundSprite(CVec2(0.0f, 0.0f), SpecialtiesLayout(m_pTextureManager, SpecialtiesCardBody), nullptr),
            m_pSystemPointers, m_pLargeFont, m_pSmallFont, m_pStrokeFont, this));
    m_pTierDeck->AddDelegate(this);
    m_pTierDeck->SetScrollPosition(0.0f);
    m_pTierDeck->LayoutItems();
    m_pTierDeck->SetVisible(false);
}

void CSpecialtiesScreen::Uninit()
{
    CObserver<CZedezoMoneyUpdated>::Unsubscribe(m_pEventManager);
    // These two are outside the scene and must be deleted here, children first. The casts give the
    // list one common element type.
    for (CBasePositionableObject* object : {static_cast<CBasePositionableObject*>(m_pNegativeText),
                                            static_cast<CBasePositionableObject*>(m_pWarningIcon)})
        if (object)
        {
            object->DestroyChildren();
            delete object;
        }
    // With null pointers HideNegative and Draw pass over both, and a second Uninit cannot delete
    // them again.
    m_pNegativeText = nullptr;
    m_pWarningIcon = nullptr;
    CCurrencyPopup::Uninit();
    m_pBuildingDeck = m_pTierDeck = nullptr;
    m_pRoot = nullptr;
}

void CSpecialtiesScreen::Start()
{
    CCurrencyPopup::Start();
    // Pairs with PopupClosing in Process; the host is told of both ends of the popup's life.
    if (IPopupHost* host = FindPopupHost(*this, SpecialtiesMainMenu))
        host->PopupOpened();
}

CSpecialtyBuildingItem* CSpecialtiesScreen::GetBuilding(int32_t index) const
{
    return m_pBuildingDeck ? dynamic_cast<CSpecialtyBuildingItem*>(m_pBuildingDeck->GetCard(index)) : nullptr;
}

CSpecialtyBuildingItem* CSpecialtiesScreen::GetCentredBuilding() const
{
    return m_pBuildingDeck ? dynamic_cast<CSpecialtyBuildingItem*>(m_pBuildingDeck->GetCentredCard()) : nullptr;
}

int32_t CSpecialtiesScreen::GetBuildingCount() const
{
    return m_pBuildingDeck ? m_pBuildingDeck->GetItemCount() : 0;
}

// Names are compared with the deck's cards, so a building whose card was left out also gives -1.
int32_t CSpecialtiesScreen::FindBuilding(const std::string& name) const
{
    for (int32_t index = 0; index < GetBuildingCount(); ++index)
        if (GetBuilding(index)->GetName() == name)
            return index;
    return -1;
}

CSpecialtyBuildingUpgradeItem* CSpecialtiesScreen::GetTierCard(int32_t index) const
{
    return m_pTierDeck ? dynamic_cast<CSpecialtyBuildingUpgradeItem*>(m_pTierDeck->GetCard(index)) : nullptr;
}

bool CSpecialtiesScreen::IsTierDeckShown() const
{
    return m_pTierDeck && m_pTierDeck->IsVisible();
}

// The land comes first: until it is owned, PressBuy refuses the other buildings and the state
// button does nothing.
bool CSpecialtiesScreen::IsLandBought() const
{
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    return profile && profile->HasSpecialty(CSpecialtyBuildingItem::LandName);
}

// The touch that pressed a card's button, which held the decks still, never ends now: the decks
// follow drags again.
void CSpecialtiesScreen::CancelPressingTouch()
{
    if (m_pInput)
        m_pInput->Reset();
    for (CDeck* deck : {m_pBuildingDeck, m_pTierDeck})
        if (deck)
            deck->SetDragEnabled(true);
}

void CSpecialtiesScreen::ButtonPressed(CBaseButton* button, SButtonCB& callback)
{
    // The decks see the press before the filter below, so they also receive events other than
    // taps.
    for (CDeck* deck : {m_pBuildingDeck, m_pTierDeck})
        if (deck)
            deck->HandleButtonPressed(button, callback);
    if (callback.event != BUTTON_EVENT_TAPPED)
        return;
    const std::string& name = button->GetName();
    if (button == m_pCloseButton)
    {
        // The save also covers a change of the active building, which ToggleActiveBuilding does
        // not write itself. BackButtonPressed repeats these closing steps, so a change here
        // belongs there too.
        SavePlayerProfileOf(m_pSystemPointers);
        if (m_pSystemPointers && m_pSystemPointers->m_pTowerFactory)
            m_pSystemPointers->m_pTowerFactory->DefinitionsStale = true;
        // Just a request; it also shuts off ProcessInput, and Process closes the popup once its
        // state is static.
        m_bCloseRequested = true;
    }
    else if (name == HelpName)
    {
        HideAllButtons(nullptr);
        ShowHelp();
    }
    else if (name == CSpecialtyBuildingItem::BuyFrontName || name == CSpecialtyBuildingUpgradeItem::BuyBackName)
        PressBuy(name == CSpecialtyBuildingItem::BuyFrontName);
    else if (name == CSpecialtyBuildingItem::StateName)
    {
        if (!IsLandBought() || m_bButtonsHidden || !m_pBuildingDeck->IsVisible())
            return;
        // The same touch can reach ItemTapped as a tap on the card; the flag uses it up so that
        // the tier deck does not open.
        m_bIgnoreNextTap = true;
        ToggleActiveBuilding();
        CancelPressingTouch();
    }
    else if (name == ZedezoMoneyName && m_pStore && m_pStore->m_bShopAvailable)
    {
        HideAllButtons(nullptr);
        OpenZedezoMoneyShop(this, this, false);
    }
}

// Handles both buy buttons: the one on a building's front sells its first tier, the one on a tier
// card the next tier not yet owned. The conditions are checked before any money moves, and being
// short of money leads to the shop.
void CSpecialtiesScreen::PressBuy(bool front)
{

    if (m_pBuildingDeck->IsAnimating() || m_pTierDeck->IsAnimating() || m_bButtonsHidden)
        return;
    CSpecialtyBuildingItem* building = GetCentredBuilding();
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (!building || !building->GetInfo() || !profile)
        return;
    // The level counts the tiers owned and is at the same time the index of the next price: at
    // level 2, Prices[2] is due, and a level equal to the number of prices means all are bought.
    const int32_t level = profile->GetSpecialtyLevel(building->GetName());
    if (level >= static_cast<int32_t>(building->GetInfo()->Prices.size()))
        return;
    if (front && (level != 0 || !m_pBuildingDeck->IsVisible()))
        return;
    // Tier cards below the level are already owned: at level 2, a press with card 0 or 1 centred
    // is refused.
    if (!front && (!IsTierDeckShown() || m_pTierDeck->GetCentredIndex() < level))
        return;
    if (!building->IsLand() && !IsLandBought())
        return;
    m_bIgnoreNextTap = true;
    CancelPressingTouch();
    // Compares with the same price that PurchaseNextTier will spend. The shop opens in place of
    // the purchase, which the player has to press again afterwards.
    if (profile->ZedezoMoney < building->GetInfo()->Prices[static_cast<size_t>(level)])
    {
        HideAllButtons(nullptr);
        OpenZedezoMoneyShop(this, this, false);
        return;
    }
    PurchaseNextTier();
    // The cards must show the new level before the effect plays on the one that was bought.
    RefreshAllCards();
    if (front)
        building->PlayPurchaseEffect();
    else if (auto* tier = dynamic_cast<CSpecialtyBuildingUpgradeItem*>(m_pTierDeck->GetCentredCard()))
        tier->PlayUnlockEffect();
}

void CSpecialtiesScreen::RefreshAllCards()
{
    m_pBuildingDeck->RefreshCards();
    m_pTierDeck->RefreshCards();
    // Disabling all and then enabling the centred one leaves a single building card whose buttons
    // respond, the rule CentredItemChanged also keeps.
    m_pBuildingDeck->SetCardButtonsDisabled(true);
    if (CSpecialtyBuildingItem* centred = GetCentredBuilding())
        centred->SetButtonsDisabled(false);
    for (int32_t index = 0; index < GetBuildingCount(); ++index)
        if (auto* image = dynamic_cast<CSprite*>(GetBuilding(index)->GetImage()))
            image->SetAlphaRecursive(1.0f, AllCorners);
}

// Pays for the centred building's next tier, grants it and spreads the news. It repeats the checks
// on building and profile and does not rely on PressBuy having made them.
void CSpecialtiesScreen::PurchaseNextTier()
{
    CSpecialtyBuildingItem* building = GetCentredBuilding();
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (!building || !building->GetInfo() || !profile)
        return;
    const CSpecialtyInfo& info = *building->GetInfo();
    const int32_t level = profile->GetSpecialtyLevel(building->GetName());
    // Levels 0 to 3 may still buy, so the highest level reachable is 4, or fewer where the
    // building has fewer prices.
    if (level > 3 || level >= static_cast<int32_t>(info.Prices.size()))
        return;
    std::string englishName = info.Name;
    // The spending description uses the English name whatever language is set, so a purchase reads
    // the same for all players; buying at level 1 yields the name followed by ":Tier 2".
    if (m_pLoc)
        englishName = m_pLoc->GetText(info.Name, m_pLoc->GetLanguage("en", true));
    const std::string description = StringHelper::Format("%s:Tier %d", englishName, level + 1);
    // Payment comes first: when it is refused, nothing is granted.
    if (!profile->SpendZedezoMoney(info.Prices[static_cast<size_t>(level)], description, "in_frontend"))
        return;
    // The first tier adds the building to the profile; later ones raise the level of an entry that
    // exists.
    if (level == 0)
        profile->AddSpecialty(building->GetName());
    else
        profile->SetSpecialtyLevel(building->GetName(), level + 1);
    // With no building active, a newly bought one becomes active without a press of its state
    // button. The land is excluded, as it is no building to show.
    if (!building->IsLand() && profile->GetSpecialtyBuildings().empty())
        profile->SetSpecialtyActive(building->GetName(), true);
    // Saved after payment, grant and activation, so the three are written together.
    SavePlayerProfileOf(m_pSystemPointers);
    RefreshZedezoMoney();
    TellVillage();
    if (m_pEventManager)
    {
        // Carries the amount left after the payment. This screen observes the event too, so its
        // own display is set once more.
        m_pEventManager->SendEvent(new CZedezoMoneyUpdated(static_cast<int64_t>(profile->ZedezoMoney)));
        m_pEventManager->SendEvent(new SSpecialityBuildingPurchasedEvent(info.RelatedTowerFlags, level + 1));
    }
    C_GameSFXManager::GetInstance()->PlayCue(BuyCue);
}

// Switches the centred building on or off while keeping at most one active. Buildings the player
// does not own are ignored.
void CSpecialtiesScreen::ToggleActiveBuilding()
{
    CSpecialtyBuildingItem* building = GetCentredBuilding();
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (!building || !profile || !profile->HasSpecialty(building->GetName()))
        return;
    // Must be read before the clearing below, which would make the answer false and turn switching
    // off into switching on again.
    const bool wasActive = profile->HasSpecialtyBuilding(building->GetName());
    profile->ClearActiveSpecialties();
    if (!wasActive)
        profile->SetSpecialtyActive(building->GetName(), true);
    m_pBuildingDeck->RefreshCards();
    TellVillage();
}

void CSpecialtiesScreen::TellVillage() const
{
    // The parent may be some other screen; the cast then gives null and there is no village to
    // refresh.
    if (auto* menu = dynamic_cast<CMainMenuScreen*>(GetParent()))
        menu->RefreshSpecialtyBuilding();
}

void CSpecialtiesScreen::RefreshZedezoMoney()
{
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (m_pCurrencyButton && profile)
        m_pCurrencyButton->SetAmountText(
            "$" + StringHelper::FormatNumberWithSeparator(static_cast<uint32_t>(profile->ZedezoMoney),
                                                          ThousandsSeparator()));
}

void CSpecialtiesScreen::ShowHelp()
{
    if (m_pCurrencyButton)
        m_pCurrencyButton->SetAddSymbolVisible(false);
    auto* picture = new CSprite(
        m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(SpecialtiesPopupSheet, "specialty_pop_up_icon") : nullptr,
        false, -5.0f, 125.0f);
    picture->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_BOTTOM);
    SInfoBoxPopUpData help;
    help.titleLocId = HelpTitleText;
    help.textLocId = HelpText;
    help.ExtraIcon = picture;
    OpenHelpBox(help);
}

// Fills the tier cards for one building and brings their deck forward in place of the buildings.
// The order matters: contents first, then visibility, then the report of the centred card.
void CSpecialtiesScreen::OpenTierDeck(CSpecialtyBuildingItem& building)
{
    m_pBuildingDeck->StopScrollTransition();
    // Needs no null test, because CreateTierDeck put in exactly TierCount cards of this type.
    for (int32_t tier = 0; tier < TierCount; ++tier)
        GetTierCard(tier)->Setup(building.GetName(), building.GetInfo(), tier);
    m_pBuildingDeck->SlideOut();
    m_pTierDeck->SetVisible(true);
    m_pTierDeck->SetScrollPosition(0.0f);
    m_pTierDeck->RefreshCards();
    m_pTierDeck->SpreadAfterDelay();
    // CentredItemChanged leaves a hidden deck's buttons disabled, so this call has to follow
    // SetVisible(true).
    CentredItemChanged(m_pTierDeck, m_pTierDeck->GetCentredIndex());
    const CSpecialtyInfo* info = building.GetInfo();
    // The drawback is the text of the building's last tier, whichever tier is centred; a building
    // without tiers shows a blank.
    const std::string drawback = info && !info->Tiers.empty() ? info->Tiers.back()->Text : std::string();
    m_pNegativeText->SetText(drawback.empty() ? std::string(" ") : (m_pLoc ? m_pLoc->GetText(drawback) : drawback));
    m_pNegativeText->SetVisible(true);
    m_pWarningIcon->SetVisible(true);
}

void CSpecialtiesScreen::CloseTierDeck()
{
    m_pTierDeck->Collapse();
    m_pTierDeck->SetVisible(false);
    m_pBuildingDeck->SlideInAfterDelay();
    HideNegative();
}

// The null tests matter because SetPopupState can call this when the text and the icon do not
// exist.
void CSpecialtiesScreen::HideNegative()
{
    if (m_pNegativeText)
        m_pNegativeText->SetVisible(false);
    if (m_pWarningIcon)
        m_pWarningIcon->SetVisible(false);
}

void CSpecialtiesScreen::Process(const GameTime& time)
{
    CCurrencyPopup::Process(time);
    if (TakeFirstHelp())
        ShowHelp();
    // A request made while the popup is still moving is kept until the state is static.
    if (m_bCloseRequested && m_iState == POPUP_STATIC)
    {
        ClosePopup();
        if (IPopupHost* host = FindPopupHost(*this, SpecialtiesMainMenu))
            host->PopupClosing();
    }
}

void CSpecialtiesScreen::ProcessInput(const GameTime& time)
{
    // Touches are dropped while a deck slides or a child has hidden the buttons, so a press cannot
    // land on a card that is on its way elsewhere.
    const bool decksMoving = (m_pBuildingDeck && m_pBuildingDeck->IsAnimating()) ||
                             (m_pTierDeck && m_pTierDeck->IsAnimating());
    if (decksMoving || m_iState != POPUP_STATIC || m_bCloseRequested || m_bButtonsHidden)
        return;
    CCurrencyPopup::ProcessInput(time);
}

void CSpecialtiesScreen::Draw()
{
    CCurrencyPopup::Draw();
    // Drawn after the base and therefore on top of the decks.
    for (CBasePositionableObject* object : {static_cast<CBasePositionableObject*>(m_pNegativeText),
                                            static_cast<CBasePositionableObject*>(m_pWarningIcon)})
        if (object && object->IsVisible())
            object->Draw(true);
}

void CSpecialtiesScreen::SetPopupState(int32_t state)
{
    CCurrencyPopup::SetPopupState(state);
    if (state == POPUP_HIDING || state == POPUP_CLOSING || state == POPUP_HIDING_BUTTONS)
        HideNegative();
}

void CSpecialtiesScreen::CentredItemChanged(CDynamicScroller* scroller, int32_t index)
{
    // This screen listens to both decks; a negative index means there is no card to centre.
    if (index < 0 || (scroller != m_pBuildingDeck && scroller != m_pTierDeck))
        return;
    // The test above has shown that the scroller is one of the two decks, so a static cast is
    // enough.
    auto* deck = static_cast<CDeck*>(scroller);
    // Done before the visibility test, so a hidden deck ends up with no button that responds.
    deck->SetCardButtonsDisabled(true);
    if (!deck->IsVisible())
        return;
    if (CCard* card = deck->GetCard(index))
    {
        card->Refresh();
        card->SetButtonsDisabled(false);
    }
}

void CSpecialtiesScreen::ItemTouched(CDynamicScroller* scroller, int32_t /*index*/)
{
    auto* deck = dynamic_cast<CDeck*>(scroller);
    // A touch that meets a moving deck is meant for the movement, so the tap that follows it must
    // not open or close the tiers.
    if (deck && (deck->IsScrollAnimationRunning() || deck->IsPaging()))
        m_bIgnoreNextTap = true;
}

void CSpecialtiesScreen::ItemTapped(CDynamicScroller* scroller, int32_t index)
{
    auto* deck = dynamic_cast<CDeck*>(scroller);
    // A tap on a side card, or on the deck that is out of view, changes nothing.
    if (!deck || !deck->IsVisible() || deck->GetCard(index) != deck->GetCentredCard())
        return;
    if (m_bIgnoreNextTap)
    {
        // The flag swallows one tap and is spent.
        m_bIgnoreNextTap = false;
        return;
    }
    if (deck == m_pBuildingDeck)
    {
        CSpecialtyBuildingItem* building = GetBuilding(index);
        // Land has no tier deck to open, and a busy card is left to finish.
        if (building && !building->IsLand() && !building->IsBusy())
            OpenTierDeck(*building);
    }
    else if (deck == m_pTierDeck && !deck->GetCard(index)->IsBusy())
        CloseTierDeck();
}

void CSpecialtiesScreen::HandleEvent(CZedezoMoneyUpdated* /*event*/)
{
    RefreshZedezoMoney();
}

void CSpecialtiesScreen::BackButtonPressed()
{
    CCurrencyPopup::BackButtonPressed();
    // Back closes this screen only when no child is open and no closing is under way, so one press
    // does not act on two screens.
    if (m_iState == POPUP_STATIC && !m_bCloseRequested && !m_bButtonsHidden && !HasOpenChildScreen())
    {
        SavePlayerProfileOf(m_pSystemPointers);
        if (m_pSystemPointers && m_pSystemPointers->m_pTowerFactory)
            m_pSystemPointers->m_pTowerFactory->DefinitionsStale = true;
        m_bCloseRequested = true;
    }
}

void CSpecialtiesScreen::ScreenResized()
{
    for (CDeck* deck : {m_pBuildingDeck, m_pTierDeck})
        if (deck)
            deck->ScreenSizeChanged();
    CCurrencyPopup::ScreenResized();
}

// Finds the button behind a name for the current view. A building's own name leads to its front
// buy button, but just while that building is centred; the tier buy button is found while the tier
// deck shows.
CBasePositionableObject* CSpecialtiesScreen::FindOwnTarget(const std::string& name) const
{
    const CSpecialtyBuildingItem* centred = GetCentredBuilding();
    if (name == CSpecialtyBuildingUpgradeItem::BuyBackName && IsTierDeckShown())
    {
        const auto* tier = dynamic_cast<const CSpecialtyBuildingUpgradeItem*>(m_pTierDeck->GetCentredCard());
        return tier ? tier->GetBuyBackButton() : nullptr;
    }
    if (centred && name == CSpecialtyBuildingItem::StateName)
        return centred->GetStateButton();
    if (centred && (name == CSpecialtyBuildingItem::BuyFrontName || name == centred->GetName()))
        return centred->GetBuyFrontButton();
    return nullptr;
}
