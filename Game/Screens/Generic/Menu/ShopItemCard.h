#pragma once

#include "Game/Objects/UI/CardUpgrades.h"

#include <cstdint>
#include <memory>
#include <string>

class CCompoundSprite;
class CSprite;
class CTextObject;

// One product of the premium shop: a two-sided card whose front shows the title, the icon and
// the price button (or the toggle light of an upgrade that can be switched), and whose back shows
// the description. On top it shows the shop's states: on sale (banner, struck normal price),
// priced in zedezo money (icon, green price), bought (label, light or the buy button kept, with
// an unlock flare), subscribed while the store's expiry lies ahead of the server time, and locked
// (a tower skin whose tower is still locked: a padlock and no buy button). The card only holds
// the ids the shop buys; it buys nothing itself.
class CShopItemCard : public CCardUpgrades
{
public:
    static constexpr const char* SkinKind = "Skin";
    static constexpr const char* RankKind = "PlayerRank";
    static constexpr uint32_t PurchasedText = 233;
    static constexpr uint32_t LockedSkinText = 1402;
    static constexpr int32_t NoZedezoMoneyCost = -1;

    struct SContent
    {
        CBasePositionableObject* icon = nullptr;
        std::string kind;
        uint32_t titleTextId = 0;
        SSpriteInfo* popupIcon = nullptr; // kept, not shown
        std::string description;
        std::string buyProductId;
        std::string genericProductId;
        std::string priceText;
        bool toggleCard = false;
        bool submissionTest = false;
    };

    CShopItemCard(SContent content, const std::shared_ptr<CFont>& font, CBasePositionableObject* background,
                  CGameSystemPointers* systems, IButtonDelegate* delegate);

    void Process(const GameTime& time) override;

    // Bought: a toggle card shows its light, a card of no kind the purchased label; others keep
    // their buy button. The flare plays when the card becomes bought with animate.
    void SetPurchased(bool purchased, bool animate);
    void SetSale(bool onSale, const std::string& normalPrice);
    // A cost of 0 or more is paid in zedezo money: green price and the currency's icon.
    void SetZedezoMoneyCost(int32_t cost);
    void SetSubtitle(const std::string& text);
    void AddMultiplierBadge(CBasePositionableObject* badge);
    // The light shows the upgrade on or off (a purchased toggle card only).
    void SetToggleLight(bool on) { SetToggleOn(on); }

    const std::string& GetKind() const { return m_Content.kind; }
    const std::string& GetDescription() const { return m_Content.description; }
    void SetDescriptionText(const std::string& text);
    const std::string& GetBuyProductId() const { return m_Content.buyProductId; }
    const std::string& GetGenericProductId() const { return m_Content.genericProductId; }
    uint32_t GetTitleTextId() const { return m_Content.titleTextId; }
    bool IsToggleCard() const { return m_Content.toggleCard; }
    int32_t GetZedezoMoneyCost() const { return m_ZedezoMoneyCost; }
    bool IsPurchased() const { return m_bPurchased; }
    bool IsOnSale() const { return m_bOnSale; }
    bool IsSubscribed() const { return m_bSubscribed; }
    bool IsLocked() const { return m_bLocked; }
    CCompoundSprite* GetSaleBanner() const { return m_pSaleBanner; }
    CCompoundSprite* GetUnlockFlare() const { return m_pUnlockFlare; }
    CTextObject* GetNormalPriceText() const { return m_pNormalPrice; }
    CTextObject* GetSubtitleText() const { return m_pSubtitle; }
    CSprite* GetZedezoMoneyIcon() const { return m_pZedezoMoneyIcon; }

    // The description without the rank text, for the rank-up card's later updates.
    std::string baseDescription;

private:
    void BuildDecorations(const std::shared_ptr<CFont>& font);
    void LockIfSkinTowerLocked(const std::shared_ptr<CFont>& font);
    void UpdateSubscription();

    SContent m_Content;
    int32_t m_ZedezoMoneyCost = NoZedezoMoneyCost;
    bool m_bPurchased = false;
    bool m_bOnSale = false;
    bool m_bSubscribed = false;
    bool m_bLocked = false;
    CCompoundSprite* m_pUnlockFlare = nullptr;
    CCompoundSprite* m_pSaleBanner = nullptr;
    CTextObject* m_pNormalPrice = nullptr;
    CTextObject* m_pSubtitle = nullptr;
    CSprite* m_pZedezoMoneyIcon = nullptr;
};
