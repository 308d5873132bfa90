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
class CLoc;
class CPlayerCurrencyButton;
class CSpriteButton;
class CZedezoLabItem;
struct SLabInfo;

// The zedezo lab: one card per lab item of "LabShop.json" in a pageable deck, each item's level
// bought one at a time with tokens (the experience of an item is the tokens spent on it), and an
// item at its cap switched on or off. A purchase or a switch marks the tower definitions stale,
// so the next game is built with them. The tokens button opens the tokens shop, as does a press
// of a card the player cannot pay for; the help shows by itself at the first visit. Main thread
// only.
class CZedezoLabScreen : public CCurrencyPopup, public CDynamicScrollerDelegate, public CObserver<CTokensUpdated>
{
public:
    static constexpr const char* ScreenName = "ZedezoLabScreen";
    static constexpr const char* ShopFile = "Assets/JSON/ScreenDefinitions/MainMenu/LabShop.json";
    static constexpr const char* Sheet = "zedezo_lab";
    static constexpr const char* TokensName = "Tokens";
    static constexpr const char* HelpName = "Help";
    static constexpr uint32_t TitleText = 67;
    static constexpr uint32_t HelpTitleText = 83;
    static constexpr uint32_t HelpText = 84;
    static constexpr uint32_t MouseHelpText = 3110;
    static constexpr int32_t BuyCue = 15;

    enum eCloseOperation : int32_t
    {
        CloseNone = 0,
        CloseCancelled = 1,
        ClosePurchase = 2,
    };

    // Level, cap and price of an item, from its experience and thresholds.
    struct SLabItemState
    {
        uint32_t level = 0;
        bool atCap = false;
        uint32_t price = 0;
    };
    static SLabItemState ComputeItemState(const SLabInfo& info, float experience, int32_t maxLevel);
    // The back text's localisation id and arguments for a level ("%s_none", the plain id, "%s_full").
    static std::string BuildLevelDescription(const CLoc* loc, const SLabInfo& info, uint32_t level);

    explicit CZedezoLabScreen(CGameSystemPointers* pointers);
    ~CZedezoLabScreen() override;

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Uninit() override;
    void BackButtonPressed() override;
    void ScreenResized() override;
    void ChildScreenClosed(const std::string& name, bool hidden) override;
    void Process(const GameTime& time) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    void CentredItemChanged(CDynamicScroller* scroller, int32_t index) override;
    void ItemTapped(CDynamicScroller* scroller, int32_t index) override;
    void ItemTouched(CDynamicScroller* scroller, int32_t index) override;

    void HandleEvent(CTokensUpdated* event) override;

    CZedezoLabItem* GetItem(int32_t index) const;
    CZedezoLabItem* GetCentredItem() const;
    int32_t GetItemCount() const;
    // The state of the card's item from the profile.
    SLabItemState GetItemState(const CZedezoLabItem& item) const;
    CDeck* GetDeck() const { return m_pDeck; }
    int32_t GetCloseOperation() const { return m_CloseOperation; }
    bool IsShopOpen() const { return m_bShopOpen; }
    bool IsIgnoringNextTap() const { return m_bIgnoreNextTap; }

protected:
    // The scripted player names a card's buy button by the item's "Type" ("StartingCash"), and the
    // centred card's "CardButton" and "Toggle".
    CBasePositionableObject* FindOwnTarget(const std::string& name) const override;

private:
    void CreateItems();
    void AddItemCard(const json_spirit::mObject& entry, int32_t index);
    void RefreshCardText(CZedezoLabItem& item);
    void PurchaseCurrentItem();
    void ToggleCentredItem();
    void OpenTokensShopOverButtons();
    void ShowHelp();
    void RefreshTokens();
    void MarkDefinitionsStale() const;
    void PressBuy();

    CDeck* m_pDeck = nullptr; // the main layer's
    std::shared_ptr<CFont> m_pCardFont;
    std::shared_ptr<CFont> m_pCardStrokeFont;
    int32_t m_CloseOperation = CloseNone;
    bool m_bShopOpen = false;
    bool m_bIgnoreNextTap = false;
};
