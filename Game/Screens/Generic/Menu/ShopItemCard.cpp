/*
 * Extends the upgrade card into a shop card, adding a sale banner, a struck normal price, a
 * subtitle, a zedezo money icon and an unlock flare. The constructor sets the texts, builds the
 * decorations and then decides whether a skin stays locked behind its tower. After that the owner
 * pushes purchase, sale and cost state in through the setters. Process polls the flare's animation
 * and the profile's subscription expiry, so neither needs a call from outside.
 */
#include "Game/Screens/Generic/Menu/ShopItemCard.h"

#include "Game/Factories/ProjectileSkinDataList.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/ProfileClock.h"
#include "Game/Profile/StoreProductTable.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Utilities/StringHelper.h"

namespace
{
constexpr const char* ShopCardLayoutFolder = "Assets/JSON/UILayout/";
constexpr const char* ShopCardStoreSheet = "premium_store_building";
constexpr const char* ShopCardSharedSheet = "shared_sheet";
constexpr const char* ShopCardStrokeFont = "oetztype_24_black_stroke";
constexpr float ShopCardIconOffsetY = -40.0f;
constexpr float ShopCardTextMargin = 20.0f;
const CRGBA ShopCardZedezoMoneyGreen(94, 214, 0, 255);

// Gives an empty string when there are no systems or no localisation, so callers need no check of
// their own.
std::string ShopCardText(const CGameSystemPointers* systems, uint32_t id)
{
    return systems && systems->m_pLoc ? systems->m_pLoc->GetText(id) : std::string();
}

// Without a texture manager the layout is null but a sprite is still returned. SetSale and Process
// rely on that when they use the banner and the flare unchecked. The sprite starts hidden.
CCompoundSprite* ShopCardLayout(CGameSystemPointers* systems, const char* file, CBasePositionableObject* parent)
{
    CTextureManager* textures = systems ? systems->m_pTextureManager : nullptr;
    SCompoundSprite* layout = textures ? textures->LoadCompound(ShopCardLayoutFolder, file, false) : nullptr;
    auto* sprite = new CCompoundSprite(CVec2(0.0f, 0.0f), layout, nullptr);
    sprite->SetVisible(false);
    sprite->SetParent(parent);
    return sprite;
}

SSpriteInfo* ShopCardSprite(CGameSystemPointers* systems, const char* sheet, const char* name)
{
    return systems && systems->m_pTextureManager ? systems->m_pTextureManager->GetSpriteInfoPtr(sheet, name)
                                                 : nullptr;
}
} // namespace

// The base is initialised before m_Content, so content.icon and content.priceText are read before
// the move empties content. The body must therefore use m_Content. The lock check comes last
// because it hides m_pNormalPrice, which BuildDecorations creates.
CShopItemCard::CShopItemCard(SContent content, const std::shared_ptr<CFont>& font,
                             CBasePositionableObject* background, CGameSystemPointers* systems,
                             IButtonDelegate* delegate)
    : CCardUpgrades(content.icon, font, background, systems, delegate, "", content.priceText, nullptr, nullptr,
                    0.0f, ShopCardIconOffsetY),
      m_Content(std::move(content))
{
    SetTitle(ShopCardText(systems, m_Content.titleTextId), true);
    SetDescription(m_Content.description, 0.0f, 0.0f);
    baseDescription = m_Content.description;
    BuildDecorations(font);
    LockIfSkinTowerLocked(font);
}

void CShopItemCard::BuildDecorations(const std::shared_ptr<CFont>& font)
{
    // Texts wrap 20 units short of the scaled content width: a content 200 wide leaves 180.
    const float textWidth = (m_pContent ? m_pContent->GetScaledW() : 0.0f) - ShopCardTextMargin;
    std::shared_ptr<CFont> strokeFont;
    if (m_pSystemPointers && m_pSystemPointers->m_pFontManager)
        strokeFont = m_pSystemPointers->m_pFontManager->GetFont(ShopCardStrokeFont);
    m_pUnlockFlare = ShopCardLayout(m_pSystemPointers, "padlock_unlock_flare.json", GetFrontLayer());
    m_pSaleBanner = ShopCardLayout(m_pSystemPointers, "store_sale_banner.json", GetFrontLayer());

    // Stays empty and hidden until SetSale supplies a price. The stroke sprite is its child, so it
    // keeps its place on the text.
    m_pNormalPrice = new CTextObject(CVec2(0.0f, 60.0f), strokeFont, "");
    m_pNormalPrice->SetWrapWidth(false, textWidth);
    m_pNormalPrice->SetVisible(false);
    m_pNormalPrice->SetParent(GetFrontLayer());
    (new CSprite(ShopCardSprite(m_pSystemPointers, ShopCardStoreSheet, "price_stroke"), false, 0.0f, 0.0f))
        ->SetParent(m_pNormalPrice);

    m_pSubtitle = new CTextObject(CVec2(0.0f, 35.0f), font, "");
    m_pSubtitle->SetWrapWidth(false, textWidth);
    m_pSubtitle->SetParent(GetFrontLayer());

    // Sits 60 units to the side of the buy button, or of the front layer if the card has no
    // button. SetZedezoMoneyCost shows it.
    m_pZedezoMoneyIcon =
        new CSprite(ShopCardSprite(m_pSystemPointers, ShopCardSharedSheet, "zedezo_money_icon_shared"), false,
                    -60.0f, 0.0f);
    m_pZedezoMoneyIcon->SetScale(0.8f, 0.8f);
    m_pZedezoMoneyIcon->SetVisible(false);
    if (CSpriteButton* buy = GetCardButton())
        m_pZedezoMoneyIcon->SetParent(buy);
    else
        m_pZedezoMoneyIcon->SetParent(GetFrontLayer());
}

void CShopItemCard::LockIfSkinTowerLocked(const std::shared_ptr<CFont>& font)
{
    // Only skins can be locked, and submission test cards are exempt.
    if (m_Content.kind != SkinKind || m_Content.submissionTest || !m_pSystemPointers)
        return;
    const SStoreProductInfo* product = GetStoreProductInfo(m_Content.genericProductId);
    CPlayerProfileV1* profile = m_pSystemPointers->m_pPlayerProfile;
    CProjectileSkinDataList* skins = m_pSystemPointers->m_pTowerSkins;
    // A skin already registered to the profile is never locked, even if its tower still is.
    if (!product || !profile || !skins || profile->HasRegisteredPremiumProduct(m_Content.genericProductId))
        return;
    // Goes from the product's name to the skin's record, then from the required tower's name to
    // its bit. An unknown skin leaves the bit at 0, and the card stays open.
    const SProjectileSkinInfo* skin = skins->GetInfo(GetStoreProductName(*product), false);
    const uint64_t tower = skin ? BitOfName(TowerType::Names, skin->RequiresTower) : 0;
    if (tower == 0 || profile->IsTowerUnlocked(tower))
        return;
    // SetSale reads this later to keep the normal price hidden, as the lock text takes nearly the
    // same place (y 70 against 60).
    m_bLocked = true;
    (new CSprite(ShopCardSprite(m_pSystemPointers, ShopCardSharedSheet, "padlock_shared"), false, 0.0f, -38.0f))
        ->SetParent(GetFrontLayer());
    // UpdateSubscription also reads this flag, so the end of a subscription can't enable the buy
    // button of a locked card.
    cardButtonHidden = true;
    SetButtonsDisabled(true);
    UpdateButtonsVisibility();
    m_pNormalPrice->SetVisible(false);
    const std::string towerName =
        m_pSystemPointers->m_pTowerFactory ? m_pSystemPointers->m_pTowerFactory->GetTowerName(tower) : "";
    auto* locked = new CTextObject(CVec2(0.0f, 70.0f), font,
                                   StringHelper::Format(ShopCardText(m_pSystemPointers, LockedSkinText), towerName));
    locked->SetWrapWidth(false, (m_pContent ? m_pContent->GetScaledW() : 0.0f) - ShopCardTextMargin);
    locked->SetParent(GetFrontLayer());
}

// Toggle cards switch to toggle mode, cards without a kind show the purchased text, and other
// kinds get neither.
void CShopItemCard::SetPurchased(bool purchased, bool animate)
{
    if (purchased)
    {
        if (m_Content.toggleCard)
        {
            toggleMode = true;
            UpdateButtonsVisibility();
        }
        else if (m_Content.kind.empty())
            SetStatusText(true, ShopCardText(m_pSystemPointers, PurchasedText));
    }
    // Compares with the old m_bPurchased, so the flare plays only on the change to purchased and
    // repeated calls don't restart it. The field must be updated after this test.
    if (purchased && !m_bPurchased && animate && m_pUnlockFlare)
        if (CAnimationSystem* flare = m_pUnlockFlare->GetAnimation())
        {
            flare->SetTime(0.0f, true);
            flare->PlayOnce(true);
        }
    m_bPurchased = purchased;
}

void CShopItemCard::SetSale(bool onSale, const std::string& normalPrice)
{
    m_bOnSale = onSale;
    m_pSaleBanner->SetVisible(onSale);
    m_pNormalPrice->SetText(normalPrice);
    // A locked card on sale shows the banner but not the normal price.
    m_pNormalPrice->SetVisible(onSale && !m_bLocked);
}

// A negative cost means the card isn't priced in zedezo money: -1 gives a white label and no icon,
// while 0 still counts as a price and gives green with the icon. The label's text is left alone.
void CShopItemCard::SetZedezoMoneyCost(int32_t cost)
{
    m_ZedezoMoneyCost = cost;
    if (CTextObject* price = GetCardButtonLabel())
        price->SetColour(cost >= 0 ? ShopCardZedezoMoneyGreen : CTextObject::White, 0);
    m_pZedezoMoneyIcon->SetVisible(cost >= 0);
}

void CShopItemCard::SetSubtitle(const std::string& text)
{
    m_pSubtitle->SetText(text);
}

void CShopItemCard::SetDescriptionText(const std::string& text)
{
    m_Content.description = text;
    SetDescription(text, 0.0f, 0.0f);
}

void CShopItemCard::AddMultiplierBadge(CBasePositionableObject* badge)
{
    if (!badge)
        return;
    badge->SetXY(-50.0f, -35.0f);
    badge->SetParent(GetFrontLayer());
}

void CShopItemCard::Process(const GameTime& time)
{
    CCardUpgrades::Process(time);
    const CAnimationSystem* flare = m_pUnlockFlare->GetAnimation();
    // Visibility follows the animation, so SetPurchased only has to start it, and the flare
    // disappears once it pauses.
    m_pUnlockFlare->SetVisible(flare && flare->GetState() != ANIMATION_PAUSED);
    UpdateSubscription();
}

// Subscribed while the store's expiry lies ahead of the server time.
void CShopItemCard::UpdateSubscription()
{
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (!profile)
        return;
    const int64_t expiry = profile->GetSubscriptionExpiry(m_Content.buyProductId);
    // An expiry of 0 or less means no subscription. The comparison is strict: with an expiry of
    // 5000 the card is subscribed at 4999 and no longer at 5000.
    const bool subscribed = expiry > 0 && expiry > profile->GetClock().GetServerTimeMs();
    // Acts only on a change, so the status text and button state set elsewhere aren't overwritten
    // every frame.
    if (subscribed == m_bSubscribed)
        return;
    m_bSubscribed = subscribed;
    if (CTextObject* price = GetCardButtonLabel())
        price->SetVisible(!subscribed);
    if (CSpriteButton* buy = GetCardButton())
        buy->SetDisabled(subscribed || cardButtonHidden);
    SetStatusText(subscribed, subscribed ? ShopCardText(m_pSystemPointers, PurchasedText) : "");
}
