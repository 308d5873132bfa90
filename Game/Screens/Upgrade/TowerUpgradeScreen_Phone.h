#pragma once

#include "Events/Observer.h"
#include "Game/Events/PopupEvents.h"
#include "Game/Events/RoundEvents.h"
#include "Game/Events/TowerEvents.h"
#include "Game/Screens/Hud/TowerUpgradeData.h"
#include "Game/Screens/Upgrade/TowerUpgradePaths.h"
#include "Game/Screens/Upgrade/TowerUpgradeScreen.h"
#include "Graphics/Objects/ButtonDelegate.h"
#include "Game/Screens/TransitionScreen.h"
#include "Graphics/Objects/DynamicScrollerDelegate.h"
#include "IAP/StoreInterface.h"
#include "Math/RGBA.h"
#include "Math/Transitions/Transitions.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAircraft;
class CDynamicScroller;
class CFillBar;
class CFont;
class CGameScreen;
class CSprite;
class CSpriteButton;
class CTextObject;
class CTowerUpgradeInfoBox;
struct SLocText;
struct SSpriteInfo;

// "TowerUpgradeScreen" (made as "TowerUpgradeMenu"): the side panel a tap on one of the player's
// towers opens. Shows the tower's name and portrait, its two upgrade paths with the price or why
// the next upgrade cannot be bought, the sell button, the pop counter, the tower's abilities and
// one mode panel (target mode, flight, set target or bank collection). Everything bought, sold or
// changed acts at once and is told to the co-op partner. Holds the input beneath it while it runs.
// Main thread only.
class CTowerUpgradeScreen_Phone : public CTowerUpgradeScreen,
                                  public ITowerUpgradeMenu,
                                  public CObserver<CTowerRemovedEvent>,
                                  public CObserver<CRoundEndedEvent>,
                                  public CObserver<CLostGameEvent>,
                                  public IButtonDelegate,
                                  public CDynamicScrollerDelegate,
                                  public CStoreInterfaceDelegate,
                                  public ITransitionLoader
{
public:
    static constexpr const char* ScreenName = "TowerUpgradeScreen";
    static constexpr const char* Sheet = "in_game_hud";
    static constexpr const char* IconSheet = "upgrade_icons";
    static constexpr const char* PlaceholderIcon = "dart_zedezo_longer_range_icon";
    static constexpr const char* MainFontName = "oetztype_22_black_stroke";
    static constexpr const char* GreyFontName = "oetztype_22_grey_stroke";
    static constexpr const char* AbilityFontName = "oetztype_24_black_stroke";
    static constexpr const char* TowerFontName = "oetztype_20";
    static constexpr float SlideSeconds = 0.1f;
    // A slid-in panel lies this far beyond its shown place.
    static constexpr float SlideDistance = 240.0f;
    static constexpr float MessageSeconds = 2.0f;
    static constexpr int32_t CellsPerPath = 4;
    static constexpr float AbilityPitch = 49.0f;
    static constexpr const char* UnlockUpgradesName = "UnlockUpgrades";
    static constexpr const char* LevelUpProduct = "zlt5towerlevelup";
    static constexpr float PurchaseWait = 25.0f;

    explicit CTowerUpgradeScreen_Phone(CGameSystemPointers* pointers);
    ~CTowerUpgradeScreen_Phone() override;

    // Takes an STowerUpgradeData; without a tower the menu closes at once.
    void Init(const IScreenData* data) override;
    void Uninit() override;
    void Start() override;
    void AppEnteredBackground() override;
    void BackButtonPressed() override;
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time) override;
    void Draw() override;

    bool IsOnRightSide() const override { return m_bOnRight; }

    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    void HandleEvent(CTowerRemovedEvent* event) override;
    void HandleEvent(CRoundEndedEvent* event) override;
    void HandleEvent(CLostGameEvent* event) override;
    void ItemTapped(CDynamicScroller* scroller, int32_t index) override;

    // The level-up purchase: the game waits, paused, behind the loading screen until the store
    // answers; the tower chosen for it is forgotten whenever no purchase goes on.
    void TransactionStarted() override;
    void ProductPurchaseCancelled(const std::string& reason) override { OnPurchaseEnded(); }
    void ProductPurchaseError(const SStoreError& error) override { OnPurchaseEnded(); }
    void ProductPurchased(std::string productId) override;
    void RestoreFailed(const std::string& message) override { OnPurchaseEnded(); }
    void RestoreCompleted() override { OnPurchaseEnded(); }
    bool IsLoadFinished() override { return m_bPurchaseFinished; }
    void StartLoading() override {}
    // A wait that ran out with the purchase still going: the game goes on; a late answer is
    // still granted.
    void OnTransitionDone() override;
    // Offered while the store takes payments, outside co-op, for an upgradable tower that is no
    // agent, fires nothing by hand and has not every level-up yet.
    void UpdateUnlockUpgradesButton();
    CSpriteButton* GetUnlockUpgradesButton() const { return m_pUnlockButton.get(); }
    CTextObject* GetUnlockUpgradesLabel() const { return m_pUnlockLabel.get(); }
    bool IsPurchaseFinished() const { return m_bPurchaseFinished; }

    // Slides the panel out; the slide then closes the menu.
    void CloseMenu();
    void RefreshAll();
    void UpdateSellText();
    void UpdatePopsText();
    void RefreshAbilityRow();
    void RefreshUpgradePaths();
    void UpdatePortrait();
    // Buys the path's next upgrade; path A at level 3 asks first when the definition says so.
    void PressUpgrade(uint32_t path, bool confirmed);
    void Sell();
    void ToggleInfo();

    // The mode panel under the portrait.
    void RefreshModePanel();
    void CycleTargetMode(int32_t step);
    void CycleFlightMode(int32_t step);
    void OpenManualTargetScreen();
    void CollectBankBalance();
    bool IsBankTower() const;
    void UpdateBankBalanceText();

    // What the tests read.
    float GetPanelX() const { return m_PanelLayer.GetX(); }
    // Every sprite and button of the panel, and every free text, for the frame benchmark.
    CBasePositionableObject& GetPanelLayer() { return m_PanelLayer; }
    CBasePositionableObject& GetTextLayer() { return m_TextLayer; }
    float GetSlideValue() const;
    bool IsSlideResting() const;
    eUpgradeAvailability GetShownStatus(uint32_t path) const { return m_Paths[path].Shown; }
    CSpriteButton* GetButton(const std::string& name) const;
    CSprite* GetHourglass() const { return m_pHourglass.get(); }
    CSprite* GetPortrait() const { return m_pPortrait.get(); }
    CSprite* GetBackground() const { return m_pBackground.get(); }
    CTextObject* GetSellText() const { return m_pSellText.get(); }
    CTextObject* GetPopsText() const { return m_pPopsText.get(); }
    CTextObject* GetNameText(uint32_t path) const { return m_Paths[path].NameText.get(); }
    CTextObject* GetPriceText(uint32_t path) const { return m_Paths[path].PriceText.get(); }
    CFillBar* GetXPBar(uint32_t path) const { return m_Paths[path].XPBar.get(); }
    CTowerUpgradeInfoBox* GetPathBox(uint32_t path) const { return m_Paths[path].Box.get(); }
    CTowerUpgradeInfoBox* GetMessageBox() const { return m_pMessageBox.get(); }
    CSprite* GetModeIcon() const { return m_pModeIcon.get(); }
    CSpriteButton* GetModeBox() const { return m_pModeBox.get(); }
    CTextObject* GetBankText() const { return m_pBankText.get(); }
    CDynamicScroller* GetAbilityRow() const { return m_pAbilityRow.get(); }
    bool IsInfoShown() const { return m_bInfoShown; }

private:
    // One upgrade path's widgets and drawn state.
    struct SPath
    {
        std::unique_ptr<CSpriteButton> Button;
        std::unique_ptr<CTextObject> NameText;
        std::unique_ptr<CTextObject> PriceText;
        std::unique_ptr<CSprite> Icon;
        std::unique_ptr<CSprite> Background;
        std::array<std::unique_ptr<CSprite>, CellsPerPath> Cells;
        std::unique_ptr<CFillBar> XPBar;
        std::unique_ptr<CTowerUpgradeInfoBox> Box;
        eUpgradeAvailability Shown = eUpgradeUnknown;
        eUpgradeAvailability Computed = eUpgradeUnknown;
        const SLocText* NameEntry = nullptr;
    };

    // Init's steps.
    void CreateBoxes(float c);
    void CreateHeader(float c);
    void CreateSellButton();
    void CreateUnlockUpgradesButton();
    void BuyLevelUp(bool record);
    void OnPurchaseEnded();
    void CreatePath(uint32_t path, float y);
    void CreatePathTexts(uint32_t path);
    void CreateAbilityRow();
    void SetTowerName();

    std::unique_ptr<CSprite> MakeSprite(const std::string& frame, CBasePositionableObject* parent, CVec2 at,
                                        SPRITE_ALIGNMENT horizontal, SPRITE_ALIGNMENT vertical);
    std::unique_ptr<CSpriteButton> MakeButton(const std::string& name, const std::string& frame,
                                              CBasePositionableObject* parent, CVec2 at,
                                              SPRITE_ALIGNMENT horizontal, SPRITE_ALIGNMENT vertical);
    std::unique_ptr<CTextObject> MakeText(const std::shared_ptr<CFont>& font, CBasePositionableObject* parent,
                                          CVec2 at, SPRITE_ALIGNMENT horizontal, SPRITE_ALIGNMENT vertical,
                                          const std::string& text, const CRGBA& colour);
    SSpriteInfo* Frame(const std::string& sheet, const std::string& name) const;
    std::string LocText(uint32_t id) const;

    // The slide and the input.
    void RestartSlide(float from, float to);
    void ProcessSlide();
    void ProcessHidingUnderChild();
    bool IsInsidePanel(const CVec2& point) const;
    // True when a collectable lay within reach of the touch's start.
    void SelectOrClose(const CVec2& end);
    void SelectTower(CBaseTower* tower);
    void ProcessWidgetInput(const GameTime& time);

    // The paths' drawing.
    void ShowUpgradePath(eUpgradeAvailability status, uint32_t path);
    void ShowPathLook(eUpgradeAvailability status, uint32_t path);
    void SetLockText(uint32_t path, const std::string& text, CVec2 at);
    void SetUpgradeName(uint32_t path, const std::string& id);
    void MatchPathBoxWidths();
    void HidePath(uint32_t path);
    void BuyPath(uint32_t path);

    // The mode panels.
    void DeleteModeWidgets();
    void BuildTargetModePanel();
    void BuildSetTargetPanel();
    void BuildFlightPanel();
    void BuildCollectPanel();
    void BuildPopsCounter();
    void HidePopsCounter();
    void MakeModeBox(const std::string& name, const std::string& frame, float y, bool pressLook);
    void MakeModeIcon(const std::string& frame);
    void MakeArrows(const char* previous, const char* next, CVec2 previousHit, CVec2 nextHit);
    void ShowMessage(const std::string& text);
    std::vector<uint32_t> SelectableTargetModes() const;
    std::string TargetModeMessage(uint32_t mode) const;
    CAircraft* FirstAircraft() const;

    void PlaceText(CTextObject& text, CVec2 at, SPRITE_ALIGNMENT horizontal, SPRITE_ALIGNMENT vertical);

    CTowerUpgradePaths m_Rules;
    CGameScreen* m_pGameScreen = nullptr;
    CBasePositionableObject m_PanelLayer;
    CBasePositionableObject m_TextLayer;
    bool m_bOnRight = false;
    bool m_bTouchUsed = false;
    bool m_bInfoShown = false;
    TRANS_ID m_SlideTransition = InvalidTransition;
    float m_ScreenW = 0.0f;
    float m_ScreenH = 0.0f;

    std::shared_ptr<CFont> m_pMainFont22;
    std::shared_ptr<CFont> m_pGreyFont;
    std::string m_ThousandsSeparator;
    SSpriteInfo* m_pGreenBox = nullptr;
    SSpriteInfo* m_pRedBox = nullptr;

    std::unique_ptr<CSprite> m_pBackground;
    std::unique_ptr<CSprite> m_pNameBox;
    std::unique_ptr<CSprite> m_pPortraitBox;
    std::unique_ptr<CSprite> m_pPortrait;
    std::unique_ptr<CTextObject> m_pTowerName;
    std::unique_ptr<CSpriteButton> m_pCloseButton;
    std::unique_ptr<CSpriteButton> m_pInfoButton;
    std::unique_ptr<CSpriteButton> m_pSellButton;
    std::unique_ptr<CSpriteButton> m_pUnlockButton;
    std::unique_ptr<CTextObject> m_pUnlockLabel;
    bool m_bPurchaseFinished = true;
    bool m_bStoreDelegate = false;
    std::unique_ptr<CTextObject> m_pSellText;
    std::unique_ptr<CSprite> m_pHourglass;
    std::array<SPath, 2> m_Paths;
    std::unique_ptr<CTowerUpgradeInfoBox> m_pMessageBox;
    std::unique_ptr<CDynamicScroller> m_pAbilityRow;

    std::unique_ptr<CTextObject> m_pPopsText;
    std::unique_ptr<CSprite> m_pPopsIcon;
    uint32_t m_CachedPopCount = 0;

    std::unique_ptr<CSpriteButton> m_pModeBox;
    std::unique_ptr<CSpriteButton> m_pPreviousArrow;
    std::unique_ptr<CSpriteButton> m_pNextArrow;
    std::unique_ptr<CSprite> m_pModeIcon;
    std::unique_ptr<CTextObject> m_pBankText;
    uint64_t m_ShownBankBalance = ~uint64_t(0);
    std::array<SSpriteInfo*, 3> m_PathShapes{};
};
