/*
 * Builds and runs the shop popup, which has one of three pages chosen by the currency in its
 * packet: two sell packs through the store, the third sells lives and game cash for zedezo money.
 * Init sets up fonts, title and store delegate, then builds the page's buttons, each carrying its
 * own SShopPopUpItem. A press is routed by button name to the store or to a child buy popup, and
 * m_pPressedButton remembers the deal until that popup answers. Store callbacks and balance events
 * come back to this object, so Uninit has to undo those registrations.
 */
#include "Game/Screens/Generic/Menu/ShopPopUp.h"

#include "BaseApplication/Input.h"
#include "BaseApplication/ScreenManager.h"
#include "Game/Events/RewardEvents.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Objects/UI/GameColours.h"
#include "Game/Objects/UI/PlayerCurrencyButton.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/StoreProductTable.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/Generic/Menu/BuyPopup.h"
#include "Game/Screens/Generic/Menu/PremiumCatalogue.h"
#include "Game/Screens/Generic/Menu/RewardedAdPopup.h"
#include "Game/Screens/Hud/GameHudScreen.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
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

namespace
{
constexpr const char* ShopTextFont = "oetztype_30";
constexpr const char* ShopStrokeFont = "oetztype_30_black_stroke";
constexpr const char* ShopDealFont = "oetztype_36";
// Indexed by the page's currency value, so the order here has to match the values in
// SShopPopUpData. Currency 1, for example, takes title text 199.
constexpr std::array<uint32_t, 3> ShopTitles = {197, 199, 201};
constexpr uint32_t ShopBuyText = 279;
constexpr uint32_t ShopTokensPriceText = 339;
constexpr uint32_t ShopZedezoMoneyAmountText = 418;
constexpr uint32_t ShopZedezoMoneySecondAmountText = 419;
constexpr uint32_t ShopTokensAmountText = 420;
constexpr uint32_t ShopSpecialOfferText = 421;
constexpr uint32_t ShopEarnButtonName = 422;
constexpr uint32_t ShopMoreLivesLabel = 204;
constexpr uint32_t ShopGameCashLabel = 206;
constexpr uint32_t ShopLivesSecondText = 209;
constexpr uint32_t ShopLivesAmountText = 210;
constexpr uint32_t ShopCashSecondText = 211;
constexpr uint32_t ShopCashAmountText = 212;
constexpr int32_t ShopIAPSale = 113;
constexpr int32_t ShopBuyCue = 15;
// Compared with the game profile's m_Difficulty; at this value the lives deal is left off the
// page.
constexpr int32_t ShopZarodazeze = 3;

constexpr CRGBA ShopGold(255, 204, 0, 255);
constexpr CRGBA ShopCashColour(255, 222, 0, 255);
constexpr CRGBA ShopLivesColour(233, 0, 0, 255);

// Product ids as the store reports them after a purchase, not catalogue types. Packs sold at a
// sale price have ids of their own, so those must be listed too or ProductPurchased would treat
// the purchase as unknown.
constexpr std::array<const char*, 8> ZedezoMoneyPacks = {"zlt5zedezomoney",
                                                         "zlt5stashozedezomoney",
                                                         "zlt5bundleozedezomoney",
                                                         "zlt5pileozedezomoney",
                                                         "zlt5pileozedezomoney_sale",
                                                         "zlt5vaultozedezomoney",
                                                         "zlt5vaultozedezomoney_sale",
                                                         "zlt5mountainozedezomoney"};
constexpr std::array<const char*, 5> TokenPacks = {
    "zlt5handfulotokens", "zlt5stashotokens", "zlt5bundleotokens", "zlt5pileotokens", "zlt5vaultotokens"};

bool IsOneOf(const std::string& id, std::span<const char* const> ids)
{
    // The comparison is between a std::string and a C string, so it goes by characters and not by
    // pointer.
    return std::any_of(ids.begin(), ids.end(), [&](const char* known) { return id == known; });
}
} // namespace

// The item is moved into the button, which keeps it for as long as it lives. Later steps read the
// product id, cost and texts back through GetItem instead of looking the product up again.
CShopPopUpButton::CShopPopUpButton(CInput* input, IButtonDelegate* delegate, const std::string& name,
                                   const std::string& label, SSpriteInfo* buttonFrame, SSpriteInfo* iconFrame,
                                   const SButtonStyle& style, SShopPopUpItem item)
    : CMainButton(input, delegate, name, label, buttonFrame, iconFrame, style), m_Item(std::move(item))
{
}

CShopPopUp::CShopPopUp(CGameSystemPointers* pointers) : CInfoBoxPopUp(ScreenName, pointers) {}

CShopPopUp::~CShopPopUp()
{
    // Covers a popup destroyed while still registered. Uninit clears the flag after removing the
    // delegate, so the removal is not done twice.
    if (m_bStoreDelegate && m_pStore)
        m_pStore->RemoveDelegate(this);
}

void CShopPopUp::LoadAssets()
{
    CInfoBoxPopUp::LoadAssets();
    // Init fetches these same fonts by name. The two pile sheets supply the corner pictures and
    // premium_store_building the stroke through a struck price, so a name changed here must change
    // there too.
    for (const char* font : {ShopTextFont, ShopStrokeFont, ShopDealFont})
        StartUsingAsset(CAssetBag::Font, font);
    for (const char* sheet : {"pile_of_cash", "pile_of_tokens", "premium_store_building"})
        StartUsingAsset(CAssetBag::Texture, sheet);
}

void CShopPopUp::Init(const IScreenData* data)
{
    // The cast gives null both for no data and for data of another type. The page then runs on a
    // default SShopPopUpData, so nothing below needs to test for a packet.
    const auto* packet = dynamic_cast<const SShopPopUpData*>(data);
    SShopPopUpData page = packet ? *packet : SShopPopUpData();
    if (!packet)
        SKY_LOG("%s opened without its packet", ScreenName);
    if (m_pFontManager)
    {
        // The layouts copy m_pTextFont into the button style, so the fonts must be set before any
        // of the page builders run.
        m_pTextFont = m_pFontManager->GetFont(ShopTextFont);
        m_pStrokeFont = m_pFontManager->GetFont(ShopStrokeFont);
        m_pDealFont = m_pFontManager->GetFont(ShopDealFont);
    }
    m_iCurrency = page.currency;
    m_bReleaseGameOnClose = page.releaseGameOnClose;
    page.closeButtonName = CloseName;
    // The lower bound matters as much as the upper one: a negative currency cast to size_t would
    // become a huge index. Outside the range the packet's own title stays.
    if (m_iCurrency >= 0 && m_iCurrency < static_cast<int32_t>(ShopTitles.size()))
        page.titleLocId = static_cast<int32_t>(ShopTitles[static_cast<size_t>(m_iCurrency)]);
    // These two pages sell through the store and need its callbacks. The cash and lives page
    // spends from the profile and never registers.
    if ((m_iCurrency == SShopPopUpData::ZedezoMoneyShop || m_iCurrency == SShopPopUpData::TokensShop) &&
        m_pStore)
    {
        m_pStore->AddDelegate(this);
        m_bStoreDelegate = true;
    }
    CInfoBoxPopUp::Init(&page);
    // Has to run before the page is built, because CreatePackButtons filters the catalogue by this
    // list and by whether the list was there at all.
    ReadDisabledProducts();
    // The running game is paused for every page, but Uninit lifts the pause only if the packet
    // asked for it with releaseGameOnClose.
    if (CGameScreen* game = FindRunningGameScreen(m_pSystemPointers))
        game->SetOverlayPause(true);
    switch (m_iCurrency)
    {
    case SShopPopUpData::ZedezoMoneyShop:
        CreateZedezoMoneyDisplay();
        break;
    case SShopPopUpData::TokensShop:
        CreateTokenDisplay();
        break;
    case SShopPopUpData::CashAndLivesShop:
        CreateCashLivesDisplay();
        break;
    default:
        SKY_LOG("%s: no page for currency %d", ScreenName, m_iCurrency);
        break;
    }
    ArrangeButtons();
}

// Fills m_DisabledProducts from the remote settings. A missing list and an empty one are kept
// apart by m_bDisabledListPresent: with an empty list, packs that are not activeIfNoSKU may be
// offered, while with no list they are held back.
void CShopPopUp::ReadDisabledProducts()
{
    m_DisabledProducts.clear();
    m_bDisabledListPresent = false;
    try
    {
        const json_spirit::mValue settings = WMSKUSettings::GetInstance()->GetValue("settings", true);
        if (settings.type() != json_spirit::obj_type)
            return;
        json_spirit::mArray disabled;
        if (!GetValueFromObject(&settings.get_obj(), disabled, "disabledStoreProducts"))
            return;
        // Set before the names are read, so an exception part way through the loop leaves the flag
        // on and keeps the names read so far.
        m_bDisabledListPresent = true;
        for (size_t index = 0; index < disabled.size(); ++index)
        {
            std::string name;
            GetValueFromArray(&disabled, name, static_cast<int32_t>(index));
            m_DisabledProducts.push_back(name);
        }
    }
    catch (const std::exception& error)
    {
        SKY_LOG("virtual void CShopPopUp::Init(IScreenData *): %s", error.what());
    }
}

void CShopPopUp::SetZedezoMoneyLayout()
{
    // This is the base layout: the other two call it first and then override parts of it. A change
    // here therefore also reaches their button sheet, label offset and alignment.
    m_ButtonRowLayout = {.centre = CVec2(-60.0f, 0.0f), .spacing = CVec2(220.0f, 90.0f), .perRow = 2};
    m_ButtonStyle.font = m_pTextFont;
    m_ButtonStyle.colour = GameColours::Green;
    m_ButtonStyle.labelOffset = CVec2(40.0f, 0.0f);
    m_ButtonStyle.buttonSheet = "newshared";
    m_ButtonStyle.wrapWidth = 130;
    m_ButtonStyle.xAlignment = SPRITE_ALIGN_LEFT;
    m_ButtonStyle.yAlignment = SPRITE_ALIGN_BOTTOM;
    // Low-memory devices are not among this game's platforms: the row always moves up.
    m_ButtonRowLayout.centre.y -= 15.0f;
}

void CShopPopUp::SetTokenLayout()
{
    SetZedezoMoneyLayout();
    // Cancels the upward shift of 15 made by the base layout, so the token rows are centred at 0.
    m_ButtonRowLayout.centre.y = 0.0f;
    m_ButtonStyle.colour = GameColours::Gold;
}

void CShopPopUp::SetCashLivesLayout()
{
    SetZedezoMoneyLayout();
    // Replaces the whole row layout, including the upward shift, so it must come after the base
    // call. Only the style fields not set below are inherited.
    m_ButtonRowLayout = {.centre = CVec2(-60.0f, -20.0f), .spacing = CVec2(220.0f, 100.0f), .perRow = 2};
    m_ButtonStyle.colour = ShopGold;
    m_ButtonStyle.wrapWidth = 150;
}

void CShopPopUp::CreateZedezoMoneyDisplay()
{
    SetZedezoMoneyLayout();
    // Balance changes made while the page is open arrive as this event and update the currency
    // display.
    CObserver<CZedezoMoneyUpdated>::Subscribe(m_pEventManager);
    CreatePackButtons(ZedezoMoneyType);
    CreateCurrencyDisplay(false);
}

void CShopPopUp::CreateTokenDisplay()
{
    SetTokenLayout();
    CObserver<CTokensUpdated>::Subscribe(m_pEventManager);
    CreatePackButtons(TokensType);
    CreateCurrencyDisplay(true);
}

// Works in two passes: the first filters the catalogue entries of this type, the second makes the
// buttons. The split is needed because the number of packs that pass the first filter decides
// whether the second applies a stricter one.
void CShopPopUp::CreatePackButtons(const std::string& productType)
{
    const bool zedezoMoney = productType == ZedezoMoneyType;
    CSpecialsManager& specials = *CSpecialsManager::GetInstance();
    std::vector<std::string> onSale;
    // Only zedezo money packs can be on sale. The ids of the special are matched against the
    // catalogue type of each entry, not against store product ids.
    if (zedezoMoney)
        if (std::optional<SSpecial> sale = specials.GetSpecial(ShopIAPSale))
            onSale = sale->ids;
    const float modifier = specials.GetModifier(zedezoMoney ? CSpecialsManager::ZedezoMoneyModify
                                                            : CSpecialsManager::TokensModify);
    const bool tablet = CScreenInfo::GetInstance()->tablet != 0;
    struct SOffer
    {
        SPremiumCatalogueEntry entry;
        bool onSale;
    };
    std::vector<SOffer> offers;
    for (SPremiumCatalogueEntry& entry : CPremiumCatalogue::Read(
             m_pFileIO, CPremiumCatalogue::FileName, CPremiumCatalogue::ShopPopupReader, productType, tablet))
    {
        if (std::find(m_DisabledProducts.begin(), m_DisabledProducts.end(), entry.type) !=
            m_DisabledProducts.end())
            continue;
        // Without a store list, only packs marked activeIfNoSKU get through.
        if (!entry.activeIfNoSKU && !m_bDisabledListPresent)
            continue;
        // Must be worked out before the next line moves the entry away, since the search reads
        // entry.type.
        const bool sale = zedezoMoney && std::find(onSale.begin(), onSale.end(), entry.type) != onSale.end();
        offers.push_back({std::move(entry), sale});
    }
    // A page of more than four shows only the packs offered without store lists.
    const bool activeOnly = offers.size() > 4;
    bool anyOnSale = false;
    for (const SOffer& offer : offers)
    {
        if (activeOnly && !offer.entry.activeIfNoSKU)
            continue;
        // A pack whose product is unknown gives null and is skipped. It does not count as on sale
        // either, so the sale banner needs at least one sale button that was really made.
        if (CShopPopUpButton* button = CreatePackButton(offer.entry, zedezoMoney, offer.onSale, modifier))
        {
            anyOnSale |= offer.onSale;
            AddButton(button, m_pButtonLayer);
            m_ShopButtons.push_back(button);
        }
    }
    if (!zedezoMoney)
        return;
    ArrangeButtons();
    // The cast drops the fraction, so a modifier of 1.5 counts as 1 and shows no sticker, while
    // 2.0 does. The sticker takes precedence: the sale banner is only considered when there is no
    // sticker.
    if (static_cast<int32_t>(modifier) > 1)
    {
        CBasePositionableObject* sticker = CreateMultiplierSticker(false, 0.0f, -100.0f);
        auto* offer = new CTextObject(CVec2(0.0f, -20.0f), m_pStrokeFont,
                                      m_pLoc ? m_pLoc->GetText(ShopSpecialOfferText) : std::string());
        offer->SetColour(GameColours::SkyBlue, 0);
        offer->SetScale(0.8f, 0.8f);
        sticker->AddChild(offer);
    }
    else if (anyOnSale)
        AddObject(new CSprite(FindButtonFrame("shared_sheet", "popup_sale_banner"), false, 0.0f, -118.0f),
                  nullptr, true, 1);
    CreateEarnButton();
}

void CShopPopUp::CreateEarnButton()
{
    // Low-memory devices, which leave it out over a game, are not among this game's platforms.
    const int32_t height = CScreenInfo::GetInstance()->height;
    auto* group = new CBasePositionableObject();
    // Integer arithmetic places the group a tenth of the height plus 10 above the bottom edge when
    // y is measured from the centre. A height of 768 gives 384 - 76 - 10 = 298.
    group->SetXY(0.0f, static_cast<float>(height / 2 - height / 10 - 10));
    SCompoundSprite* flareLayout =
        m_pTextureManager
            ? m_pTextureManager->LoadCompound("Assets/JSON/UILayout/", "spinning_flare.json", false)
            : nullptr;
    // The flare is optional. If its layout does not load, m_pFlare stays null and Process leaves
    // it alone, while the earn button is still made.
    if (flareLayout)
    {
        m_pFlare = new CCompoundSprite(CVec2(0.0f, 0.0f), flareLayout, m_pEventManager);
        m_pFlare->SetScale(0.5f, 0.5f);
        m_pFlare->SetAlphaRecursive(0.5f, 4);
        m_pFlare->PlayLooping(0.0f);
        group->AddChild(m_pFlare);
    }
    m_pEarnButton =
        new CEarnZedezoMoneyButton(m_pSystemPointers, m_pLoc ? m_pLoc->GetText(ShopEarnButtonName) : "",
                                   FindButtonFrame("shared_sheet", "earn_zedezo_money_icon"), 0.0f, 0.0f);
    group->AddChild(m_pEarnButton);
    AddObject(group, nullptr, true, 1);
}
CShopPopUpButton* CShopPopUp::CreatePackButton(const SPremiumCatalogueEntry& entry, bool zedezoMoney,
                                               bool onSale, float modifier)
{
    // A sale pack is a separate product named after the type with "Sale" added. If that product is
    // missing the pack is not shown at all; there is no fall back to the normal price.
    const std::string productName = onSale ? entry.type + "Sale" : entry.type;
    const SStoreProductInfo* product = GetStoreProductInfo(productName);
    if (!product)
    {
        SKY_LOG("%s: Unkown product info id for type: %s",
                zedezoMoney ? "void CShopPopUp::CreateZedezoMoneyDisplay()"
                            : "void CShopPopUp::CreateTokenDisplay()",
                productName);
        return nullptr;
    }
    const std::string separator = ThousandsSeparator();
    auto text = [this](uint32_t id) { return m_pLoc ? m_pLoc->GetText(id) : std::string(); };
    // The modifier is applied and the fraction dropped: 1000 at 1.5 gives 1500. The clamp to 0
    // comes before the cast to unsigned, where a negative amount would wrap to a huge number. A
    // token pack uses this figure on its face as well, while a zedezo money pack shows the
    // unmodified catalogue total there.
    const auto amount =
        static_cast<uint32_t>(std::max(0, static_cast<int32_t>(modifier * entry.totalEnclosed)));
    const std::string grouped = StringHelper::FormatNumberWithSeparator(amount, separator);
    SShopPopUpItem item;
    item.icon = FindButtonFrame("shared_sheet", entry.popupIcon);
    item.productId = product->m_ProductID;
    item.productType = zedezoMoney ? ZedezoMoneyType : TokensType;
    item.displayNameKey = entry.backupDisplayName;
    item.displayName = m_pLoc ? m_pLoc->GetText(entry.backupDisplayName + "_short") : std::string();
    item.description = m_pLoc ? CPremiumCatalogue::Describe(entry, *m_pLoc, separator) : std::string();
    item.amountText = grouped + " " + text(zedezoMoney ? ShopZedezoMoneyAmountText : ShopTokensAmountText);
    item.secondAmountText =
        grouped + " " + text(zedezoMoney ? ShopZedezoMoneySecondAmountText : ShopTokensAmountText);
    item.priceText = entry.backupPrice;
    item.active = entry.activeIfNoSKU;
    // The product type serves as the button's name, and ButtonPressed recognises a pack by that
    // name.
    auto* button = new CShopPopUpButton(m_pInput, this, item.productType, item.displayName,
                                        FindButtonFrame("newshared", "newshared_button"), item.icon,
                                        m_ButtonStyle, item);
    // The face shows what the catalogue says the pack holds; the amount texts what it gives now.
    const std::string face =
        zedezoMoney ? "$" + StringHelper::FormatNumberWithSeparator(
                                static_cast<uint32_t>(std::max(entry.totalEnclosed, 0)), separator)
                    : grouped;
    CTextObject* faceText =
        button->AddText(m_pStrokeFont, face, zedezoMoney ? GameColours::Green : GameColours::Gold, 0.0f,
                        zedezoMoney ? 32.0f : 38.0f);
    faceText->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_TOP);
    if (zedezoMoney)
        faceText->SetScale(0.84f, 0.84f);
    AddPackPrice(*button, entry, zedezoMoney, onSale);
    return button;
}

void CShopPopUp::AddPackPrice(CShopPopUpButton& button, const SPremiumCatalogueEntry& entry, bool zedezoMoney,
                              bool onSale)
{
    // Prefers the localised price from the store. The fallback is used when there is no store,
    // when it has no info for the id, or when the price it gives is empty.
    auto storePrice = [this](const std::string& id, const std::string& fallback)
    {
        const SProductInfo* info = m_pStore ? m_pStore->GetProductInfo(id) : nullptr;
        return info && !info->m_LocalPrice.empty() ? info->m_LocalPrice : fallback;
    };
    const std::string price = storePrice(button.GetItem().productId, button.GetItem().priceText);
    // On sale the price moves down from 20 to 28 to make room for the struck normal price at 12.
    const float priceY = onSale ? 28.0f : 20.0f;
    if (!zedezoMoney)
    {
        const std::string line = StringHelper::Format(
            m_pLoc ? m_pLoc->GetText(ShopTokensPriceText) : std::string("%s%s"), "", price);
        button.AddText(m_pTextFont, line, GameColours::White, 40.0f, priceY)
            ->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_CENTRE);
        return;
    }
    CTextObject* label = button.AddText(m_pTextFont, m_pLoc ? m_pLoc->GetText(ShopBuyText) : std::string(),
                                        GameColours::White, 40.0f, priceY);
    label->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_CENTRE);
    // The price starts 4 after the end of the buy label, whose width depends on the language. A
    // label 30 wide puts it at 40 + 30 + 4 = 74.
    const float priceX = 40.0f + label->GetScaledW() + 4.0f;
    button.AddText(m_pTextFont, price, GameColours::White, priceX, priceY)
        ->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_CENTRE);
    if (!onSale)
        return;
    // The button's own product is the sale one, so the normal price is looked up under the plain
    // catalogue type. If that is unknown, the current price is struck instead.
    const SStoreProductInfo* normal = GetStoreProductInfo(entry.type);
    CTextObject* struck =
        button.AddText(m_pTextFont, normal ? storePrice(normal->m_ProductID, normal->m_DefaultPrice) : price,
                       GameColours::White, priceX, 12.0f);
    struck->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_CENTRE);
    auto* stroke = new CSprite(FindButtonFrame("premium_store_building", "price_stroke"), false, 0.0f, 0.0f);
    // The text is left aligned, so half its scaled width is its middle. As a child of the text,
    // the stroke is placed relative to it.
    stroke->SetXY(struck->GetScaledW() * 0.5f, 0.0f);
    struck->AddChild(stroke);
    button.AddSprite(FindButtonFrame("newshared", "sale_banner_rounded"), SPRITE_ALIGN_CENTRE,
                     SPRITE_ALIGN_CENTRE, 0.0f, 0.0f);
}

void CShopPopUp::CreateCashLivesDisplay()
{
    SetCashLivesLayout();
    CObserver<CZedezoMoneyUpdated>::Subscribe(m_pEventManager);
    auto text = [this](uint32_t id) { return m_pLoc ? m_pLoc->GetText(id) : std::string(); };
    const CGameProfile* game = m_pSystemPointers ? m_pSystemPointers->m_pGameProfile : nullptr;
    // Without a game profile the lives deal is offered; it is left out only when a profile has the
    // excluded difficulty.
    if (!game || game->m_Difficulty != ShopZarodazeze)
    {
        SShopPopUpItem lives;
        // Deals have no store product. The same constant fills both id and type, and the id later
        // tells the two deals apart when the purchase is confirmed.
        lives.productId = lives.productType = LivesDeal;
        lives.displayNameKey = "LOC_SHOP_MISC_MoreLives";
        lives.displayName = text(ShopMoreLivesLabel);
        lives.amountText = StringHelper::Format(text(ShopLivesAmountText), LivesDealAmount);
        lives.secondAmountText = StringHelper::Format(text(ShopLivesSecondText), LivesDealAmount);
        lives.cost = LivesDealCost;
        CreateDealButton(std::move(lives), "lives_shared", std::to_string(LivesDealAmount));
    }
    const std::string cash = StringHelper::FormatNumberWithSeparator(CashDealAmount, ThousandsSeparator());
    SShopPopUpItem deal;
    deal.productId = deal.productType = CashDeal;
    deal.displayNameKey = "LOC_SHOP_MISC_GameCash";
    deal.displayName = text(ShopGameCashLabel);
    deal.amountText = StringHelper::Format(text(ShopCashAmountText), cash);
    deal.secondAmountText = StringHelper::Format(text(ShopCashSecondText), cash);
    deal.cost = CashDealCost;
    CreateDealButton(std::move(deal), "money_shared", "$" + cash);
    CreateCurrencyDisplay(false);
}

CShopPopUpButton* CShopPopUp::CreateDealButton(SShopPopUpItem item, const char* icon, const std::string& face)
{
    item.icon = FindButtonFrame("shared_sheet", icon);
    // Cost and name are copied out first because the item is moved in the constructor call below.
    // The order in which arguments are evaluated is not fixed, so reading the name from the item
    // there could find it already emptied.
    const uint32_t cost = item.cost;
    const std::string name = item.displayName;
    auto* button =
        new CShopPopUpButton(m_pInput, this, DealName, name, FindButtonFrame("newshared", "newshared_button"),
                             item.icon, m_ButtonStyle, std::move(item));
    button->AddText(m_pDealFont, face, ShopGold, 40.0f, 5.0f)
        ->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_TOP);
    button->AddText(m_pDealFont, StringHelper::Format("$%lu", static_cast<unsigned long>(cost)),
                    GameColours::Green, 0.0f, button->GetHalfH() + 10.0f);
    AddButton(button, m_pButtonLayer);
    m_ShopButtons.push_back(button);
    return button;
}

void CShopPopUp::CreateCurrencyDisplay(bool tokens)
{
    // The owner holds the display and m_pCurrencyDisplay is a plain pointer to the same object.
    // Process, Draw, ScreenResized and SetPopupState each pass their call on to it by hand.
    m_pCurrencyDisplayOwner.reset(tokens ? CreateTokensButton(this, false, 1)
                                         : CreateZedezoMoneyButton(this, false, ZedezoMoneyType, true));
    m_pCurrencyDisplay = m_pCurrencyDisplayOwner.get();
    SetBackgroundCornerSprite(tokens ? "pile_of_tokens" : "pile_of_cash",
                              tokens ? "pile_of_tokens" : "pile_of_cash", 2, 1, 1, 0);
    SetBackgroundCornerSprite(tokens ? "pile_of_tokens" : "pile_of_cash",
                              tokens ? "pile_of_tokens" : "pile_of_cash", 3, 1, 1, 1);
}

void CShopPopUp::Uninit()
{
    CInfoBoxPopUp::Uninit();
    if (m_bReleaseGameOnClose)
        if (CGameScreen* game = FindRunningGameScreen(m_pSystemPointers))
            game->SetOverlayPause(false);
    // Both subscriptions are dropped whichever page was open, since the popup does not record
    // which one it made.
    CObserver<CZedezoMoneyUpdated>::Unsubscribe(m_pEventManager);
    CObserver<CTokensUpdated>::Unsubscribe(m_pEventManager);
    if (m_bStoreDelegate && m_pStore)
        m_pStore->RemoveDelegate(this);
    m_bStoreDelegate = false;
    // The children are destroyed before the display itself is released. The plain pointer is
    // cleared right after, so later calls that test it do nothing.
    if (m_pCurrencyDisplayOwner)
        m_pCurrencyDisplayOwner->DestroyChildren();
    m_pCurrencyDisplayOwner.reset();
    m_pCurrencyDisplay = nullptr;
    m_ShopButtons.clear();
    m_pPressedButton = nullptr;
    m_pEarnButton = nullptr;
    m_pFlare = nullptr;
}

void CShopPopUp::ScreenResized()
{
    if (m_pCurrencyDisplay)
        m_pCurrencyDisplay->CalculatePosition();
    CInfoBoxPopUp::ScreenResized();
}

void CShopPopUp::SetPopupState(int32_t state)
{
    CInfoBoxPopUp::SetPopupState(state);
    // State changes can arrive before the page has built its display or after Uninit has released
    // it.
    if (!m_pCurrencyDisplay)
        return;
    if (state == POPUP_HIDING || state == POPUP_CLOSING || state == POPUP_HIDING_BUTTONS)
        m_pCurrencyDisplay->SetDisabled(true);
    else if (state == POPUP_OPENING)
        m_pCurrencyDisplay->SetDisabled(false);
}

void CShopPopUp::Process(const GameTime& time)
{
    CInfoBoxPopUp::Process(time);
    if (m_pCurrencyDisplay)
        m_pCurrencyDisplay->Process(time);
    if (m_pFlare && m_pEarnButton)
        m_pFlare->SetVisible(m_pEarnButton->IsVisible());
    // A finished purchase only sets a flag, and the popup leaves here once no transition screen is
    // open beneath it and it is at rest. Until then the flag stays set and is tested again on each
    // call. It is cleared before Dismiss so that the popup is dismissed once.
    if (!m_bCloseAfterPurchase || FindChildScreen(CTransitionScreen::ScreenName) || m_iState != POPUP_STATIC)
        return;
    m_bCloseAfterPurchase = false;
    Dismiss();
}

void CShopPopUp::Draw()
{
    CBaseScreen* root = m_pSystemPointers ? m_pSystemPointers->m_pScreenManager : nullptr;
    // While an alert is up only the four dimming quads are drawn; the box, its buttons and the
    // currency display are skipped.
    if (root && root->FindChildScreen("AlertScreen"))
    {
        for (int32_t quad = 0; quad < 4; ++quad)
            GetDimQuad(quad)->Draw(true);
        return;
    }
    // Drawn before the base class, so whatever the box draws lands on top of the display.
    if (m_pCurrencyDisplay)
        m_pCurrencyDisplay->Draw(true);
    CInfoBoxPopUp::Draw();
}

// Receives presses from this popup and also from the buy popup, which is given this object as its
// delegate. The button's name therefore decides the branch, and the buy and close names of the
// child are handled apart from this popup's own CloseName.
void CShopPopUp::ButtonPressed(CBaseButton* button, SButtonCB& callback)
{
    CInfoBoxPopUp::ButtonPressed(button, callback);
    const std::string& name = button->GetName();
    auto* shopButton = dynamic_cast<CShopPopUpButton*>(button);
    if ((name == ZedezoMoneyType || name == TokensType) && shopButton)
        PressPack(*shopButton);
    else if (name == DealName && shopButton)
    {
        // The buy popup opens only when the callback runs after hiding, and its answer comes later
        // still. The chosen deal is kept in the member for both steps.
        m_pPressedButton = shopButton;
        HideAllButtons([this](int32_t) { OpenCashLivesBuyPopup(); });
    }
    else if (name == CBuyPopupBase::BuyName || name == "ConfirmYes")
    {
        // A confirmation counts only if a deal is pending. A pack pressed earlier may also be
        // remembered here, and the name test keeps it from being bought as a deal.
        if (m_pPressedButton && m_pPressedButton->GetName() == DealName)
        {
            if (m_pPressedButton->GetItem().productId == CashDeal)
                BuyCashInjection();
            else
                BuyMoreLives();
            RefreshHud();
        }
        m_pPressedButton = nullptr;
    }
    else if (name == CBuyPopupBase::CloseName || name == "ConfirmNo")
    {
        m_pPressedButton = nullptr;
        if (m_pInput)
            m_pInput->Reset();
    }
    else if (name == CloseName)
        Dismiss();
}

// Only starts the purchase. Its outcome arrives later through the store callbacks further down,
// and nothing is credited here.
void CShopPopUp::PressPack(CShopPopUpButton& button)
{
    m_pPressedButton = &button;
    if (IsStoreReadyToBuy())
        m_pStore->BuyProduct(button.GetItem().productId, ScreenName, button.GetItem().amountText);
    if (m_pInput)
        m_pInput->Reset();
}

void CShopPopUp::OpenCashLivesBuyPopup()
{
    if (!m_pPressedButton)
        return;
    const SShopPopUpItem& item = m_pPressedButton->GetItem();
    // The title is found by key, so the game cash deal looks up LOC_SHOP_MISC_GameCash_CAPS. The
    // popup takes a number and not a string; 0 is passed if the key has no entry.
    const std::string capsKey = item.displayNameKey + "_CAPS";
    const SLocText* title = m_pLoc ? m_pLoc->GetTextEntry(capsKey) : nullptr;
    SBuyPopupData data(this, false, title ? static_cast<uint32_t>(title->number) : 0,
                       SBuyPopupData::ZedezoMoneyCurrency,
                       StringHelper::Format("$%lu", static_cast<unsigned long>(item.cost)), nullptr,
                       item.icon, item.secondAmountText,
                       item.productId == CashDeal ? ShopCashColour : ShopLivesColour, item.productId, false);
    // The shop's buttons are already hidden by now, so a child that fails to open must bring them
    // back or the page would stay empty.
    if (!OpenChildScreen(this, CBuyPopupBase::ScreenName, m_pSystemPointers, &data, 0, -1.0f))
        ShowAllButtons();
}

void CShopPopUp::BuyCashInjection()
{
    CGameProfile* game = m_pSystemPointers ? m_pSystemPointers->m_pGameProfile : nullptr;
    // The cash is added only when SpendOnDeal reports that the price was taken.
    if (SpendOnDeal(CashDealCost, "Cash Injection") && game)
        game->AddMoney(static_cast<double>(CashDealAmount));
}

void CShopPopUp::BuyMoreLives()
{
    if (SpendOnDeal(LivesDealCost, "More Lives") && m_pEventManager)
        m_pEventManager->SendEvent(new CGiveLivesEvent(static_cast<int32_t>(LivesDealAmount)));
}

// Takes the price of a deal from the profile and returns true only if it was taken; the callers
// hand out the goods on that result. With too little money it sends the player to the zedezo money
// shop instead.
bool CShopPopUp::SpendOnDeal(uint32_t cost, const char* description)
{
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    auto* buy = FindChildPopup(CBuyPopupBase::ScreenName);
    bool spent = false;
    // A balance equal to the cost is enough: with a cost of 20, 20 passes and 19 leads to the
    // shop.
    if (profile && profile->ZedezoMoney < cost)
    {
        // The money shop opens from the callback, after the buy popup has hidden its buttons, so
        // the two do not show theirs together.
        if (buy)
            buy->HideAllButtons([this, buy](int32_t) { OpenZedezoMoneyShop(buy, this, false); });
    }
    else if (profile)
    {
        const CGameProfile* game = m_pSystemPointers->m_pGameProfile;
        spent = profile->SpendZedezoMoney(cost, description, game ? game->m_MapName : std::string());
        if (spent)
        {
            // The profile is saved as soon as the money is gone, before the event tells the
            // displays the new balance and before both popups close.
            SavePlayerProfileOf(m_pSystemPointers);
            if (m_pEventManager)
                m_pEventManager->SendEvent(new CZedezoMoneyUpdated(profile->ZedezoMoney));
            if (buy)
                buy->HidePopup();
            ClosePopup();
        }
    }
    // Reached on every path, so the cue also plays when the money was not enough.
    C_GameSFXManager::GetInstance()->PlayCue(ShopBuyCue);
    return spent;
}

void CShopPopUp::RefreshHud() const
{
    CBaseScreen* root = m_pSystemPointers ? m_pSystemPointers->m_pScreenManager : nullptr;
    // Both a missing HUD screen and one of another type end as null, in which case there is
    // nothing to refresh.
    if (auto* hud =
            root ? dynamic_cast<CGameHudScreen_Base*>(root->FindChildScreen(CGameHudScreen_Base::ScreenName))
                 : nullptr)
        hud->UpdateReadouts();
}

void CShopPopUp::ChildScreenClosed(const std::string& name, bool hidden)
{
    // A child that is merely hidden is still there, so the shop's buttons stay as they are.
    if (hidden)
        return;
    auto* buy = FindChildPopup(CBuyPopupBase::ScreenName);
    if (name == CInfoBoxPopUp::ScreenName || name == "ConfirmationScreen")
    {
        // With a buy popup still open, that one is closed first and the shop's buttons are left to
        // the branch below, which handles its closing.
        if (buy)
            buy->ClosePopup();
        else if (m_bButtonsHidden)
            ShowAllButtons();
    }
    else if (name == CBuyPopupBase::ScreenName && m_iState == POPUP_STATIC && m_bButtonsHidden)
    {
        if (buy)
            buy->ClosePopup();
        ShowAllButtons();
    }
}

// Gives the centre of a button by name. The earn button is matched by its own name; the others by
// product id, and only while visible. When nothing matches, point is left unchanged.
bool CShopPopUp::FindTouchTarget(const std::string& name, CVec2& point) const
{
    if (m_pEarnButton && m_pEarnButton->GetName() == name)
    {
        const CVec3 centre = m_pEarnButton->GetWorldPosition();
        point = {centre.x, centre.y};
        return true;
    }
    for (CShopPopUpButton* button : m_ShopButtons)
        if (button->GetItem().productId == name && button->IsVisible())
        {
            const CVec3 centre = button->GetWorldPosition();
            point = {centre.x, centre.y};
            return true;
        }
    return false;
}

void CShopPopUp::TransactionStarted()
{
    m_bTransactionFinished = false;
    OpenStoreWait(this, this, m_pSystemPointers, PurchaseWait);
}

// Like the other failure and restore callbacks below, this ends the wait without setting
// m_bCloseAfterPurchase, so the shop stays open for another try.
void CShopPopUp::ProductPurchaseCancelled(const std::string& reason)
{
    EndWait();
}

void CShopPopUp::ProductPurchaseError(const SStoreError& error)
{
    EndWait();
}

void CShopPopUp::RestoreFailed(const std::string& message)
{
    EndWait();
}

void CShopPopUp::RestoreCompleted()
{
    EndWait();
}

// Adds nothing to the profile: it announces the balance the profile holds at this moment, so the
// credit has to be in place before the call. The id is looked up in the two pack lists to choose
// which balance to announce.
void CShopPopUp::ProductPurchased(std::string productId)
{
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (IsOneOf(productId, ZedezoMoneyPacks) && profile && m_pEventManager)
    {
        m_pEventManager->SendEvent(new CZedezoMoneyUpdated(profile->ZedezoMoney));
        C_GameSFXManager::GetInstance()->PlayCue(ShopBuyCue);
    }
    else if (IsOneOf(productId, TokenPacks) && profile && m_pEventManager)
    {
        m_pEventManager->SendEvent(new CTokensUpdated(profile->Tokens));
        C_GameSFXManager::GetInstance()->PlayCue(ShopBuyCue);
    }
    else
        SKY_LOG("Product %s purchased without corrosponding ID in app.", productId);
    m_bTransactionFinished = true;
    // Set for unknown ids as well, so any completed purchase closes the shop; Process does the
    // closing once the popup is at rest.
    m_bCloseAfterPurchase = true;
}

void CShopPopUp::HandleEvent(CZedezoMoneyUpdated* event)
{
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (!m_pCurrencyDisplay || !profile)
        return;
    // The text comes from the profile and not from the event, so it shows the current balance even
    // if several events are waiting.
    m_pCurrencyDisplay->SetAmountText(
        "$" + StringHelper::FormatNumberWithSeparator(profile->ZedezoMoney, ThousandsSeparator()));
}

void CShopPopUp::HandleEvent(CTokensUpdated* event)
{
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (m_pCurrencyDisplay && profile)
        m_pCurrencyDisplay->SetAmountText(std::to_string(profile->Tokens));
}
