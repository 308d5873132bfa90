#pragma once

#include "Events/Observer.h"
#include "Game/Managers/BossManager.h"
#include "Game/Profile/CycleEventInfo.h"
#include "Game/Profile/ProfileEvents.h"
#include "Game/Screens/Scripting/GameScriptLibraries.h"
#include "Networking/WMAPI/SpecialEvents.h"
#include "Game/Screens/PuffetsBaseScreen.h"
#include "Game/Screens/TrackSelect/StatsPanel.h"
#include "Game/Screens/TrackSelect/TimedValue.h"
#include "Game/Screens/TrackSelect/TrackUnlockRules.h"
#include "Graphics/Management/Texture.h"
#include "Graphics/Objects/ButtonDelegate.h"
#include "Graphics/Objects/DynamicScrollerDelegate.h"
#include "Math/Vec3.h"

#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class CBuildingName;
class CCompoundSprite;
class CDynamicScroller;
class CMainButton;
class CMapSelectItem;
class CPlayerCurrencyButton;
class CPoppingObject;
class CSprite;
class CSpriteButton;
class CTextObject;
struct SGameModeScreenPacket;
struct SGameScreenPacket;
struct STrackEventTileLook;
struct SMapTileInfo;
struct SSpriteInfo;

// "TrackSelectionScreen": every track of the track list as a map tile in one horizontal row,
// with the name of the centred tile's difficulty class over it and the player's best round and
// difficulty on it under it. Swipes, the arrows (with a mouse), the keyboard and a controller
// move along the row; a tap on the centred playable track opens "GameModeScreen" with an
// SGameModeScreenPacket. A statistics panel on the left edge counts the medals of each class.
// Only the thumbnails of the tiles in view are kept in memory. Beside the centred tile a toggle
// switches mastery mode (not in co-op); once the screen runs it opens, one after the other, the
// popups of the player's progress: a new mastery level, a new collectible event's introduction
// and the tracks unlocked since they were last shown.
class CTrackSelectionScreen : public CPuffetsBaseScreen,
                              public CDynamicScrollerDelegate,
                              public IButtonDelegate,
                              public IStatsPanelOwner,
                              public CObserver<CZedezoMoneyUpdated>,
                              public CObserver<CTokensUpdated>,
                              public CObserver<CBossUpdatedEvent>,
                              public CObserver<CollectibleRewardIndexUpdated>
{
public:
    static constexpr const char* ScreenName = "TrackSelectionScreen";
    static constexpr const char* GameModeScreenName = "GameModeScreen";
    static constexpr const char* HomeName = "Home";
    static constexpr const char* PreviousName = "PrevMission";
    static constexpr const char* NextName = "NextMission";
    static constexpr const char* ZedezoMoneyName = "ZedezoMoney";
    static constexpr const char* MasteryToggleName = "MasteryToggle";
    static constexpr const char* MasteryUnlockPopupName = "MasteryUnlockPopupScreen";
    static constexpr const char* MapUnlockPopupName = "MapUnlockPopupScreen";
    static constexpr uint32_t MasteryInfoTitleText = 2819;
    static constexpr uint32_t MasteryInfoText = 2820;
    static constexpr float ItemPitch = 240.0f;
    static constexpr float SwipeSpeed = 500.0f; // points a second
    static constexpr double ArrowDebounceSeconds = 0.15;
    static constexpr float DisabledArrowAlpha = 125.0f / 255.0f;
    // Controller codes of CInput: the arrows, and two that tap the centred tile.
    static constexpr int32_t ControllerPrevious = 261;
    static constexpr int32_t ControllerNext = 262;
    static constexpr int32_t ControllerSelect = 265;
    static constexpr int32_t ControllerStart = 267;

    // The event tiles at the front of the row, by their tile type names.
    static constexpr const char* CrucibleTileName = "TheCrucibleEvent";
    static constexpr const char* MixNMatchTileName = "MixNMatchEvent";
    static constexpr const char* PuffetvasionTileName = "PuffetvasionEvent";
    static constexpr float RefreshSlowSeconds = 60.0f;
    static constexpr float RefreshFastSeconds = 1.0f;

    explicit CTrackSelectionScreen(CGameSystemPointers* pointers);
    ~CTrackSelectionScreen() override;

    void Init(const IScreenData* data) override;
    void Uninit() override;
    void BackButtonPressed() override;
    void ScreenResized() override;
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time) override;
    void Draw() override;
    // The centred track's tile, by its map id.
    bool FindTouchTarget(const std::string& name, CVec2& point) const override;

    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    void CentredItemChanged(CDynamicScroller* scroller, int32_t index) override;
    void ItemTapped(CDynamicScroller* scroller, int32_t index) override;
    void ItemTouched(CDynamicScroller* scroller, int32_t index) override;
    void HandleEvent(CZedezoMoneyUpdated* event) override;
    void HandleEvent(CTokensUpdated* event) override;
    void HandleEvent(CBossUpdatedEvent* event) override;
    void HandleEvent(CollectibleRewardIndexUpdated* event) override;
    void ChildScreenClosed(const std::string& name, bool hidden) override;

    const SDifficultyCounters& GetDifficultyCounters(int32_t difficulty) const override;
    void JumpToDifficulty(int32_t difficulty) override;

    // Medals, locks and padlock texts of every tile from the profile, and the panel's counts.
    void RefreshTiles(bool mastery);
    bool IsTrackPlayable(const SMapTileInfo& record, bool mastery) const;
    bool IsMasteryMode() const { return m_rules.IsMasteryMode(); }
    // Switches mastery mode in the profile (not saved here), relocks every tile and lights the
    // toggle.
    void SetMasteryMode(bool on);
    // Once a frame, while no child screen is open: the progress popups still to show.
    void ProcessPendingPopups();

    // The side event buttons at the right edge, top to bottom when all are there.
    enum eSideButton : int32_t
    {
        CollectibleButton = 0,
        BossButton,
        PuffetHuntButton,
        PreferredZedezoButton,
        ZedezoTeamButton,
        SideButtonCount
    };
    static constexpr std::array<const char*, SideButtonCount> SideButtonNames = {
        "CollectibleEvent", "BossEvent", "PuffetHuntEvent", "PreferredZedezoEvent", "ZedezoTeamEvent"};
    float GetSideButtonX() const;
    void LayoutSideButtons();
    // The countdowns of the side buttons and the event flags; chooses the refresh interval.
    void UpdateEventTimers();
    void UpdateCollectibleDay();
    void UpdateBossButton(bool force);
    // Deletes the buttons whose event ended; the others take input.
    void ProcessSideButtons(const GameTime& time);
    void ProcessSideButtonAnimations(const GameTime& time);
    void RefreshPuffetHuntMarkers();
    void RefreshPreferredZedezoMarkers();
    void RefreshCrucibleMarkers();
    void RefreshMixNMatchMarkers();
    void RefreshZedezoTeamMarkers();
    void OpenPuffetvasionScreen();
    // The collectible event's introduction, over the open script popup when there is one.
    void ShowCollectibleEventInfo(int32_t ignored);
    CSpriteButton* GetSideButton(eSideButton which) const { return m_sideButtons[which].button; }
    CTextObject* GetSideCountdown(eSideButton which) const { return m_sideButtons[which].countdown; }
    CTextObject* GetSideTitle(eSideButton which) const { return m_sideButtons[which].title; }
    float GetRefreshInterval() const { return m_refreshInterval; }
    bool IsCollectibleFlyInRunning() const { return m_collectibleFlyIn.running; }
    float GetCollectibleFlyInSeconds() const { return m_collectibleFlyIn.elapsed; }
    // The flying icon's scale; 0 without one.
    float GetCollectibleFlyInScale() const;
    bool IsPuffetHuntFlyInRunning() const { return m_huntFlyIn.running; }
    float GetPuffetHuntFlyInSeconds() const { return m_huntFlyIn.elapsed; }
    float GetPuffetHuntFlyInScale() const;
    // The boss's second icon, which darkens the first while the boss rests; null without one.
    CSprite* GetSideIconHighlight(eSideButton which) const { return m_sideButtons[which].highlight; }
    CSprite* GetSideIcon(eSideButton which) const { return m_sideButtons[which].icon; }
    // The animations of a side button after a fly-in or an update of its event.
    bool IsSideIconBouncing(eSideButton which) const { return m_sideButtons[which].iconBounce.running; }
    bool IsSideFlarePulsing(eSideButton which) const { return m_sideButtons[which].flarePulse.running; }
    bool IsSideButtonFading(eSideButton which) const
    {
        return m_sideButtons[which].fadeOut.running || m_sideButtons[which].fadeIn.running;
    }
    float GetSideIconScale(eSideButton which) const;
    // The icons popping in beside the title for the centred event tile; null without an event tile.
    CPoppingObject* GetTitleIcon(int32_t side) const { return m_titleIcons[side]; }

    // One line a tile: TILE <map> class=<c> locked=<0|1> text="<padlock text>".
    void DumpTiles(std::ostream& out) const;

    const std::vector<CMapSelectItem*>& GetTiles() const { return m_tiles; }
    CDynamicScroller* GetScroller() const { return m_scroller; }
    int32_t GetCentredIndex() const;
    bool IsAutoScrolling() const { return m_autoScroll; }
    int32_t GetAutoScrollTarget() const { return m_autoScrollTarget; }
    CSpriteButton* GetPreviousArrow() const { return m_previousArrow; }
    CSpriteButton* GetNextArrow() const { return m_nextArrow; }
    CStatsPanel* GetStatsPanel() const { return m_statsPanel.get(); }
    CTextObject* GetBestRoundText() const { return m_bestRoundText; }
    CTextObject* GetBestDifficultyText() const { return m_bestDifficultyText; }
    CBuildingName* GetTitle() const { return m_title; }
    bool IsCoop() const { return m_coop; }
    // Null in co-op.
    CMainButton* GetMasteryToggle() const { return m_masteryToggle; }
    CSprite* GetMasteryLightOn() const { return m_masteryLightOn; }
    CSprite* GetMasteryInfoIcon() const { return m_masteryInfo; }

private:
    struct SSideButton
    {
        CSpriteButton* button = nullptr; // owns the pieces below
        CSprite* icon = nullptr;
        CSprite* highlight = nullptr; // the boss's second icon
        CTextObject* title = nullptr;
        CTextObject* countdown = nullptr;
        CSprite* stopwatch = nullptr;
        CCompoundSprite* flare = nullptr;
        float iconScale = 1.0f;
        float titleScale = 1.0f;
        // The flare's flash and the icon's bounce; the boss's fade out and in over an update.
        STimedValue flarePulse;
        STimedValue iconBounce;
        STimedValue fadeOut;
        STimedValue fadeIn;
    };
    // The item flying from a tile to its side button after a win: a glow and an icon copy.
    struct SFlyIn
    {
        CBasePositionableObject* container = nullptr;
        CSprite* glow = nullptr;
        CSprite* icon = nullptr;
        CVec2 from;
        CVec2 to;
        float delay = 0.0f;
        float elapsed = 0.0f;
        bool running = false;
        STimedValue scale; // the icon's swell and fade; the hunt's glow and icon
    };
    // The event ids and cycles the screen last saw.
    struct SHeldCycle
    {
        std::string eventID;
        int32_t cycle = -1;
        bool Is(const SCycleEventInfo& info) const { return info.eventID == eventID && info.cycle == cycle; }
    };

    void LoadEventAssets();
    void AddEventTiles();
    void AddCrucibleTile(const CSpecialEvents::SpecialEvent& event);
    void AddMixNMatchTile(const CSpecialEvents::SpecialEvent& event);
    void AddPuffetvasionTile(const CSpecialEvents::SpecialEvent& event);
    CMapSelectItem* BuildEventTile(const std::string& map, const STrackEventTileLook& look);
    void InsertEventTile(CMapSelectItem* tile, const std::string& thumbnailName, CTexture* thumbnail);
    void RemoveTile(size_t index);
    void ApplyEventShowRequest();
    void CreateSideButtons();
    SSideButton CreateSideButton(eSideButton which, SSpriteInfo* icon, float iconScale, const std::string& title,
                                 const CRGBA& colour, float titleX, float titleScale, float wrap);
    void FitSideTitle(SSideButton& side, float wrap, float limit);
    void SetCountdown(eSideButton which, int64_t seconds, bool withStopwatch);
    void HideCountdown(eSideButton which);
    bool IsSideEventActive(eSideButton which) const;
    void DeleteSideButton(eSideButton which);
    void PressSideButton(eSideButton which);
    void PressCycleBanner(eSideButton which);
    void PressCrucibleTile();
    void PressMixNMatchTile();
    // A crucible or mix-and-match game: asks first over a saved game, then starts it.
    void StartEventGame(std::unique_ptr<SGameScreenPacket> packet);
    void LaunchPendingEventGame();
    void ProcessEventLocks();
    void ProcessCycleChanges();
    void ProcessEventTimers(float deltaSeconds);
    void PrepareCollectibleFlyIn(float delay);
    void ProcessCollectibleFlyIn(float deltaSeconds);
    void EndCollectibleFlyIn(SSideButton& side);
    void PrepareHuntFlyIn(float delay);
    void ProcessHuntFlyIn(float deltaSeconds);
    bool IsCollectibleClaimable() const;
    void ProcessCollectibleButton(float deltaSeconds);
    void ProcessBossFades(float deltaSeconds);
    void ScaleBossButton(float value);
    // "<boss>_icon" of the boss of the player's attack.
    std::string BossIconName(const CBossManager::BossEvent& event) const;
    // Both icons take the face of the event's boss (kept when its sprite is missing), placed.
    void ShowBossIcon(SSideButton& side, const CBossManager::BossEvent* event);
    void PlaceBossIcons(SSideButton& side);
    void BuildTitleIcons(const SSpriteInfo* icon);
    // Both title icons take the centred tile's event icon and pop in beside the title's ends;
    // a tile without one hides them.
    void ShowTitleIcons(const CMapSelectItem* tile);
    void HideTitleIcons();
    void ShowAlert(uint32_t title, uint32_t text);
    // The information popup of the current preferred-zedezo or zedezo-team event.
    void ShowEventInfo(eSideButton which);
    void RequestScrollTo(size_t index);
    void SwitchMasteryOff();
    bool IsCycleCompleted(eSideButton which) const;
    bool IsHeldCycleCompleted(const SHeldCycle& held, const std::string& lastID, int32_t lastCycle) const;
    const CSpecialEvents::SpecialEvent* FindActiveEvent(const char* type) const;
    void RefreshCollectibleMarkers();
    // The collectible event's map icon; null without one.
    const SSpriteInfo* CollectibleMarkerIcon() const;
    int32_t FindTile(const std::string& typeName, const std::string& map) const;
    uint64_t ServerNowMs() const;

    void LoadAssets();
    void ReadPacket(const IScreenData* data);
    void LoadJsonTrackList();
    void AddTile(const STrack& track, const CVec3& colour, int32_t indexInClass);
    // A present track's tile shows its present while locked, and unlocked until it was seen.
    void ShowPresentWhileDue(CMapSelectItem& tile, bool locked) const;
    void BuildDifficultyBar(CMapSelectItem& tile, const SMapTileInfo& record, bool unlocked,
                            float thumbHeight);
    // Placed on the middle of the screen, looping; null (logged) when the file is not there.
    CCompoundSprite* LoadLayout(const char* folder, const char* file);
    void CreateScroller();
    int32_t StartIndex() const;
    void CreateArrows();
    void PlaceArrows();
    // A button of the toggle style with its new-sash, padlock and cross overlays.
    CMainButton* CreateLockableButton(const std::string& name, const std::string& buttonSprite,
                                      const std::string& iconSprite, uint32_t labelText, float x, float y);
    void CreateMasteryToggle();
    void TintMasteryToggle(bool on);
    void PressMasteryToggle();
    void ExplainMastery();
    void CheckMasteryLevel();
    // Whether the introduction of a new collectible event was opened (this frame's work).
    bool ShowCollectibleIntroduction();
    void ShowMapUnlocks();
    // A popup of the screen table over this screen; false (logged) when the table has none.
    bool OpenPopup(const char* name, const IScreenData* data);

    void ProcessArrowStates();
    void ProcessHighlights(float deltaSeconds);
    void ProcessTitle();
    void ProcessMedalCelebration();
    void ProcessPresentReveal();
    void StreamThumbnails(float deltaSeconds);
    static bool IsHeldElsewhere(const CTexture& thumbnail);
    void StepAutoScroll(const GameTime& time);
    void TurnCogs();
    void ProcessSwipe();
    void ProcessController();

    void MoveByArrow(int32_t step);
    void StartAutoScroll(int32_t target);
    void OpenGameModeScreen(const CMapSelectItem& tile);
    void GoHome();
    void SetTitle(const std::string& text, int32_t difficulty, const CVec3& colour);
    void UpdateProgressTexts(const CMapSelectItem& tile);
    // The profile's record that the present of the map was seen: "<map>[_coop]_fade".
    std::string PresentSeenKey(const std::string& mapID) const;
    bool IsGameModeOpen() const;
    CMapSelectItem* GetCentredTile() const;

    CTrackUnlockRules m_rules;
    bool m_coop = false;
    bool m_choiceLocked = false;
    std::string m_targetMap;
    std::vector<int32_t> m_newMedals;
    std::shared_ptr<CFont> m_titleFont;
    std::shared_ptr<CFont> m_textFont;
    std::shared_ptr<CFont> m_lockFont;
    std::shared_ptr<CFont> m_labelFont;
    std::vector<CMapSelectItem*> m_tiles;      // in scroller order; the scroller owns them
    std::vector<std::string> m_thumbnailNames; // by tile; empty for a tile without thumbnail
    std::vector<CTexture*> m_thumbnails;
    std::vector<uint8_t> m_thumbnailAsked; // by tile: asked for or shown loaded, and no unload since
    // The streaming's frame: the tiles it looks at, their textures and the states read.
    std::vector<size_t> m_streamTiles;
    std::vector<CTexture*> m_streamTextures;
    std::vector<eTextureLoadState> m_streamStates;
    std::vector<CVec3> m_colours;
    CDynamicScroller* m_scroller = nullptr;
    int32_t m_lastCentredIndex = -1;
    bool m_autoScroll = false;
    int32_t m_autoScrollTarget = -1;
    bool m_requestedScroll = false;
    float m_previousScrollPosition = 0.0f;
    CMapSelectItem* m_pressedTile = nullptr; // the tile the scroller reported touched this frame
    bool m_highlightsAtRest = false;         // every tile's highlight is down at 0
    float m_settleSeconds = 0.0f;
    int32_t m_touchStartIndex = -1;
    CBuildingName* m_title = nullptr;
    int32_t m_shownTitleClass = -1;
    CTextObject* m_bestRoundText = nullptr;
    CTextObject* m_bestDifficultyText = nullptr;
    CPlayerCurrencyButton* m_zedezoMoneyButton = nullptr;
    CSpriteButton* m_homeButton = nullptr;
    CSpriteButton* m_previousArrow = nullptr; // children of the scroller
    CSpriteButton* m_nextArrow = nullptr;
    std::unique_ptr<CStatsPanel> m_statsPanel;
    CCompoundSprite* m_rearLayout = nullptr;
    CCompoundSprite* m_frontLayout = nullptr;
    CCompoundSprite* m_cogLayout = nullptr;
    CCompoundSprite* m_glow = nullptr;
    CPoppingObject* m_masteryContainer = nullptr;
    CMainButton* m_masteryToggle = nullptr; // the container's child, as are its sprites
    CSprite* m_masteryLight = nullptr;
    CSprite* m_masteryLightOn = nullptr;
    CSprite* m_masteryInfo = nullptr;
    // Event tiles and side event buttons.
    std::array<SSideButton, SideButtonCount> m_sideButtons{};
    SHeldCycle m_heldCrucible;
    SHeldCycle m_heldMixNMatch;
    SHeldCycle m_heldPreferred;
    SHeldCycle m_heldTeam;
    int32_t m_collectiblesWon = 0;
    bool m_puffetHuntWon = false;
    bool m_reopenInvasion = false;
    bool m_showPreferredZedezo = false;
    bool m_showZedezoTeam = false;
    bool m_fromCrucibleOffer = false;
    bool m_fromMixNMatchOffer = false;
    bool m_collectibleShown = false;
    bool m_invasionActive = false;
    bool m_crucibleActive = false;
    bool m_mixNMatchActive = false;
    bool m_huntShown = false;
    bool m_huntAvailable = false;
    bool m_preferredShown = false;
    bool m_teamShown = false;
    bool m_bossWaiting = false;
    bool m_bossShownWaiting = false;
    bool m_bossEventOver = false;
    bool m_bossPopupOpen = false;
    bool m_invasionScreenOpen = false;
    bool m_eventsPresent = false;
    bool m_collectibleWithoutDailyMaps = false;
    float m_timerSeconds = 0.0f;
    float m_refreshInterval = RefreshSlowSeconds;
    std::string m_collectibleSheet;
    std::string m_collectibleMapIcon;
    std::string m_huntLayout;
    SFlyIn m_collectibleFlyIn;
    SFlyIn m_huntFlyIn;
    CBasePositionableObject* m_titleIconLayer = nullptr; // at the title; holds both icons
    std::array<CPoppingObject*, 2> m_titleIcons{};
    std::array<CSprite*, 2> m_titleIconSprites{};
    std::unique_ptr<SGameScreenPacket> m_pendingEventGame; // waits for the saved game's answer
    bool m_masteryChecked = false;
    bool m_popupsDone = false;
    double m_now = 0.0;
    double m_lastArrowPress = -1.0e9;
};
