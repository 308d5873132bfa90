#pragma once

#include "Events/Observer.h"
#include "Game/Events/CoopMessages.h"
#include "Game/Events/PopupEvents.h"
#include "Game/Events/RoundEvents.h"
#include "Game/Screens/GameScreenPacket.h"
#include "Game/Screens/Hud/GameHudLayout.h"
#include "Game/Screens/PuffetsBaseScreen.h"
#include "Game/Screens/ScreenFactory.h"
#include "Graphics/Objects/ButtonDelegate.h"
#include "Math/Vec2.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CBaseButton;
class CBaseTower;
class CBouncyArrow;
class CColouredButton;
class CCompoundSprite;
class CCoopAllyInfoSlider;
class CGameScreen;
class CSideDisplay;
class CSpinner;
class CSprite;
class CSpriteButton;
class CBossAbilitiesContainer;
class CBossHealthBar;
class CTextObject;
struct SButtonCB;
struct SSpriteInfo;

// The in-game HUD as the other in-game screens address it ("GameHudScreen"). Every in-game panel
// and popup is its child.
class CGameHudScreen_Base : public CPuffetsBaseScreen
{
public:
    static constexpr const char* ScreenName = "GameHudScreen";

    CGameHudScreen_Base(const std::string& name, CGameSystemPointers* pointers);

    // The centre of the Towers button; (0, 0) without one.
    virtual CVec2 GetTowerButtonPosition() const { return {}; }
    // The centre of the Abilities button, where a won agent flies to.
    virtual CVec2 GetAbilitiesButtonPosition() const = 0;
    // Back to readouts on the left and every button shown (the upgrade menu closed).
    virtual void RestoreLayout() = 0;
    // The cash-and-lives shop's hit area takes the frame's touches; true when it was pressed.
    virtual bool ProcessBuyButtonInput() = 0;
    // Rewrites the round, cash and lives texts whose values changed.
    virtual void UpdateReadouts() = 0;
    // False (logged) when the pause screen cannot be made: the game then goes on.
    virtual bool OpenPausePopup() = 0;
    // Disables the start button and shows its spinner while the partner is waited for.
    virtual void SetStartRoundWaiting(bool waiting) = 0;
    // A boss game: the boss panels slide in (the boss has come).
    virtual void ShowBossHud() {}
    // The start button waits for the partner and takes no press.
    bool IsStartRoundWaiting() const { return m_bStartRoundWaiting; }

protected:
    bool m_bStartRoundWaiting = false;
};

// The HUD of every device: the round, cash and lives readouts, the buttons that drive a game
// (panels, start and fast forward, pause, the cash-and-lives shop), taps on the map that select
// a tower or pick up collectables, the firm press that fires a tower's ability, and the arrows
// at the entries of a new game. The upgrade menu covering one side mirrors the readouts or hides
// the buttons. Main thread only.
class CGameHudScreen_Phone : public CGameHudScreen_Base,
                             public IButtonDelegate,
                             public CObserver<CRoundEndedEvent>,
                             public CObserver<CRoundStartedEvent>,
                             public CObserver<CFastForwardUpdated>,
                             public CObserver<CDisconnectGameEvent>,
                             public CObserver<CGameNetworkEvent<eNET_HostStartingARound>>,
                             public CObserver<CGameNetworkEvent<eNET_OpponentRoundComplete>>
{
public:
    static constexpr const char* Sheet = "in_game_hud";
    static constexpr const char* ReadoutFont = "oetztype_30_black_stroke";
    static constexpr const char* SmallFont = "oetztype_24";
    static constexpr const char* TowerSelectionScreenName = "TowerSelectionScreen";
    static constexpr const char* AbilitiesScreenName = "AbilitiesSelectionScreen";
    static constexpr const char* PuffetSpawningScreenName = "PuffetSpawningScreen";
    static constexpr const char* UpgradeMenuFactoryName = "TowerUpgradeMenu";
    static constexpr const char* UpgradeMenuScreenName = "TowerUpgradeScreen";
    static constexpr const char* ShopScreenName = "ShopPopUp";
    static constexpr const char* PauseScreenName = "PauseScreen";
    static constexpr uint32_t AutoRoundTip = 0x80000;
    // Arrows of a Sandbox game go after this long; others at the first round.
    static constexpr float SandboxArrowSeconds = 15.0f;
    static constexpr float ChildPriority = -1.0f;
    // How far the partner's panel slides open.
    static constexpr float AllySlideDistance = 120.0f;

    explicit CGameHudScreen_Phone(CGameSystemPointers* pointers);
    ~CGameHudScreen_Phone() override;

    // Takes an SGameHudData; without one, or without its game screen, the HUD stays empty.
    void Init(const IScreenData* data) override;
    void Uninit() override;
    void Start() override;
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time) override;
    void Draw() override;

    CVec2 GetTowerButtonPosition() const override;
    CVec2 GetAbilitiesButtonPosition() const override;
    void RestoreLayout() override;
    bool ProcessBuyButtonInput() override;
    void UpdateReadouts() override;
    bool OpenPausePopup() override;
    void SetStartRoundWaiting(bool waiting) override;
    void ShowBossHud() override;
    // The upgrade menu covers the left: readouts go to the right and the buttons away.
    void MoveReadoutsRight();

    void HandleEvent(CRoundEndedEvent* event) override;
    void HandleEvent(CRoundStartedEvent* event) override;
    void HandleEvent(CFastForwardUpdated* event) override;
    void HandleEvent(CDisconnectGameEvent* event) override;
    // The host's round start ends the wait; the partner's completed round may end it too.
    void HandleEvent(CGameNetworkEvent<eNET_HostStartingARound>* event) override;
    void HandleEvent(CGameNetworkEvent<eNET_OpponentRoundComplete>* event) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    // What the tests and the frame benchmark read.
    const SHudLayout& GetLayout() const { return m_Layout; }
    CSpriteButton* GetButton(const std::string& name) const;
    CColouredButton* GetBuyButton() const { return m_pBuyCashLives.get(); }
    CTextObject* GetRoundText() const { return m_pRoundText.get(); }
    CTextObject* GetCashText() const { return m_pCashText.get(); }
    CTextObject* GetLivesText() const { return m_pLivesText.get(); }
    CBasePositionableObject* GetCashGroup() const { return m_pCashGroup.get(); }
    CBasePositionableObject* GetLivesGroup() const { return m_pLivesGroup.get(); }
    CSprite* GetSideBackground() const { return m_pSideBackground.get(); }
    CSideDisplay* GetSideDisplay() const { return m_pSideDisplay.get(); }
    CSpinner* GetSpinner() const { return m_pSpinner; }
    const std::vector<std::unique_ptr<CBouncyArrow>>& GetEntryArrows() const { return m_EntryArrows; }
    bool AreReadoutsRight() const { return m_bReadoutsRight; }
    bool AreButtonsHidden() const { return m_bButtonsHidden; }
    // The partner's panel of a co-op game; null in other games.
    CCoopAllyInfoSlider* GetAllySlider() const { return m_pAllySlider.get(); }
    // The boss's health bar of a boss game with boss panels; null in other games.
    CBossHealthBar* GetBossHealthBar() const { return m_pBossHealthBar.get(); }
    // The boss abilities of a boss game whose event enables them; null in other games.
    CBossAbilitiesContainer* GetBossAbilities() const { return m_pBossAbilities.get(); }
    // Texts rewritten since the HUD was made: one a changed readout.
    uint32_t GetTextRebuildCount() const { return m_TextRebuilds; }

private:
    // Init's steps.
    SSpriteInfo* Frame(const char* name) const;
    void CreateBossHud();
    // The boss abilities wait hidden below the round buttons, at the right edge.
    void CreateBossAbilities();
    // Each frame: the bar follows the boss's health, the abilities their cooldowns.
    void ProcessBossHud(const GameTime& time);
    void DrawBossHud();
    SHudFrameSizes ReadFrameSizes() const;
    void CreateSideColumn();
    void CreateSandboxButton();
    void CreateReadouts();
    void CreateReadoutGroup(std::unique_ptr<CBasePositionableObject>& group, const CVec2& position,
                            const char* iconFrame, CSprite*& icon);
    void CreateDriveButtons();
    void CreateEntryArrows();
    // A button of the HUD, registered for every event kind; null when the frame is missing.
    std::unique_ptr<CSpriteButton> MakeButton(const std::string& name, const char* frame);
    static void PlaceByCorner(CSpriteButton& button, const CVec2& corner, SPRITE_ALIGNMENT horizontal,
                              SPRITE_ALIGNMENT vertical);
    void DeleteDisplayObjects();

    void RebuildRoundText(uint32_t round);
    void RebuildCashText(double cash);
    void RebuildLivesText(int32_t lives);
    static CVec2 AbsolutePoint(const CBasePositionableObject& object);
    void PlaceTextBeside(CTextObject& text, const CSprite& icon);
    void PlaceReadouts(size_t side);
    void SetText(CTextObject& text, const std::string& value);

    // ProcessInput's steps.
    void ProcessButtons();
    void CreateAllySlider(float playAreaLeft);
    // True when the touch landed on a collectable (the input is then consumed).
    bool ProcessCollectables();
    // True when a tower was selected.
    bool SelectTowerUnderTouch();
    void OpenUpgradeMenu(CBaseTower* tower);

    // ButtonPressed's steps.
    void PressTowers();
    void PressAbilities();
    void PressPuffets();
    void PressStartRound();
    void PressBuyCashLives();
    // The Record button and the indicator shown in its place while recording (GameHudRecording.cpp).
    void CreateRecordButton();
    void ProcessRecording(const GameTime& time);
    void DrawRecordButton();
    void PressRecord();
    bool CloseChild(const char* name);
    // The tower or abilities panel; false (logged) when it cannot be made.
    bool OpenPanel(const char* name);
    bool OpenPuffetSpawning();
    // Whether the game's screen table makes the screen of that name.
    bool CanOpen(const char* name) const;
    // A panel button stays hidden while its panel cannot be made.
    void SetButtonShown(CSpriteButton* button, bool shown);
    bool IsButtonShown(const CSpriteButton* button) const;

    bool IsSandbox() const;
    bool IsRoundIdle() const;
    bool IsPlayedWithPartner() const;
    void SetStartFrame(SSpriteInfo* frame);
    // Whether any of the screens is open anywhere in the screen tree.
    bool HasOpenScreen(std::span<const std::string> names) const;

    CGameScreen* m_pGameScreen = nullptr;
    SGameScreenPacket m_Packet;
    SHudLayout m_Layout;
    bool m_bWidePhone = false;
    bool m_bCanEarnMoney = false;
    // Money can be earned and the shop that sells cash and lives can be made.
    bool m_bCanBuyCashLives = false;
    bool m_bButtonHandled = false;
    bool m_bButtonsHidden = false;
    bool m_bReadoutsRight = false;

    static constexpr uint32_t NoRound = ~0u;
    uint32_t m_CachedRound = NoRound;
    double m_CachedCash = -1.0;
    double m_CachedLives = -1.0;
    uint32_t m_TextRebuilds = 0;

    std::unique_ptr<CSpriteButton> m_pTowersButton;
    std::unique_ptr<CSpriteButton> m_pAbilitiesButton;
    std::unique_ptr<CSpriteButton> m_pPuffetsButton;
    std::unique_ptr<CSpriteButton> m_pStartButton;
    std::unique_ptr<CSpriteButton> m_pPauseButton;
    std::unique_ptr<CSpriteButton> m_pRecordButton;
    std::unique_ptr<CCompoundSprite> m_pRecordingIndicator;
    bool m_bRecordingShown = false;
    std::unique_ptr<CColouredButton> m_pBuyCashLives;
    CSpinner* m_pSpinner = nullptr; // a child of the start button
    std::unique_ptr<CBasePositionableObject> m_pCashGroup;
    std::unique_ptr<CBasePositionableObject> m_pLivesGroup;
    CSprite* m_pCashIcon = nullptr;  // a child of the cash group
    CSprite* m_pLivesIcon = nullptr; // a child of the lives group
    std::unique_ptr<CTextObject> m_pRoundText;
    std::unique_ptr<CTextObject> m_pCashText;
    std::unique_ptr<CTextObject> m_pLivesText;
    std::unique_ptr<CSprite> m_pSideBackground;
    std::unique_ptr<CSideDisplay> m_pSideDisplay; // co-op games only
    SSpriteInfo* m_pPlayFrame = nullptr;
    SSpriteInfo* m_pFastFrame = nullptr;
    SSpriteInfo* m_pFastRedFrame = nullptr;
    std::vector<std::unique_ptr<CBouncyArrow>> m_EntryArrows;
    std::unique_ptr<CCoopAllyInfoSlider> m_pAllySlider;
    std::unique_ptr<CBossHealthBar> m_pBossHealthBar;
    std::unique_ptr<CBossAbilitiesContainer> m_pBossAbilities;
};
