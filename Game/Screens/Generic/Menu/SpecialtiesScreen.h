#pragma once

#include "Events/Observer.h"
#include "Game/Profile/ProfileEvents.h"
#include "Game/Screens/Popups/CurrencyPopup.h"
#include "Graphics/Objects/DynamicScrollerDelegate.h"
#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <memory>
#include <string>

class CDeck;
class CPlayerCurrencyButton;
class CSpecialtyBuildingItem;
class CSpecialtyBuildingUpgradeItem;
class CSprite;
class CSpriteButton;
class CTextObject;

// The specialty buildings, bought tier by tier with zedezo money: the building deck (one card per
// building of "SpecialtyShop.json", the land first to buy) and, for the building tapped, the deck
// of its four tiers. At most one building is active, the one the towers get in games; the first
// bought becomes it, and "State" switches a building on (every other off) or off. Closing saves
// the profile and marks the tower definitions stale. Main thread only.
class CSpecialtiesScreen : public CCurrencyPopup,
                           public CDynamicScrollerDelegate,
                           public CObserver<CZedezoMoneyUpdated>
{
public:
    static constexpr const char* ScreenName = "SpecialtiesScreen";
    static constexpr const char* ShopFile = "Assets/JSON/ScreenDefinitions/MainMenu/SpecialtyShop.json";
    static constexpr const char* ZedezoMoneyName = "ZedezoMoney";
    static constexpr const char* HelpName = "Help";
    static constexpr uint32_t TitleText = 281;
    static constexpr uint32_t HelpTitleText = 90;
    static constexpr uint32_t HelpText = 91;
    static constexpr int32_t BuyCue = 15;
    static constexpr int32_t TierCount = 4;

    explicit CSpecialtiesScreen(CGameSystemPointers* pointers);
    ~CSpecialtiesScreen() override;

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Uninit() override;
    void Start() override;
    void BackButtonPressed() override;
    void ScreenResized() override;
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time) override;
    void Draw() override;
    void SetPopupState(int32_t state) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    void CentredItemChanged(CDynamicScroller* scroller, int32_t index) override;
    void ItemTapped(CDynamicScroller* scroller, int32_t index) override;
    void ItemTouched(CDynamicScroller* scroller, int32_t index) override;

    void HandleEvent(CZedezoMoneyUpdated* event) override;

    CSpecialtyBuildingItem* GetBuilding(int32_t index) const;
    CSpecialtyBuildingItem* GetCentredBuilding() const;
    int32_t GetBuildingCount() const;
    // The index of the building card of the profile key; -1 when there is none.
    int32_t FindBuilding(const std::string& name) const;
    CSpecialtyBuildingUpgradeItem* GetTierCard(int32_t index) const;
    CDeck* GetBuildingDeck() const { return m_pBuildingDeck; }
    CDeck* GetTierDeck() const { return m_pTierDeck; }
    CTextObject* GetNegativeText() const { return m_pNegativeText; }
    bool IsCloseRequested() const { return m_bCloseRequested; }
    bool IsTierDeckShown() const;

protected:
    // The scripted player names a building's buy button by its profile key
    // ("DartTrainingFacility.json"), and the centred cards' "BuyFront", "State" and "BuyBack".
    CBasePositionableObject* FindOwnTarget(const std::string& name) const override;

private:
    void CreateItems();
    void AddBuildingCard(const json_spirit::mObject& entry, const std::string& active, int32_t& activeIndex);
    void CreateTierDeck(float height);
    void PressBuy(bool front);
    void PurchaseNextTier();
    void ToggleActiveBuilding();
    void RefreshAllCards();
    void TellVillage() const;
    void RefreshZedezoMoney();
    void ShowHelp();
    void OpenTierDeck(CSpecialtyBuildingItem& building);
    void CloseTierDeck();
    void HideNegative();
    void CancelPressingTouch();
    bool IsLandBought() const;

    CDeck* m_pBuildingDeck = nullptr; // the main layer's
    CDeck* m_pTierDeck = nullptr;     // the root's
    CBasePositionableObject* m_pRoot = nullptr;
    CTextObject* m_pNegativeText = nullptr; // the foreground layer's
    CSprite* m_pWarningIcon = nullptr;      // the foreground layer's
    std::shared_ptr<CFont> m_pSmallFont;
    std::shared_ptr<CFont> m_pStrokeFont;
    std::shared_ptr<CFont> m_pLargeFont;
    float m_DeckHeight = 0.0f;
    bool m_bCloseRequested = false;
    bool m_bIgnoreNextTap = false;
};
