#pragma once

#include "BaseApplication/ScreenData.h"
#include "Events/Observer.h"
#include "Game/Events/PopupEvents.h"
#include "Game/Events/RoundEvents.h"
#include "Game/Screens/PartnerHalfOverlay.h"
#include "Game/Screens/PuffetsBaseScreen.h"
#include "Graphics/Objects/ButtonDelegate.h"
#include "Math/Vec2.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBaseTower;
class CColouredQuad;
class CGameScreen;
class CMap;
class CMapMaskModifier;
class CSprite;
class CSpriteButton;
class CTextObject;

// What the panel that opens the placement screen asks for.
struct STowerPlacementData : public IScreenData
{
    std::string TowerType; // "ZodaZuzeve": the definition is this name + ".tower"
    float StartX = 0.0f;
    float StartY = 0.0f;
    // Put the tower down at the start position without dragging (an agent from the agents panel).
    bool PlaceAtOnce = false;
    // Handed on to the manual-target screen.
    bool HideBeneathWhenTargeting = false;
};

// The manual-target screen's packet: the tower just placed.
struct SManualTargetData : public IScreenData
{
    CBaseTower* Tower = nullptr;
    bool HideBeneath = false;
};

// A screen rectangle where no tower may be put down.
struct SPlacementZone
{
    float MinX = 0.0f;
    float MaxX = 0.0f;
    float MinY = 0.0f;
    float MaxY = 0.0f;
};

// "TowerPlacementScreen": brings one new tower onto the map. Opened as a child of the game screen;
// the tower follows the touch (drag and drop), waits for the place and cancel buttons (drag lock,
// touch devices with the control scheme on) or follows the mouse (pointer), shows by its range
// colour whether it may stand there, and is put down (paid for with an agent, in Sandbox for
// free, or with cash) or thrown away. It keeps towers out of the zones other panels reserve and
// out of the co-op partner's half, snaps road items onto the lane, and may go on placing copies.
// It owns the tower until it is placed or discarded. Main thread only.
class CTowerPlacementScreen : public CPuffetsBaseScreen,
                              public IButtonDelegate,
                              public CObserver<CRoundEndedEvent>,
                              public CObserver<CLostGameEvent>
{
public:
    static constexpr const char* ScreenName = "TowerPlacementScreen";
    static constexpr const char* ManualTargetScreenName = "ManualTargetScreen";
    static constexpr const char* PathNotFoundLog = "Path not found for placing road spikes";
    // Where a tower waits out of sight.
    static constexpr float OffMap = -1000.0f;
    // A touch this near the tower ends relative dragging.
    static constexpr float GrabRadius = 35.0f;
    // A relative drag moves the tower by this share of the finger's movement.
    static constexpr float RelativeDragFactor = 0.25f;
    // The pointer scheme's key for placing copies while held.
    static constexpr int32_t KeepPlacingKey = 256;

    explicit CTowerPlacementScreen(CGameSystemPointers* pointers);
    ~CTowerPlacementScreen() override;

    // A zone for the tower to keep out of; panels add theirs right after making the screen.
    void AddNoPlacementZone(float minX, float maxX, float minY, float maxY);

    void Init(const IScreenData* data) override;
    void Uninit() override;
    void Start() override;
    void AppEnteredBackground() override;
    void BackButtonPressed() override;
    void ProcessInput(const GameTime& time) override;
    void Draw() override;

    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    void HandleEvent(CRoundEndedEvent* event) override;
    void HandleEvent(CLostGameEvent* event) override;

    // Puts the tower down where it is when it may stand there (a road item is snapped onto the lane
    // when it may not) and it can be paid for; a tower that cannot be paid for is thrown away.
    void TryPlaceTower(bool canPlace, CMapMaskModifier* modifier);
    // Throws the tower away and closes the screen.
    void CancelPlacement();

    CBaseTower* GetTower() const { return m_pTower; }
    const std::vector<SPlacementZone>& GetNoPlacementZones() const { return m_NoPlacementZones; }
    bool IsRelativeDrag() const { return m_bRelativeDrag; }
    bool IsDragLock() const { return m_bDragLock; }
    bool HasEnteredPlayArea() const { return m_bEnteredPlayArea; }
    bool ShouldShowTrash() const;
    CSpriteButton* GetTrashButton() const { return m_pTrashButton.get(); }

private:
    // A tower of the type in the pending list, range on, at the point with its aircraft.
    CBaseTower* CreatePendingTower(const CVec2& at);
    void CreateButtons();
    CSpriteButton* MakeButton(const char* decoration);
    bool IsInNoPlacementZone() const;
    // Whether the tower may stand where it is, and the mask modifier under it.
    bool CanPlaceHere(CMapMaskModifier** modifier) const;
    void FollowPointer(bool canPlace);
    void DragTower(bool canPlace);
    // What every move ends with: aircraft, aim, range colour, the last touch, the moved event.
    void FinishMove(bool canPlace, const CVec2& touch, bool moveChildren);
    // Cancels a tower that left the play area after entering it; notes that it entered.
    bool CheckPlayArea();
    bool IsOnCoopSide(float x) const;
    void SnapToPath();
    bool MakeNextCopy(const CBaseTower& placed, const CVec2& at);
    bool UseAgent(CBaseTower& tower);
    bool PayForTower(CBaseTower& tower);
    void PlaceTower(CBaseTower& tower);
    void AddCoopTower(CBaseTower& tower, uint32_t seed);
    // Where a placed tower's seed comes from: the game's own generator.
    uint32_t DrawSeedSource(const CBaseTower& tower) const;
    void SendPlacementTips(const CBaseTower& tower);
    void OpenManualTargetScreen(CBaseTower* tower);
    void SendScreenEvent(IEvent* event) const;
    // Deletes the tower with its aircraft, taken out of the aircraft manager's pending list first.
    void DiscardTower(CBaseTower* tower);
    bool IsRunning() const { return m_state == STATE_RUNNING; }
    bool IsPointerScheme() const;

    CGameScreen* m_pGameScreen = nullptr;
    CBaseTower* m_pTower = nullptr;
    CMap* m_pMap = nullptr;
    std::string m_DefinitionName;
    std::unique_ptr<CSpriteButton> m_pPlaceButton;
    std::unique_ptr<CSpriteButton> m_pCancelButton;
    std::unique_ptr<CSpriteButton> m_pTrashButton;
    // The buttons' pictures, children of the buttons.
    std::vector<std::unique_ptr<CSprite>> m_ButtonDecorations;
    bool m_bRelativeDrag = false;
    CVec2 m_LastTouch;
    bool m_bTouchActive = true;
    bool m_bPlaceAtOnce = false;
    bool m_bDragLock = false;
    std::vector<SPlacementZone> m_NoPlacementZones;
    bool m_bEnteredPlayArea = false;
    bool m_bHideBeneathWhenTargeting = false;
    CPartnerHalfOverlay m_Divider;
    CVec2 m_StartPosition;
};
