/*
 * Runs the premium shop popup: it fills a scrolling deck with one card per catalogue product on
 * offer, and sells, toggles and describes whichever card is centred. CreateItems reads the
 * settings, filters the catalogue and builds the deck, and m_Cards mirrors that deck index for
 * index so that scrolling and product lookups can share one number. Button presses lead to a store
 * purchase, a restore or a payment in Zedezo Money; purchases come back through ProductPurchased,
 * which updates the cards and announces the new balances. Process rebuilds the deck on request and
 * serves purchases the store itself has queued, but only while the popup and deck are at rest.
 */
#include "Game/Screens/Generic/Menu/UpgradesShop.h"

#include "Analytics/JZAnalytics.h"
#include "BaseApplication/Input.h"
#include "BaseApplication/ScreenManager.h"
#include "Game/Application/GameServiceReactions.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Objects/UI/Deck.h"
#include "Game/Objects/UI/PlayerCurrencyButton.h"
#include "Game/Objects/UI/ToggleButton.h"
#include "Game/Factories/ProjectileSkinDataList.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Profile/FakeSubscriptionManager.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/StoreProductTable.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/Generic/Menu/PremiumCatalogue.h"
#include "Game/Screens/Generic/Menu/ShopItemCard.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/Popups/InfoBoxPopUp.h"
#include "Game/Screens/Popups/MenuPopupData.h"
#include "Game/Screens/ScreenFactory.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Networking/WMAPI/WMSKUSettings.h"
#include "Platform/Core.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <array>
#include <span>

namespace
{
constexpr const char* PremiumLayoutFolder = "Assets/JSON/UILayout/";
constexpr const char* PremiumMediumCard = "wooden_card_w_med_parch.json";
constexpr const char* PremiumLargeCard = "wooden_card_w_large_parch.json";
constexpr const char* PremiumSheet = "premium_store_building";
constexpr const char* PremiumSmallFont = "oetztype_24";
constexpr const char* PremiumMediumFont = "oetztype_36";
constexpr const char* PremiumStickerFont = "oetztype_24_black_stroke";
constexpr uint32_t PremiumTitleText = 203;
constexpr uint32_t PremiumHelpTitle = 77;
constexpr uint32_t PremiumHelpText = 78;
constexpr uint32_t PremiumRestoreTitle = 216;
constexpr uint32_t PremiumRestoreText = 217;
constexpr uint32_t PremiumRestorePrice = 218;
constexpr uint32_t PremiumPriceText = 339;
constexpr uint32_t PremiumRankText = 340;
constexpr uint32_t PremiumSkinSubtitle = 1401;
constexpr uint32_t PremiumSaverSticker = 1356;
// The special whose ids name the products currently on sale; CreateItems matches them against the
// catalogue entry's type, not its product id.
constexpr int32_t PremiumSaleSpecial = 113;
constexpr int32_t PremiumBuyCue = 15;
// Longest frame step in seconds that Process accepts; a longer one is replaced by zero rather than
// clamped.
constexpr float PremiumMaxStep = 0.5f;
// Entry types hidden unless the settings list them under enabledStoreProducts, the player already
// has the upgrade, or, for the saver, awards are still due.
constexpr const char* PremiumBuiltInDisabled[] = {"ZedezoMoneySaver", "DoubleCashSub", "ZedezoMoneyBoosterSub"};
constexpr const char* PremiumSaverName = "ZedezoMoneySaver";
// While one of these children is open and not killed, CanTakeStoreRequest refuses to start a
// purchase the store has queued.
constexpr const char* PremiumChildScreens[] = {"TransitionScreen", "InfoBoxPopUp", "FakeSubscriptionAwardScreen",
                                               "ShopPopUp", "ConfirmationScreen"};
// Products whose purchase needs nothing beyond the buy cue here. Sale ids are listed separately
// because ProductPurchased receives the id that was bought, and the comparison is exact.
constexpr const char* PremiumSoundProducts[] = {
    "zlt5zedezomoney",        "zlt5stashozedezomoney",      "zlt5pileozedezomoney",
    "zlt5pileozedezomoney_sale", "zlt5vaultozedezomoney",   "zlt5vaultozedezomoney_sale",
    "zlt5mountainozedezomoney", "zlt5handfulotokens",       "zlt5stashotokens",
    "zlt5pileotokens",        "zlt5vaultotokens",           "zlt5zedezomoneysaver",
    "zlt5supercombopack",     "zlt5doublecash_sub",         "zlt5zedezomoneybooster_sub"};
// Products that can be switched on and off after purchase; buying one also lights the toggle on
// the centred card.
constexpr const char* PremiumToggleProducts[] = {"zlt5doublecashmode", "zlt5healthybananas", "zlt5biggerbeacons"};

// The process's deck position for every shop; set once, at the starter item.
float PremiumScrollTarget = 0.0f;

bool PremiumIsOneOf(const std::string& id, std::span<const char* const> ids)
{
    return std::any_of(ids.begin(), ids.end(), [&](const char* known) { return id == known; });
}

bool PremiumContains(const std::vector<std::string>& list, const std::string& name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Sets present only when the key exists and otherwise leaves it alone, so two calls can share one
// flag that ends up true if either list was found. An empty list still counts as present.
std::vector<std::string> PremiumReadNames(const json_spirit::mObject& settings, const char* key, bool& present)
{
    std::vector<std::string> names;
    json_spirit::mArray list;
    if (!GetValueFromObject(&settings, list, key))
        return names;
    present = true;
    for (size_t index = 0; index < list.size(); ++index)
    {
        std::string name;
        GetValueFromArray(&list, name, static_cast<int32_t>(index));
        names.push_back(name);
    }
    return names;
}
} // namespace

// The deck and its buttons are reached through the main layer, so both input and processing have
// to be passed on to the layers.
CUpgradeShopScreen::CUpgradeShopScreen(CGameSystemPointers* pointers) : CPopupScreenBase(ScreenName, pointers)
{
    SetFlags(GetFlags() | FLAG_HOLD_INPUT);
    m_bInputToLayers = true;
    m_bProcessLayers = true;
}

CUpgradeShopScreen::~CUpgradeShopScreen()
{
    // The store is only told to forget this screen if Init registered it. The event subscriptions
    // also last until here rather than ending in Uninit, so handlers can run after the deck and
    // currency button are gone and must check for null.
    if (m_bStoreDelegate && m_pStore)
        m_pStore->RemoveDelegate(this);
    CObserver<CTowerUnlockedEvent>::Unsubscribe(m_pEventManager);
    CObserver<CZedezoMoneyUpdated>::Unsubscribe(m_pEventManager);
    CObserver<CFakeSubPurchasedEvent>::Unsubscribe(m_pEventManager);
    CObserver<CPremiumUpgradeAddedEvent>::Unsubscribe(m_pEventManager);
}

float CUpgradeShopScreen::GetScrollTarget()
{
    return PremiumScrollTarget;
}

// Gives an empty string when there is no text table, so callers can format or display the result
// without a check of their own.
std::string CUpgradeShopScreen::LocText(uint32_t id) const
{
    return m_pLoc ? m_pLoc->GetText(id) : std::string();
}

void CUpgradeShopScreen::LoadAssets()
{
    CPopupScreenBase::LoadAssets();
    for (const char* sheet : {"shared_sheet", PremiumSheet})
        StartUsingAsset(CAssetBag::Texture, sheet);
    for (const char* font : {PremiumSmallFont, PremiumMediumFont, "oetztype_44"})
        StartUsingAsset(CAssetBag::Font, font);
}

void CUpgradeShopScreen::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    CObserver<CTowerUnlockedEvent>::Subscribe(m_pEventManager);
    CObserver<CZedezoMoneyUpdated>::Subscribe(m_pEventManager);
    CObserver<CFakeSubPurchasedEvent>::Subscribe(m_pEventManager);
    CObserver<CPremiumUpgradeAddedEvent>::Subscribe(m_pEventManager);
    WaitForFirstHelp();
    // Any other packet, or none, leaves m_FocusProduct as it was, and the deck then opens at the
    // shared scroll target.
    if (const auto* packet = dynamic_cast<const SUpgradeShopScreenPacket*>(data))
        m_FocusProduct = packet->item;
    // The flag records the registration so that the destructor removes the delegate only if it was
    // added.
    if (m_pStore)
    {
        m_pStore->AddDelegate(this);
        m_bStoreDelegate = true;
    }
    SetBackgroundCornerSprite("newshared", "newshared_vines", 0, 1, 1, 0);
    SetBackgroundCornerSprite("newshared", "newshared_vines", 1, 1, 1, 1);
    SetBackgroundCornerSprite(PremiumSheet, "store_front", 2, 1, 1, 0);
    SetBackgroundCornerSprite(PremiumSheet, "store_front", 3, 1, 1, 1);
    CreateTitleFromLoc(PremiumTitleText);
    CreateCloseButton("");
    m_pHelpButton = CreateHelpButton(this, HelpName);
    if (m_pFontManager)
    {
        m_pSmallFont = m_pFontManager->GetFont(PremiumSmallFont);
        m_pMediumFont = m_pFontManager->GetFont(PremiumMediumFont);
    }
    // The balance button is made only when a store object exists but its shop is unavailable. In
    // every other case the pointer stays null, which is why each use of it is guarded.
    if (m_pStore && !m_pStore->m_bShopAvailable)
        m_pCurrencyButton.reset(CreateZedezoMoneyButton(this, true, CurrencyName, true));
    CreateItems();
    if (m_FocusProduct.empty())
        return;
    // The requested product may match a card by its ordinary id or by its sale id; the first match
    // in deck order wins. An unknown product, or one without a card, leaves the deck at the
    // position CreateItems chose.
    if (const SStoreProductInfo* focus = GetStoreProductInfo(m_FocusProduct))
        for (size_t index = 0; index < m_Cards.size(); ++index)
            if (m_Cards[index]->GetGenericProductId() == focus->m_ProductID ||
                m_Cards[index]->GetBuyProductId() == focus->m_ProductID)
            {
                ScrollTo(static_cast<int32_t>(index));
                break;
            }
}

// Combines the remote settings with the built-in hidden list. A product named as enabled beats
// both sources of disabling, because enabled names are erased last: with "DoubleCashSub" in
// enabledStoreProducts, the built-in entry is added and then removed again.
SPremiumShopSettings CUpgradeShopScreen::ReadSettings()
{
    SPremiumShopSettings settings;
    std::vector<std::string> enabled;
    // A malformed settings value must not stop the shop from opening. Fields read before the
    // exception keep their values, the rest keep their defaults, and the built-in hidden list
    // below is still applied.
    try
    {
        const json_spirit::mValue value = WMSKUSettings::GetInstance()->GetValue("settings", true);
        if (value.type() == json_spirit::obj_type)
        {
            const json_spirit::mObject& object = value.get_obj();
            GetValueFromObject(&object, settings.starterStoreItem, "starterStoreItem");
            settings.disabledProducts =
                PremiumReadNames(object, "disabledStoreProducts", settings.storeListsPresent);
            enabled = PremiumReadNames(object, "enabledStoreProducts", settings.storeListsPresent);
            GetValueFromObject(&object, settings.submissionTest, "submissionTestIAP");
        }
    }
    catch (const std::exception& error)
    {
        SKY_LOG("JSON Error : Settings : %s", error.what());
    }
    for (const char* name : PremiumBuiltInDisabled)
        settings.disabledProducts.push_back(name);
    // Must follow the loop above, or an enabled product would be hidden again by the built-in
    // list. std::erase removes duplicates too, so a name both built in and listed remotely goes
    // completely.
    for (const std::string& name : enabled)
        std::erase(settings.disabledProducts, name);
    return settings;
}

// Builds the deck from scratch and expects none to exist, so DestroyDeck has to run before a
// second call, as it does in Process.
void CUpgradeShopScreen::CreateItems()
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    // The medium card is loaded only to be measured: its scaled height, cut to a whole number,
    // becomes the deck's height. The temporary sprite is gone when the function ends.
    SCompoundSprite* measure =
        m_pTextureManager ? m_pTextureManager->LoadCompound(PremiumLayoutFolder, PremiumMediumCard, false) : nullptr;
    const CCompoundSprite measured(CVec2(0.0f, 0.0f), measure, nullptr);
    const auto deckHeight = static_cast<float>(static_cast<int32_t>(measured.GetScaledH()));
    m_pDeck = new CDeck(m_pSystemPointers, 0.0f, 0.0f, static_cast<float>(screen.width), deckHeight);
    GetMainLayer()->AddChild(m_pDeck);
    m_pDeck->CreateArrowButtons(this);

    const SPremiumShopSettings settings = ReadSettings();
    // An available store selects the full catalogue; otherwise the separate no-store catalogue is
    // read. The restore card needs an available store that also supports subscriptions.
    const bool storeEnabled = m_pStore && m_pStore->m_bShopAvailable;
    const char* file = storeEnabled ? CPremiumCatalogue::FileName : CPremiumCatalogue::NoStoreFileName;
    // Counts the cards made so far, the restore card included, and is handed to CreateCard as the
    // position for the starter item.
    int32_t counter = 0;
    if (storeEnabled && m_pStore->HasSubscriptionSupport())
    {
        m_pDeck->AddItem(CreateRestoreCard());
        counter = 1;
    }
    std::vector<std::string> onSale;
    if (std::optional<SSpecial> sale = CSpecialsManager::GetInstance()->GetSpecial(PremiumSaleSpecial))
        onSale = sale->ids;
    int32_t salesInFront = 0;
    for (const SPremiumCatalogueEntry& entry :
         CPremiumCatalogue::Read(m_pFileIO, file, CPremiumCatalogue::PremiumShopReader, "", screen.tablet != 0))
    {
        const bool owned = m_pSystemPointers && m_pSystemPointers->m_pPlayerProfile &&
                           m_pSystemPointers->m_pPlayerProfile->HasRegisteredPremiumProduct(entry.product->m_ProductID);
        // A product the player has registered is never offered on sale, even while the special is
        // running.
        const bool sale = !owned && PremiumContains(onSale, entry.type);
        // One pass per card to make. Normally that is a single card, on sale or not; in a
        // submission test a product on sale gets two, the sale card first and the ordinary one
        // after it.
        for (const bool asSale : sale && settings.submissionTest ? std::vector{true, false} : std::vector{sale})
        {
            CShopItemCard* card = CreateCard(entry, asSale, settings, counter);
            // CreateCard refuses an entry for reasons that do not depend on the sale flag, so the
            // second pass would be refused as well and the loop moves on to the next entry.
            if (!card)
                break;
            // Sale cards go to the front in catalogue order, ahead of the restore card too. With a
            // restore card and sale products A and B, the deck becomes A, B, restore, followed by
            // the ordinary cards.
            if (asSale)
                m_pDeck->InsertItem(card, salesInFront++);
            else
                m_pDeck->AddItem(card);
            ++counter;
        }
    }
    // Filled from the finished deck, not during the loop, because inserting sale cards shifts the
    // indices of those already there. The cast holds because only CShopItemCard objects are added
    // to this deck.
    m_Cards.clear();
    for (int32_t index = 0; index < m_pDeck->GetItemCount(); ++index)
        m_Cards.push_back(static_cast<CShopItemCard*>(m_pDeck->GetItem(index)));
    m_pDeck->AddDelegate(this);
    // The position is set directly, so CentredItemChanged is called by hand to enable the buttons
    // of the card now in the middle. RefreshCardStates comes last because it walks m_Cards.
    m_pDeck->SetScrollPosition(PremiumScrollTarget);
    CentredItemChanged(m_pDeck, m_pDeck->GetCentredIndex());
    RefreshCardStates();
}

// The restore card uses RestoreId as its kind and as both product ids. BuyCentredCard recognises
// it by that id and starts a restore instead of a purchase.
CShopItemCard* CUpgradeShopScreen::CreateRestoreCard()
{
    CShopItemCard::SContent content;
    content.icon = new CSprite(m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(PremiumSheet, "restore_purchase_icon")
                                                 : nullptr,
                               false, 0.0f, -20.0f);
    content.kind = RestoreId;
    content.titleTextId = PremiumRestoreTitle;
    content.description = LocText(PremiumRestoreText);
    content.buyProductId = RestoreId;
    content.genericProductId = RestoreId;
    content.priceText = LocText(PremiumRestorePrice);
    SCompoundSprite* background =
        m_pTextureManager ? m_pTextureManager->LoadCompound(PremiumLayoutFolder, PremiumLargeCard, false) : nullptr;
    return new CShopItemCard(std::move(content), m_pSmallFont, new CCompoundSprite(CVec2(0.0f, 0.0f), background, nullptr),
                             m_pSystemPointers, this);
}

// Decides in order: an upgrade the player has is shown whatever the settings say; then a disabled
// type is hidden, as is one without activeIfNoSKU when neither settings list was found. The saver
// escapes hiding while its plan still has awards to pay out, so the player can still reach its
// card.
bool CUpgradeShopScreen::IsShown(const SPremiumCatalogueEntry& entry, const std::string& productId,
                                 const SPremiumShopSettings& settings) const
{
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (profile && profile->HasPremiumUpgrade(productId))
        return true;
    const bool hidden = PremiumContains(settings.disabledProducts, entry.type) ||
                        (!settings.storeListsPresent && !entry.activeIfNoSKU);
    if (!hidden)
        return true;
    const CFakeSubscriptionManager* plans = m_pSystemPointers ? m_pSystemPointers->m_pFakeSubscriptions : nullptr;
    return entry.type == PremiumSaverName && plans &&
           plans->GetAwardsRemaining(CFakeSubscriptionManager::SaverKind) > 0;
}

// Returns null when the entry is not to be offered. On success the caller puts the card into the
// deck, which DestroyDeck later empties.
CShopItemCard* CUpgradeShopScreen::CreateCard(const SPremiumCatalogueEntry& entry, bool onSale,
                                              const SPremiumShopSettings& settings, int32_t cardIndex)
{
    const std::string productId = entry.product->m_ProductID;
    if (!IsShown(entry, productId, settings))
        return nullptr;
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    // A skin that requires the VuduzuVod tower is withheld until that tower is unlocked. Players
    // who already own the skin still see it, and so does a submission test.
    if (entry.productType == CShopItemCard::SkinKind && profile && !settings.submissionTest &&
        !profile->HasRegisteredPremiumProduct(productId) && m_pSystemPointers->m_pTowerSkins)
        if (const SProjectileSkinInfo* skin = m_pSystemPointers->m_pTowerSkins->GetInfo(entry.type, false);
            skin && skin->RequiresTower == "VuduzuVod" && !profile->IsTowerUnlocked(TowerType::VuduzuVod))
            return nullptr;
    // Deck positions are negative card indices, so a starter item at index 3 gives -3.0. This
    // stands after the checks that can refuse the entry, so a withheld product cannot become the
    // starting position. Once the target is not zero, later rebuilds leave it alone.
    if (PremiumScrollTarget == 0.0f && entry.type == settings.starterStoreItem)
        PremiumScrollTarget = -static_cast<float>(cardIndex);

    std::string buyId = productId;
    // The sale product is found by adding "Sale" to the entry type. If the table has no such
    // product, the card keeps the ordinary id and is bought at the ordinary price.
    if (onSale)
        if (const SStoreProductInfo* sale = GetStoreProductInfo(entry.type + "Sale"))
            buyId = sale->m_ProductID;
    const std::string description = DescribeEntry(entry, productId);
    const std::string price = PriceOf(entry, buyId);
    const std::string normalPrice = PriceOf(entry, productId);
    // For merchandise the price field holds a text number rather than an amount, so it is looked
    // up in the text table.
    const std::string priceText =
        entry.type == "Merchandise" ? LocText(static_cast<uint32_t>(std::atoi(price.c_str())))
                                    : StringHelper::Format(LocText(PremiumPriceText), "", price);

    CShopItemCard::SContent content;
    // An icon layout is an animated compound that starts looping at once; any other icon is a
    // plain sprite from the shop sheet, placed 10 units higher.
    if (entry.IsIconLayout())
    {
        SCompoundSprite* layout =
            m_pTextureManager ? m_pTextureManager->LoadCompound(PremiumLayoutFolder, entry.icon, false) : nullptr;
        auto* animated = new CCompoundSprite(CVec2(0.0f, 0.0f), layout, m_pEventManager);
        animated->PlayLooping(0.0f);
        content.icon = animated;
    }
    else
        content.icon = new CSprite(m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(PremiumSheet, entry.icon) : nullptr,
                                   false, 0.0f, -10.0f);
    // A display name missing from the text table gives title id 0.
    const SLocText* title = m_pLoc ? m_pLoc->GetTextEntry(entry.backupDisplayName) : nullptr;
    content.kind = entry.productType;
    content.titleTextId = title ? static_cast<uint32_t>(title->number) : 0;
    content.popupIcon = entry.popupIcon.empty() || !m_pTextureManager
                            ? nullptr
                            : m_pTextureManager->GetSpriteInfoPtr("shared_sheet", entry.popupIcon);
    content.description = description;
    content.buyProductId = buyId;
    content.genericProductId = productId;
    content.priceText = priceText;
    content.toggleCard = entry.isToggle;
    content.submissionTest = settings.submissionTest;
    SCompoundSprite* background =
        m_pTextureManager ? m_pTextureManager->LoadCompound(PremiumLayoutFolder, PremiumLargeCard, false) : nullptr;
    auto* card = new CShopItemCard(std::move(content), m_pSmallFont,
                                   new CCompoundSprite(CVec2(0.0f, 0.0f), background, nullptr), m_pSystemPointers, this);
    card->SetSale(onSale, normalPrice);
    card->SetZedezoMoneyCost(entry.mmCost);
    if (productId == RankUpProduct)
        card->SetSubtitle(RankText());
    else if (entry.productType == CShopItemCard::SkinKind)
        card->SetSubtitle(LocText(PremiumSkinSubtitle));
    // Kept apart from the displayed description because ProductPurchased rebuilds a rank card's
    // text as this base plus the new rank. Building on the displayed text instead would stack one
    // rank line on another.
    card->baseDescription = productId == RankUpProduct ? DescribeEntry(entry, "") : description;
    // The modifier is cut to a whole number first, so 1.9 counts as 1 and shows no badge while 2.0
    // does. Only products that give an amount of Zedezo Money get one.
    if (static_cast<int32_t>(CSpecialsManager::GetInstance()->GetModifier(CSpecialsManager::ZedezoMoneyModify)) >= 2 &&
        CGameServiceReactions::ProductAmountZedezoMoney(productId) != 0)
    {
        CBasePositionableObject* badge = CreateMultiplierSticker(false, 0.0f, 0.0f);
        // The sticker has to leave the main layer before the card takes it, otherwise it would
        // belong to the screen as well as to the card.
        GetMainLayer()->RemoveChild(badge);
        card->AddMultiplierBadge(badge);
    }
    AddStickers(*card);
    return card;
}

std::string CUpgradeShopScreen::RankText() const
{
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    return StringHelper::Format(LocText(PremiumRankText), profile ? profile->Rank : 0);
}

std::string CUpgradeShopScreen::DescribeEntry(const SPremiumCatalogueEntry& entry, const std::string& productId) const
{
    std::string description = m_pLoc ? CPremiumCatalogue::Describe(entry, *m_pLoc, ThousandsSeparator()) : "";
    if (productId == RankUpProduct)
        description += RankText();
    return description;
}

// Uses the store's local price when the shop is available, the product is known and that price is
// not empty; otherwise the catalogue's backup price. Without store prices a sale card therefore
// shows the same figure for its sale and normal price.
std::string CUpgradeShopScreen::PriceOf(const SPremiumCatalogueEntry& entry, const std::string& productId) const
{
    const SStoreProductInfo* row = GetStoreProductInfo(productId);
    const SProductInfo* info =
        m_pStore && m_pStore->m_bShopAvailable && row ? m_pStore->GetProductInfo(row->m_PlatformProductID) : nullptr;
    if (info && !info->m_LocalPrice.empty())
        return info->m_LocalPrice;
    return entry.backupPrice;
}

// Chooses by the id being bought and attaches the pieces to the card's front layer, so they belong
// to the face and not to the info side.
void CUpgradeShopScreen::AddStickers(CShopItemCard& card) const
{
    CBasePositionableObject* face = card.GetFrontLayer();
    auto sprite = [this](const char* sheet, const char* name)
    { return m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(sheet, name) : nullptr; };
    if (card.GetBuyProductId() == SaverProduct)
    {
        (new CSprite(sprite(PremiumSheet, "total_money_sticker"), false, 70.0f, -40.0f))->SetParent(face);
        auto* icon = new CSprite(sprite("shared_sheet", "zedezo_money_icon_shared"), false, 8.0f, 40.0f);
        icon->SetScale(0.6f, 0.6f);
        icon->SetParent(face);
        const std::shared_ptr<CFont> font = m_pFontManager ? m_pFontManager->GetFont(PremiumStickerFont) : nullptr;
        auto* amount = new CTextObject(CVec2(-4.0f, 43.0f), font, "$200");
        amount->SetColour(CRGBA(94, 214, 0, 255), 0);
        amount->SetParent(face);
        (new CTextObject(CVec2(0.0f, 58.0f), font, LocText(PremiumSaverSticker)))->SetParent(face);
    }
    else if (card.GetBuyProductId() == CSpecialsManager::BoosterSubscription)
        (new CSprite(sprite(PremiumSheet, "50_percent_sticker"), false, 45.0f, -75.0f))->SetParent(face);
}

// Brings each card in line with the profile after a build or a purchase. Without a profile the
// cards are left as they are.
void CUpgradeShopScreen::RefreshCardStates()
{
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    const CFakeSubscriptionManager* plans = m_pSystemPointers ? m_pSystemPointers->m_pFakeSubscriptions : nullptr;
    if (!profile)
        return;
    for (CShopItemCard* card : m_Cards)
    {
        // The saver counts as owned while its plan has a record. Other products count under either
        // id, so buying the sale version also marks the ordinary card as purchased.
        const bool owned = card->GetBuyProductId() == SaverProduct
                               ? plans && plans->GetRecord(CFakeSubscriptionManager::SaverKind)
                               : profile->HasRegisteredPremiumProduct(card->GetBuyProductId()) ||
                                     profile->HasRegisteredPremiumProduct(card->GetGenericProductId());
        card->SetPurchased(owned, false);
        if (!owned)
            continue;
        card->SetSale(false, "");
        // Owning a toggle product and having it switched on are separate: the light follows the
        // active upgrade. A card without a toggle is simply passed true.
        card->SetToggleLight(!card->IsToggleCard() || profile->HasPremiumUpgrade(card->GetGenericProductId()));
    }
}

CShopItemCard* CUpgradeShopScreen::FindCard(const std::string& productId) const
{
    for (CShopItemCard* card : m_Cards)
        if (card->GetBuyProductId() == productId || card->GetGenericProductId() == productId)
            return card;
    return nullptr;
}

CShopItemCard* CUpgradeShopScreen::GetCentredCard() const
{
    return m_pDeck ? dynamic_cast<CShopItemCard*>(m_pDeck->GetCentredCard()) : nullptr;
}

// Needs an existing deck. Jumps without animation, then refreshes the card buttons by hand; index
// 2 becomes position -2.0.
void CUpgradeShopScreen::ScrollTo(int32_t index)
{
    m_pDeck->SetScrollPosition(-static_cast<float>(index));
    CentredItemChanged(m_pDeck, m_pDeck->GetCentredIndex());
}

// The deck leaves the main layer before it is deleted, so the layer keeps no pointer to it.
// m_Cards holds plain pointers to the deck's cards and has to be emptied along with them. Calling
// this without a deck does nothing.
void CUpgradeShopScreen::DestroyDeck()
{
    if (!m_pDeck)
        return;
    GetMainLayer()->RemoveChild(m_pDeck);
    m_pDeck->DestroyChildren();
    delete m_pDeck;
    m_pDeck = nullptr;
    m_Cards.clear();
}

void CUpgradeShopScreen::Uninit()
{
    DestroyDeck();
    m_pCurrencyButton.reset();
    CPopupScreenBase::Uninit();
}

void CUpgradeShopScreen::Process(const GameTime& time)
{
    if (m_bRefreshRequested)
    {
        // The same lock is taken by ProductPurchased, so a purchase cannot walk m_Cards while the
        // cards are being deleted and rebuilt.
        std::lock_guard lock(m_Lock);
        m_bRefreshRequested = false;
        m_bRestoreRunning = false;
        m_bTransactionFinished = true;
        // The rebuild comes before the base class processes the layers, so this frame already runs
        // on the new deck. It also ends any running restore or transaction, and the deck returns
        // to the shared scroll target, not to the focus product.
        DestroyDeck();
        CreateItems();
        ShowAllButtons();
    }
    GameTime step = time;
    // After a long stall the animations stand still for a frame instead of leaping ahead: a step
    // of 0.6 s becomes 0, while 0.5 s passes unchanged.
    if (step.deltaSeconds > PremiumMaxStep)
        step.deltaSeconds = 0.0f;
    CPopupScreenBase::Process(step);
    if (TakeFirstHelp())
        ShowHelp();
    if (m_pCurrencyButton)
        m_pCurrencyButton->Process(step);
    if (CanTakeStoreRequest())
        ProcessPendingStoreRequest();
}

// True only when the popup is fully open, the deck has stopped moving and none of the listed child
// screens is alive. A killed child that can still be found counts as gone.
bool CUpgradeShopScreen::CanTakeStoreRequest() const
{
    if (m_iState != POPUP_STATIC || !m_pDeck || m_pDeck->IsAnimating() || m_pDeck->IsScrollAnimationRunning())
        return false;
    return std::none_of(std::begin(PremiumChildScreens), std::end(PremiumChildScreens),
                        [this](const char* name)
                        {
                            const CBaseScreen* child = FindChildScreen(name);
                            return child && child->GetState() != STATE_KILLED;
                        });
}

// Serves the first purchase in the store's queue, and may need several frames: one to start
// scrolling to the card, and a later one to buy it. Clearing the queue marks the request as done
// and drops any others waiting behind it.
void CUpgradeShopScreen::ProcessPendingStoreRequest()
{
    if (!m_pStore || m_pStore->m_PromotedPurchases.empty())
        return;
    const SProductInfo request = m_pStore->m_PromotedPurchases.front();
    // The queued product is looked up by its platform id first and by its product id if that is
    // unknown.
    const SStoreProductInfo* row = GetStoreProductInfo(request.m_PlatformProductID);
    if (!row)
        row = GetStoreProductInfo(request.m_ProductID);
    if (!row)
    {
        SKY_LOG("%s: the store's request for %s names no product; dropped", ScreenName, request.m_PlatformProductID);
        m_pStore->m_PromotedPurchases.clear();
        return;
    }
    const std::string id = row->m_ProductID;
    int32_t found = -1;
    bool exact = false;
    for (size_t index = 0; index < m_Cards.size() && found < 0; ++index)
        if (m_Cards[index]->GetGenericProductId() == id || m_Cards[index]->GetBuyProductId() == id)
        {
            found = static_cast<int32_t>(index);
            exact = true;
        }
    // If the sale card is no longer in the deck, the ordinary card stands in:
    // "zlt5vaultozedezomoney_sale" finds "zlt5vaultozedezomoney". Since exact stays false, the
    // deck only scrolls there and nothing is bought at a price the player did not pick.
    const std::string withoutSale = StringHelper::ReplaceAll(id, "_sale", "");
    for (size_t index = 0; index < m_Cards.size() && found < 0; ++index)
        if (m_Cards[index]->GetBuyProductId() == withoutSale)
            found = static_cast<int32_t>(index);
    if (found >= 0)
    {
        CShopItemCard& card = *m_Cards[static_cast<size_t>(found)];
        const bool purchaseDue = exact && !card.IsPurchased() && !card.IsLocked();
        if (m_pDeck->GetCentredIndex() != found)
        {
            m_pDeck->SetTargetIndex(found);
            // Leaves the request queued on purpose. Once the deck is at rest Process calls this
            // again, finds the card centred and goes on to buy it.
            if (purchaseDue)
                return;
        }
        else if (purchaseDue)
            BuyCardProduct(card);
    }
    m_pStore->m_PromotedPurchases.clear();
}

void CUpgradeShopScreen::ProcessInput(const GameTime& time)
{
    // The currency button is not handled by the base class, so this screen passes it input,
    // processing, drawing and resizing itself. A new per-frame step for the popup needs the same
    // extra call.
    CPopupScreenBase::ProcessInput(time);
    if (m_pCurrencyButton)
        ProcessButtonsInput(m_pCurrencyButton.get(), time);
}

void CUpgradeShopScreen::Draw()
{
    // The base draws first, so the currency button lands on top of the popup.
    CPopupScreenBase::Draw();
    if (m_pCurrencyButton)
        m_pCurrencyButton->Draw(true);
}

void CUpgradeShopScreen::ScreenResized()
{
    if (m_pDeck)
        m_pDeck->ScreenSizeChanged();
    if (m_pCurrencyButton)
        m_pCurrencyButton->CalculatePosition();
    CPopupScreenBase::ScreenResized();
}

void CUpgradeShopScreen::BackButtonPressed()
{
    CPopupScreenBase::BackButtonPressed();
    const CBaseScreen* loading = FindChildScreen("LoadingScreen");
    // Back is ignored while a loading screen is alive or while the popup is still opening or
    // closing.
    if ((!loading || loading->GetState() == STATE_KILLED) && m_iState == POPUP_STATIC)
        ClosePopup();
}

// The buttons return only when the child has really closed and OpenAfterFirstHelp has nothing to
// report; this undoes the HideAllButtons done before help or the money shop was opened.
void CUpgradeShopScreen::ChildScreenClosed(const std::string& name, bool hidden)
{
    if (!hidden && !OpenAfterFirstHelp())
        ShowAllButtons();
}

void CUpgradeShopScreen::ShowHelp()
{
    SInfoBoxPopUpData help;
    help.titleLocId = static_cast<int32_t>(PremiumHelpTitle);
    help.textLocId = static_cast<int32_t>(PremiumHelpText);
    auto* picture = new CSprite(
        m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(PremiumSheet, "premium_everything_pack") : nullptr,
        false, 0.0f, 130.0f);
    picture->SetScale(0.44f, 0.44f);
    help.ExtraIcon = picture;
    // If the popup does not open, nobody takes the picture, so it is deleted here. No child will
    // close later either, so the step that normally follows in ChildScreenClosed is run at once.
    if (!OpenChildScreen(this, CInfoBoxPopUp::ScreenName, m_pSystemPointers, &help, 0, -1.0f))
    {
        delete picture;
        OpenAfterFirstHelp();
    }
    if (m_pInput)
        m_pInput->Reset();
}

void CUpgradeShopScreen::ButtonPressed(CBaseButton* button, SButtonCB& callback)
{
    // The deck sees each press first, since its arrow buttons report to this screen as well.
    if (m_pDeck)
        m_pDeck->HandleButtonPressed(button, callback);
    const std::string& name = button->GetName();
    if (button == m_pCloseButton)
        ClosePopup();
    else if (name == HelpName)
        HideAllButtons([this](int32_t) { ShowHelp(); });
    else if (name == CCardUpgrades::InfoButtonName || name == CCardUpgrades::BackButtonName)
    {
        // A press on a card's button can also reach ItemTapped as a tap on the card. The flag
        // makes that tap do nothing; otherwise the card would flip here and straight back again.
        m_bSwallowNextTap = true;
        if (CShopItemCard* card = GetCentredCard(); card && !card->IsBusy())
            ShowCardInfo(*card);
    }
    else if (name == CCardUpgrades::CardButtonName)
    {
        if (m_iState != POPUP_STATIC)
            return;
        m_bSwallowNextTap = true;
        BuyCentredCard();
    }
    else if (name == CCardUpgrades::ToggleName)
    {
        m_bSwallowNextTap = true;
        ToggleCentredCard();
    }
    else if (name == CurrencyName)
        HideAllButtons([this](int32_t) { OpenZedezoMoneyShop(this, this, false); });
    else if (name == TokensName)
        OpenTokensShop(this, this);
}

// Three ways to pay: the restore card starts a restore, a cost of 0 or more is paid in Zedezo
// Money, and a negative cost means the product is sold through the store.
void CUpgradeShopScreen::BuyCentredCard()
{
    CShopItemCard* card = GetCentredCard();
    if (!card)
        return;
    if (card->GetBuyProductId() == RestoreId)
    {
        // Set before the restore begins, so that each restored product reaching ProductPurchased
        // does not end the transaction early.
        m_bRestoreRunning = true;
        if (m_pStore)
            m_pStore->RestorePurchases();
    }
    else if (card->GetZedezoMoneyCost() >= 0)
        BuyWithZedezoMoney(*card);
    else
        BuyCardProduct(*card);
}

// Paid first, then granted through the store's delegates as a store purchase is.
void CUpgradeShopScreen::BuyWithZedezoMoney(CShopItemCard& card)
{
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (!profile || !m_pStore)
        return;
    const auto cost = static_cast<uint32_t>(card.GetZedezoMoneyCost());
    // When the balance is too low nothing is granted, and the money shop opens once the buttons
    // are hidden.
    if (!profile->SpendZedezoMoney(cost, card.GetDescription(), "in_frontend"))
    {
        HideAllButtons([this](int32_t) { OpenZedezoMoneyShop(this, this, false); });
        return;
    }
    const std::string productId = card.GetBuyProductId();
    m_pStore->GrantProduct(productId);
    if (m_pEventManager)
        m_pEventManager->SendEvent(new CZedezoMoneyUpdated(static_cast<int64_t>(profile->ZedezoMoney)));
}

void CUpgradeShopScreen::BuyCardProduct(CShopItemCard& card)
{
    if (IsStoreReadyToBuy())
        m_pStore->BuyProduct(card.GetBuyProductId(), ScreenName, LocText(card.GetTitleTextId()));
}

// Applies only to a toggle product the player owns. Switching it off removes the active upgrade
// but not the ownership, so the card remains purchased and can be switched on again.
void CUpgradeShopScreen::ToggleCentredCard()
{
    CShopItemCard* card = GetCentredCard();
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (!card || !profile || !card->IsToggleCard() || !card->IsPurchased())
        return;
    const std::string& upgrade = card->GetGenericProductId();
    const bool on = !profile->HasPremiumUpgrade(upgrade);
    profile->AddPremiumUpgrade(upgrade, on);
    SavePlayerProfileOf(m_pSystemPointers);
    // Marks the tower definitions as out of date, because switching an upgrade changes what they
    // should be built from.
    if (m_pSystemPointers->m_pTowerFactory)
        m_pSystemPointers->m_pTowerFactory->DefinitionsStale = true;
    card->SetToggleLight(on);
}

// The same flip serves both directions, so the analytics event is sent when the card turns back to
// its front as well.
void CUpgradeShopScreen::ShowCardInfo(CShopItemCard& card)
{
    card.Flip();
    SAnalyticsEvent event("shopCardInfo");
    event.AddParameter("itemId", card.GetBuyProductId());
    JZAnalytics::GetInstance()->SendEvent(event, true, eAnalyticsChannel::Global, 2);
}

// Keeps only the centred card's buttons usable, which matters because the purchase and toggle
// handlers act on the centred card whichever button was pressed. While the deck animates, the
// buttons of every card stay disabled.
void CUpgradeShopScreen::CentredItemChanged(CDynamicScroller* scroller, int32_t index)
{
    if (!m_pDeck || scroller != m_pDeck)
        return;
    m_pDeck->SetCardButtonsDisabled(true);
    if (!m_pDeck->IsAnimating())
        if (CCard* centred = m_pDeck->GetCentredCard())
            centred->SetButtonsDisabled(false);
}

void CUpgradeShopScreen::ItemTapped(CDynamicScroller* scroller, int32_t index)
{
    if (!m_pDeck || scroller != m_pDeck || m_pDeck->IsDragging())
        return;
    auto* card = dynamic_cast<CShopItemCard*>(m_pDeck->GetItem(index));
    if (!card || card != GetCentredCard())
        return;
    // Stops the scroll the tap would cause. The swallow flag is tested before IsBusy so that it is
    // used up even when the card is busy, and cannot cancel a later tap.
    m_pDeck->StopScrollTransition();
    if (std::exchange(m_bSwallowNextTap, false) || card->IsBusy())
        return;
    ShowCardInfo(*card);
}

void CUpgradeShopScreen::TransactionStarted()
{
    m_bTransactionFinished = false;
    OpenStoreWait(this, this, m_pSystemPointers, PurchaseWait);
}

void CUpgradeShopScreen::EndTransaction()
{
    m_bTransactionFinished = true;
    m_bRestoreRunning = false;
}

// Reacts to a product already granted: plays the cue or announces the new rank, marks matching
// cards, then sends the new balances. It holds the lock throughout because it walks m_Cards.
void CUpgradeShopScreen::ProductPurchased(std::string productId)
{
    std::lock_guard lock(m_Lock);
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (productId == RankUpProduct)
    {
        if (m_pEventManager)
            m_pEventManager->SendEvent(new CRankUpdated);
    }
    else if (PremiumIsOneOf(productId, PremiumSoundProducts))
        C_GameSFXManager::GetInstance()->PlayCue(PremiumBuyCue);
    else if (PremiumIsOneOf(productId, PremiumToggleProducts))
    {
        if (CShopItemCard* centred = GetCentredCard())
            centred->SetToggleLight(true);
        C_GameSFXManager::GetInstance()->PlayCue(PremiumBuyCue);
    }
    else
        SKY_LOG("Product %s purchased without corrosponding ID in app.", productId);
    for (CShopItemCard* card : m_Cards)
    {
        if (card->GetBuyProductId() != productId)
            continue;
        card->SetPurchased(true, true);
        if (card->GetKind() == CShopItemCard::RankKind)
        {
            // Uses the base description, so after a purchase the text carries the new rank once,
            // in both the description and the subtitle.
            card->SetDescriptionText(card->baseDescription + RankText());
            card->SetSubtitle(RankText());
        }
    }
    // A single purchase ends here. A restore can deliver several products, so it stays open until
    // EndTransaction; with three restored products, none of the three calls finishes it.
    if (!m_bRestoreRunning)
        m_bTransactionFinished = true;
    // The loop above matches only the id that was bought; this also updates a card that shares the
    // ordinary product, such as the full-price twin of a sale card.
    RefreshCardStates();
    if (m_pEventManager && profile)
    {
        m_pEventManager->SendEvent(new CZedezoMoneyUpdated(static_cast<int64_t>(profile->ZedezoMoney)));
        m_pEventManager->SendEvent(new CTokensUpdated(profile->Tokens));
    }
}

void CUpgradeShopScreen::HandleEvent(CTowerUnlockedEvent* event)
{
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (!profile)
        return;
    // Level 0 means the tower itself was unlocked; any other level unlocks that tower's level 4
    // upgrade.
    if (event->Level != 0)
        profile->UnlockLevel4Upgrade(event->TowerType);
    else
        profile->UnlockTower(event->TowerType);
}

void CUpgradeShopScreen::HandleEvent(CZedezoMoneyUpdated* event)
{
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    // The amount comes from the profile, not from the event. With a comma as separator, 12500 is
    // shown as "$12,500".
    if (m_pCurrencyButton && profile)
        m_pCurrencyButton->SetAmountText(
            "$" + StringHelper::FormatNumberWithSeparator(profile->ZedezoMoney, ThousandsSeparator()));
}

void CUpgradeShopScreen::HandleEvent(CFakeSubPurchasedEvent* event)
{
    ClosePopup();
    // The award outlives the shop: it opens over the shop's own opener, which it holds input from.
    CBaseScreen* opener = GetParent();
    // A shop without a parent screen falls back to the screen manager as opener; if there is
    // neither, no award screen is shown.
    if (!opener && m_pSystemPointers)
        opener = m_pSystemPointers->m_pScreenManager;
    if (opener)
        OpenChildScreen(opener, "FakeSubscriptionAwardScreen", m_pSystemPointers, nullptr, 0, -1.0f);
}

// Finds the point to touch for a product, but only when its card is centred, by either id. A
// visible toggle is preferred to the card's main button. The point is written only on success, so
// after false the caller's value is unchanged.
bool CUpgradeShopScreen::FindTouchTarget(const std::string& name, CVec2& point) const
{
    const CShopItemCard* card = GetCentredCard();
    if (!card || (card->GetBuyProductId() != name && card->GetGenericProductId() != name))
        return false;
    const CBaseButton* target = card->GetToggle() && card->GetToggle()->IsVisible()
                                    ? static_cast<const CBaseButton*>(card->GetToggle())
                                    : static_cast<const CBaseButton*>(card->GetCardButton());
    const std::optional<CVec2> centre = target ? target->GetScreenCentre() : std::nullopt;
    if (centre)
        point = *centre;
    return centre.has_value();
}
