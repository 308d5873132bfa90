/*
 * Runs a shop where tokens buy levels for lab items, one card per entry of a JSON list. Init
 * builds the deck and its cards, and ComputeItemState derives level, cap and price from the
 * experience stored in the profile, so the cards hold no state of their own that counts. A press
 * on a card only records a close operation; the next Process carries it out, and
 * PurchaseCurrentItem spends, saves and redraws. Button and deck callbacks share m_bIgnoreNextTap,
 * which keeps one touch from both pressing a button and flipping the card, and m_bShopOpen, which
 * blocks buying and toggling under the tokens shop.
 */
#include "Game/Screens/Generic/Menu/ZedezoLabScreen.h"

#include "Analytics/JZAnalytics.h"
#include "BaseApplication/Input.h"
#include "Game/Factories/LabFactory.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Objects/UI/Deck.h"
#include "Game/Objects/UI/PlayerCurrencyButton.h"
#include "Game/Objects/UI/ToggleButton.h"
#include "Game/Screens/Generic/Menu/ZedezoLabItem.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/Popups/InfoBoxPopUp.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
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
constexpr const char* LabLayoutFolder = "Assets/JSON/UILayout/";
// This layout only sizes the deck; the cards themselves are drawn with the larger body below.
constexpr const char* LabMeasureCard = "wooden_card_w_med_parch.json";
constexpr const char* LabCardBody = "wooden_card_w_large_parch.json";
constexpr const char* LabCardFont = "oetztype_24";
constexpr const char* LabCardStrokeFont = "oetztype_24_black_stroke";
constexpr const char* LabHelpFont = "oetztype_44";
constexpr const char* LabBuyIcon = "tokens_icon_shared";
constexpr float LabBuyIconX = 50.0f;
constexpr float LabHelpPictureX = -35.0f;
constexpr float LabHelpPictureY = 130.0f;
constexpr float LabHelpPictureScale = 0.95f;
// Levels of the plain back text; above them the "_full" text.
constexpr uint32_t LabLastPlainLevel = 12;

// The display value of an upgrade; an index past the list is logged and shows empty.
std::string LabDisplayValue(const SLabInfo& info, uint32_t index)
{
    if (index < info.Upgrades.size())
        return info.Upgrades[index].DisplayValueString;
    SKY_LOG("The lab item %s has no display value for level %u (%zu upgrades); shown empty", info.Name, index + 1,
            info.Upgrades.size());
    return std::string();
}
} // namespace

// The village beneath does not follow the drags of the deck.
CZedezoLabScreen::CZedezoLabScreen(CGameSystemPointers* pointers) : CCurrencyPopup(ScreenName, pointers, true)
{
    m_flags |= FLAG_HOLD_INPUT;
}

CZedezoLabScreen::~CZedezoLabScreen() = default;

// Pure function of its arguments, so it can be asked before and after a purchase. Gateways are
// total experience, and the price is what is still missing: at level 3 with 420 experience and
// LevelGateway[3] at 500 the price is 80. Past the last gateway the price is 0.
CZedezoLabScreen::SLabItemState CZedezoLabScreen::ComputeItemState(const SLabInfo& info, float experience,
                                                                   int32_t maxLevel)
{
    // Converting a negative float to an unsigned integer is undefined, so anything not above zero
    // becomes 0.
    const auto xp = experience > 0.0f ? static_cast<uint32_t>(experience) : 0u;
    SLabItemState state;
    state.level = info.GetLevel(xp);
    // Both sides are compared as signed 64-bit values; otherwise a negative maxLevel would turn
    // into a huge unsigned cap that is never reached.
    state.atCap = static_cast<int64_t>(state.level) >= maxLevel;
    // The subtraction relies on GetLevel answering a level whose next gateway lies above xp.
    state.price = state.level < info.LevelGateway.size() ? info.LevelGateway[state.level] - xp : 0;
    return state;
}

// Picks one of three texts by level. Level 0 uses "_none" with the first value. Levels 1 to 12 use
// the plain text with the next level's value first and the current one second: level 5 passes
// Upgrades[5], then Upgrades[4]. Level 13 uses "_full" with only Upgrades[12], as nothing follows
// it. Without localisation the text id itself serves as the format.
std::string CZedezoLabScreen::BuildLevelDescription(const CLoc* loc, const SLabInfo& info, uint32_t level)
{
    const auto text = [loc](const std::string& id) { return loc ? loc->GetText(id) : id; };
    if (level == 0)
        return StringHelper::Format(text(StringHelper::Format("%s_none", info.LevelDescription)),
                                    LabDisplayValue(info, 0));
    if (level <= LabLastPlainLevel)
        return StringHelper::Format(text(info.LevelDescription), LabDisplayValue(info, level),
                                    LabDisplayValue(info, level - 1));
    return StringHelper::Format(text(StringHelper::Format("%s_full", info.LevelDescription)),
                                LabDisplayValue(info, level - 1));
}

void CZedezoLabScreen::LoadAssets()
{
    CCurrencyPopup::LoadAssets();
    for (const char* sheet : {"shared_sheet", "newshared", Sheet})
        StartUsingAsset(CAssetBag::Texture, sheet);
    for (const char* font : {LabHelpFont, LabCardFont, LabCardStrokeFont})
        StartUsingAsset(CAssetBag::Font, font);
}

void CZedezoLabScreen::Init(const IScreenData* data)
{
    CCurrencyPopup::Init(data);
    CObserver<CTokensUpdated>::Subscribe(m_pEventManager);
    m_bProcessLayers = true;
    m_bInputToLayers = true;
    // Pairs with TakeFirstHelp in Process, which opens the help once the wait is over.
    WaitForFirstHelp();
    if (m_pFontManager)
    {
        // The fonts have to be fetched before CreateItems, because each card is handed them in its
        // constructor.
        m_pCardFont = m_pFontManager->GetFont(LabCardFont);
        m_pCardStrokeFont = m_pFontManager->GetFont(LabCardStrokeFont);
    }
    SetForegroundCornerSprite(Sheet, "front_cables", CornerTopLeft, 1, 1, 0);
    SetForegroundCornerSprite(Sheet, "front_cables", CornerTopRight, 1, 1, 1);
    SetForegroundCornerSprite(Sheet, "front_desk", CornerBottomLeft, 1, 1, 0);
    SetForegroundCornerSprite(Sheet, "front_desk", CornerBottomRight, 1, 1, 1);
    CreateTitleFromLoc(TitleText);
    CreateCloseButton("");
    const bool shop = m_pStore && m_pStore->m_bShopAvailable;
    m_pCurrencyButton.reset(CreateTokensButton(this, shop, 1));
    CreateItems();
    m_pHelpButton = CreateHelpButton(this, HelpName);
}

void CZedezoLabScreen::CreateItems()
{
    m_pDeck = CDeck::MakeScreenWide(m_pSystemPointers, LabLayoutFolder, LabMeasureCard);
    AddObject(m_pDeck, nullptr, true, 1);
    m_pDeck->CreateArrowButtons(this);

    CJSONWrapper json(m_pFileIO);
    const json_spirit::mObject file = json.ReadObject(ShopFile, false);
    // A returned message means that the walk over the list ended early. It is logged, and the
    // screen opens with the cards added so far.
    if (const std::optional<std::string> stop =
            ForEachListedObject(file, "LabItems", [this](const json_spirit::mObject& item, size_t index)
                                { AddItemCard(item, static_cast<int32_t>(index)); }))
        SKY_LOG("%s: void CZedezoLabScreen::CreateItems(): %s", ShopFile, stop->c_str());
    // The screen joins as delegate only after the cards are in, so it gets no callbacks while the
    // deck is being filled. The first centred card is therefore set up by the direct call below.
    m_pDeck->AddDelegate(this);
    m_pDeck->SetScrollPosition(0.0f);
    CentredItemChanged(m_pDeck, m_pDeck->GetCentredIndex());
    m_pDeck->LayoutItems();
}

// An entry without a definition adds no card. The index is the place in the file's list, so after
// a skipped entry a card's GetIndex no longer matches its position in the deck, which is what
// GetItem expects.
void CZedezoLabScreen::AddItemCard(const json_spirit::mObject& entry, int32_t index)
{
    JSON_PropertyReader reader;
    reader.PropertyObject = &entry;
    std::string type;
    reader.Read(type, "Type");
    json_spirit::mArray offset;
    reader.ReadIfPresent(offset, "DisplayOffset");
    CLabFactory* labs = m_pSystemPointers ? m_pSystemPointers->m_pLabFactory : nullptr;
    const SLabInfo* info = labs ? labs->GetInfo(type + CLabFactory::Extension) : nullptr;
    // The factory answers a missing file with an empty record: one without a name.
    if (!info || info->Name.empty())
    {
        SKY_LOG("The lab item %s has no definition; its card is left out", type);
        return;
    }
    auto* icon =
        new CSprite(m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(Sheet, info->Icon) : nullptr, false,
                    0.0f, 0.0f);
    SCompoundSprite* body =
        m_pTextureManager ? m_pTextureManager->LoadCompound(LabLayoutFolder, LabCardBody, false) : nullptr;
    // A missing body is logged but not fatal: the card is still built around an empty compound
    // sprite.
    if (!body)
        SKY_LOG("The lab card's body %s%s is missing", LabLayoutFolder, LabCardBody);
    auto* card = new CZedezoLabItem(icon, type, info, m_pCardFont, new CCompoundSprite(CVec2(0.0f, 0.0f), body, nullptr),
                                    m_pSystemPointers, this, index, m_pCardStrokeFont);
    RefreshCardText(*card);
    const SLabItemState state = GetItemState(*card);
    card->SetLevel(state.level);
    card->SetCardButtonIcon(m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr("shared_sheet", LabBuyIcon)
                                              : nullptr,
                            LabBuyIconX, 0.0f);
    // From here on the deck holds the card, and the screen reaches it again through GetItem or
    // GetCentredItem.
    m_pDeck->AddItem(card);
    card->SetPriceText(state.price);
}

CZedezoLabScreen::SLabItemState CZedezoLabScreen::GetItemState(const CZedezoLabItem& item) const
{
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    // Without a profile or a record the caller gets a default state instead of an error.
    if (!profile || !item.GetInfo())
        return {};
    return ComputeItemState(*item.GetInfo(), profile->GetLabXP(item.GetName()), profile->GetMaxLabLevel());
}

// Rewrites the back text and sets the toggle mode in both directions, which SetLevel does not do.
// The toggle shows on only when the item is at its cap and active in the profile.
void CZedezoLabScreen::RefreshCardText(CZedezoLabItem& item)
{
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (!item.GetInfo())
        return;
    const SLabItemState state = GetItemState(item);
    item.SetDescription(BuildLevelDescription(m_pLoc, *item.GetInfo(), state.level), 0.0f, 0.0f);
    item.toggleMode = state.atCap;
    item.SetToggleOn(state.atCap && profile && profile->IsLabItemActive(item.GetName()));
}

void CZedezoLabScreen::Uninit()
{
    CObserver<CTokensUpdated>::Unsubscribe(m_pEventManager);
    CCurrencyPopup::Uninit();
    // The deck was handed to the screen's layer, so this pointer is only borrowed. Once it is
    // null, GetItem and GetCentredItem answer null and GetItemCount answers 0.
    m_pDeck = nullptr;
}

CZedezoLabItem* CZedezoLabScreen::GetItem(int32_t index) const
{
    return m_pDeck ? dynamic_cast<CZedezoLabItem*>(m_pDeck->GetCard(index)) : nullptr;
}

CZedezoLabItem* CZedezoLabScreen::GetCentredItem() const
{
    return m_pDeck ? dynamic_cast<CZedezoLabItem*>(m_pDeck->GetCentredCard()) : nullptr;
}

int32_t CZedezoLabScreen::GetItemCount() const
{
    return m_pDeck ? m_pDeck->GetItemCount() : 0;
}

// Called after a purchase and after a toggle, since both change which lab items are active. It
// only raises the flag; nothing is rebuilt here.
void CZedezoLabScreen::MarkDefinitionsStale() const
{
    if (m_pSystemPointers && m_pSystemPointers->m_pTowerFactory)
        m_pSystemPointers->m_pTowerFactory->DefinitionsStale = true;
}

void CZedezoLabScreen::OpenTokensShopOverButtons()
{
    // Stays set until a child screen closes. Meanwhile PressBuy and the toggle branch of
    // ButtonPressed do nothing.
    m_bShopOpen = true;
    HideAllButtons(nullptr);
    // The shop opens over the buy popup if one is up, otherwise over the lab itself.
    CBaseScreen* buyPopup = FindChildPopup("BuyPopup");
    OpenTokensShop(buyPopup ? buyPopup : this, this);
}

// Decides between buying and offering tokens, but spends nothing itself. With 100 tokens and a
// price of 80 the purchase is queued for Process; with 50 tokens the tokens shop opens instead.
void CZedezoLabScreen::PressBuy()
{
    const CZedezoLabItem* item = GetCentredItem();
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (m_bShopOpen || m_bButtonsHidden || !item || !profile || !item->GetInfo())
        return;
    // The touch that pressed the button can also reach the deck as a tap on the card; ItemTapped
    // uses up this flag instead of flipping it.
    m_bIgnoreNextTap = true;
    const SLabItemState state = GetItemState(*item);
    if (profile->Tokens >= state.price || state.level >= item->GetInfo()->LevelGateway.size())
    {
        m_CloseOperation = ClosePurchase;
        if (CPopupScreenBase* buyPopup = FindChildPopup("BuyPopup"))
            buyPopup->ClosePopup();
    }
    else
        OpenTokensShopOverButtons();
}

void CZedezoLabScreen::ButtonPressed(CBaseButton* button, SButtonCB& callback)
{
    // Presses are ignored while the popup is still moving in or out.
    if (m_iState != POPUP_STATIC)
        return;
    // The deck is given every button event, not just taps, so this has to come before the filter
    // below.
    if (m_pDeck)
        m_pDeck->HandleButtonPressed(button, callback);
    if (callback.event != BUTTON_EVENT_TAPPED)
        return;
    const std::string& name = button->GetName();
    if (button == m_pCloseButton)
        ClosePopup();
    else if (name == HelpName)
    {
        HideAllButtons(nullptr);
        ShowHelp();
    }
    else if (name == CCardUpgrades::InfoButtonName)
    {
        if (CZedezoLabItem* item = GetCentredItem(); item && !m_bButtonsHidden)
            item->Flip();
    }
    else if (CCardUpgrades::IsBuyPress(name))
        PressBuy();
    else if (name == "ConfirmNo" || name == "BuyNo")
        m_CloseOperation = CloseCancelled;
    else if (name == TokensName && m_pStore && m_pStore->m_bShopAvailable)
        OpenTokensShopOverButtons();
    else if (name == CCardUpgrades::ToggleName && !m_bShopOpen)
    {
        m_bIgnoreNextTap = true;
        ToggleCentredItem();
    }
}

void CZedezoLabScreen::ToggleCentredItem()
{
    CZedezoLabItem* item = GetCentredItem();
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (!item || !profile)
        return;
    // The new state is derived from the profile and not from what the toggle shows, so the two
    // cannot drift apart. It is saved before the card is updated.
    const bool on = !profile->IsLabItemActive(item->GetName());
    profile->SetLabItemActive(item->GetName(), on);
    SavePlayerProfileOf(m_pSystemPointers);
    item->SetToggleOn(on);
    MarkDefinitionsStale();
}

// Runs from Process, after the press that asked for it, and so works out the state afresh. Tokens
// are taken first; if that fails nothing else is changed.
void CZedezoLabScreen::PurchaseCurrentItem()
{
    CZedezoLabItem* item = GetCentredItem();
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (!item || !profile || !item->GetInfo())
        return;
    const SLabItemState state = GetItemState(*item);
    if (state.atCap || !profile->SpendTokens(state.price))
        return;
    const float experience = profile->GetLabXP(item->GetName());
    SAnalyticsEvent event("SpendTokens");
    event.AddParameter("CurrentTokens", std::to_string(experience > 0.0f ? static_cast<uint32_t>(experience) : 0u));
    event.AddParameter("ItemType", item->GetName());
    event.AddParameter("ItemCost", std::to_string(state.price));
    JZAnalytics::GetInstance()->SendEvent(event, true, eAnalyticsChannel::Global, 2);
    // Tokens turn into experience one to one. As the price is exactly the missing amount, 420 + 80
    // lands on the gateway of 500 and gains one level. A price of 0 adds nothing.
    if (state.price > 0)
        profile->AddLabXP(item->GetName(), static_cast<float>(state.price));
    // Buying a level also switches the item on, even if the player had switched it off.
    profile->SetLabItemActive(item->GetName(), true);
    SavePlayerProfileOf(m_pSystemPointers);

    // The state is read again after the experience was added, so price, level and text below all
    // describe the new level.
    const SLabItemState bought = GetItemState(*item);
    item->SetPriceText(bought.price);
    RefreshTokens();
    // SetLevel comes before RefreshCardText, which has the last word on the toggle.
    item->SetLevel(bought.level);
    RefreshCardText(*item);
    MarkDefinitionsStale();
    item->PlayUpgradeEffect();
    C_GameSFXManager::GetInstance()->PlayCue(BuyCue);
}

void CZedezoLabScreen::RefreshTokens()
{
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (m_pCurrencyButton && profile)
        m_pCurrencyButton->SetAmountText(StringHelper::Format("%llu", static_cast<unsigned long long>(profile->Tokens)));
}

void CZedezoLabScreen::ShowHelp()
{
    if (m_pCurrencyButton)
        m_pCurrencyButton->SetAddSymbolVisible(false);
    auto* picture = new CSprite(m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(Sheet, "flask") : nullptr,
                                false, LabHelpPictureX, LabHelpPictureY);
    picture->SetUniformScale(LabHelpPictureScale, false);
    auto* tubes = new CSprite(m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(Sheet, "test_tubes") : nullptr,
                              false, picture->GetW(), 0.0f);
    // As a child of the flask the tubes sit one flask width to its right and follow it, so the
    // help box needs only the one picture.
    tubes->SetParent(picture);
    SInfoBoxPopUpData help;
    help.titleLocId = HelpTitleText;
    help.textLocId = m_pInput && m_pInput->IsUsingMouse() ? MouseHelpText : HelpText;
    help.fontName = LabHelpFont;
    help.ExtraIcon = picture;
    OpenHelpBox(help);
}

void CZedezoLabScreen::Process(const GameTime& time)
{
    CCurrencyPopup::Process(time);
    if (TakeFirstHelp())
        ShowHelp();
    // The recorded operation is carried out here, outside the button callback that set it, and
    // cleared at the end so that it runs once.
    if (m_CloseOperation == CloseNone)
        return;
    if (m_CloseOperation == ClosePurchase)
        PurchaseCurrentItem();
    else if (m_CloseOperation != CloseCancelled)
        SKY_LOG("Unhandled close operation: %d.", m_CloseOperation);
    // The touch that pressed the card's button, which held the deck still, never ends now.
    if (m_pInput)
        m_pInput->Reset();
    // Dragging is allowed again after a cancelled purchase just as after a completed one.
    if (m_pDeck)
        m_pDeck->SetDragEnabled(true);
    m_CloseOperation = CloseNone;
}

void CZedezoLabScreen::CentredItemChanged(CDynamicScroller* scroller, int32_t index)
{
    // A negative index means that no card is centred, as in an empty deck.
    if (scroller != m_pDeck || index < 0)
        return;
    // All card buttons go off first and only the centred card's come back on, so a neighbour at
    // the screen's edge cannot be pressed. While the deck is hidden or animating they stay off.
    m_pDeck->SetCardButtonsDisabled(true);
    CZedezoLabItem* item = GetItem(index);
    if (!item)
        return;
    if (m_pDeck->IsVisible() && !m_pDeck->IsAnimating())
        item->SetButtonsDisabled(false);
    const SLabItemState state = GetItemState(*item);
    item->SetLevel(state.level);
    item->SetPriceText(state.price);
}

void CZedezoLabScreen::ItemTouched(CDynamicScroller* scroller, int32_t /*index*/)
{
    // A touch that lands on a moving deck is meant to stop it, so the tap that follows must not
    // flip the card.
    if (scroller == m_pDeck && (m_pDeck->IsScrollAnimationRunning() || m_pDeck->IsPaging()))
        m_bIgnoreNextTap = true;
}

void CZedezoLabScreen::ItemTapped(CDynamicScroller* scroller, int32_t index)
{
    if (scroller != m_pDeck || m_pDeck->IsDragging())
        return;
    CZedezoLabItem* item = GetItem(index);
    // Only the centred card flips, and not while it is still busy. The flag is tested after this,
    // so a tap on another card does not use it up.
    if (!item || item != GetCentredItem() || item->IsBusy())
        return;
    if (m_bIgnoreNextTap)
    {
        m_bIgnoreNextTap = false;
        return;
    }
    m_pDeck->StopScrollTransition();
    item->Flip();
}

void CZedezoLabScreen::HandleEvent(CTokensUpdated* /*event*/)
{
    // Token changes from outside, such as a purchase in the tokens shop, reach the button's amount
    // this way.
    RefreshTokens();
}

void CZedezoLabScreen::ChildScreenClosed(const std::string& name, bool hidden)
{
    // Cleared whichever child closed, before the base reacts to the closing.
    m_bShopOpen = false;
    CCurrencyPopup::ChildScreenClosed(name, hidden);
}

void CZedezoLabScreen::BackButtonPressed()
{
    CCurrencyPopup::BackButtonPressed();
    // Back closes the lab only when it stands still with its buttons showing and no child or
    // loading screen is above it.
    if (m_iState == POPUP_STATIC && !m_bButtonsHidden && !HasOpenChildScreen() && !FindChildScreen("LoadingScreen"))
        ClosePopup();
}

void CZedezoLabScreen::ScreenResized()
{
    if (m_pDeck)
        m_pDeck->ScreenSizeChanged();
    CCurrencyPopup::ScreenResized();
}

// Targets exist only on the centred card. The card button answers to its own name and to the
// item's type name; an item that is not centred gives null and has to be scrolled to first.
CBasePositionableObject* CZedezoLabScreen::FindOwnTarget(const std::string& name) const
{
    const CZedezoLabItem* centred = GetCentredItem();
    if (!centred)
        return nullptr;
    if (name == CCardUpgrades::ToggleName)
        return centred->GetToggle();
    if (name == CCardUpgrades::CardButtonName || name == centred->GetName())
        return centred->GetCardButton();
    return nullptr;
}
