#pragma once

#include "BaseApplication/ScreenData.h"
#include "Events/Observer.h"
#include "Game/Events/TowerEvents.h"
#include "Game/Profile/ProfileEvents.h"
#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Graphics/Objects/DynamicScrollerDelegate.h"
#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <memory>
#include <string>

class CAgentItem;
class CCompoundSprite;
class CDeck;
class CFont;
class CPlayerCurrencyButton;
class CSpriteButton;

// What the in-game agents bar asks of the agent shop: whether it covers the screens beneath.
struct SSpecialAgentScreenData : public IScreenData
{
    bool coverBeneath = false;
};

// The agent shop: one card per agent of "AgentShop.json" in a pageable deck that opens on the
// starter agent's card, the centred agent bought with zedezo money (paid first, then added to the
// player's agents, the Pro type for a Pro card), the zedezo-money button in the corner that opens
// its shop, and the help, shown by itself at the first visit. A Pro card shows when the agent's
// experience has reached its threshold or while the Pro-agent special runs. Over a game it keeps
// the game's own agent tip back and posts one tip when it closes after a purchase. Opened as
// "SpecialAgentScreen" from the village and as "SpecialAgentPopup" from the agents bar. Main
// thread only.
class CSpecialAgentScreen : public CPopupScreenBase,
                            public CDynamicScrollerDelegate,
                            public CObserver<CZedezoMoneyUpdated>,
                            public CObserver<CTowerPurchaseAgentEvent>
{
public:
    static constexpr const char* ScreenName = "SpecialAgentScreen";
    static constexpr const char* PopupName = "SpecialAgentPopup";
    static constexpr const char* ShopFile = "Assets/JSON/ScreenDefinitions/MainMenu/AgentShop.json";
    static constexpr const char* DefaultStarterAgent = "PuffetberryBush";
    static constexpr const char* AvatarSheet = "special_agent_hut_avatars_icons";
    static constexpr const char* ZedezoMoneyName = "ZedezoMoney";
    static constexpr const char* InfoName = "Info";
    static constexpr const char* CardFont = "oetztype_24";
    static constexpr const char* CardStrokeFont = "oetztype_24_black_stroke";
    static constexpr uint32_t TitleText = 62;
    static constexpr uint32_t HelpTitleText = 85;
    static constexpr uint32_t HelpText = 86;
    static constexpr int32_t ProAgentSpecial = 112;
    static constexpr float ProAgentModifier = 0.5f;
    // A Pro card's description sits this much lower.
    static constexpr float ProDescriptionOffset = 20.0f;
    // The glow fades over the first points of the deck's movement.
    static constexpr float GlowFadeDistance = 60.0f;
    static constexpr int32_t BuyCue = 15;
    static constexpr uint32_t AgentTip = 128;

    enum eCloseOperation : int32_t
    {
        CloseNone = 0,
        CloseCancelled = 1,
        ClosePurchase = 2,
    };

    explicit CSpecialAgentScreen(CGameSystemPointers* pointers);
    ~CSpecialAgentScreen() override;

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Uninit() override;
    void BackButtonPressed() override;
    void ScreenResized() override;
    void ChildScreenClosed(const std::string& name, bool hidden) override;
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time) override;
    void Draw() override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    // The scripted player names a card's buy button by its tower type ("MeerkatSpy"), the
    // centred card's "CardButton" and the corner buttons by their names.
    bool FindTouchTarget(const std::string& name, CVec2& point) const override;

    void CentredItemChanged(CDynamicScroller* scroller, int32_t index) override;
    void ItemTapped(CDynamicScroller* scroller, int32_t index) override;
    void ItemTouched(CDynamicScroller* scroller, int32_t index) override;

    void HandleEvent(CZedezoMoneyUpdated* event) override;
    void HandleEvent(CTowerPurchaseAgentEvent* event) override;

    bool CanAffordAgent() const;
    CAgentItem* GetCentredAgent() const;
    CAgentItem* GetAgent(int32_t index) const;
    int32_t GetAgentCount() const;
    CDeck* GetDeck() const { return m_pDeck; }
    CPlayerCurrencyButton* GetZedezoMoneyButton() const { return m_pZedezoMoneyButton.get(); }
    CSpriteButton* GetInfoButton() const { return m_pInfoButton; }
    CCompoundSprite* GetGlow() const { return m_pGlow.get(); }
    int32_t GetCloseOperation() const { return m_CloseOperation; }
    bool HasBought() const { return m_bBought; }

    // The deck's opening position for the starter agent; kept for the whole process once found.
    static float GetStarterPosition() { return StarterPosition(); }
    static void ResetStarterPosition() { StarterPosition() = 0.0f; }

private:
    static float& StarterPosition();
    static std::string ReadStarterAgent();
    void CreateAgents();
    void AddAgentCard(const json_spirit::mObject& element, int32_t index, const std::string& starter);
    void PurchaseAgent();
    void ShowHelp();
    void RefreshZedezoMoney(bool post);
    void FlipCentredCard();
    void OpenZedezoMoneyShopOverButtons();
    bool IsProShown(uint64_t towerType) const;

    CDeck* m_pDeck = nullptr; // the main layer's
    std::shared_ptr<CFont> m_pCardFont;
    std::shared_ptr<CFont> m_pCardStrokeFont;
    std::unique_ptr<CPlayerCurrencyButton> m_pZedezoMoneyButton;
    CSpriteButton* m_pInfoButton = nullptr; // the main layer's
    // Drawn only while a card holds it; the screen owns it.
    std::unique_ptr<CCompoundSprite> m_pGlow;
    int32_t m_CloseOperation = CloseNone;
    bool m_bTouched = false;
    bool m_bBought = false;
};
