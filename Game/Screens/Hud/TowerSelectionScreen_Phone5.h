#pragma once

#include "Events/Observer.h"
#include "Game/Events/PlacementEvents.h"
#include "Game/Events/PopupEvents.h"
#include "Game/Screens/Hud/TowerSelectionScreen_Base.h"

#include <memory>
#include <vector>

struct SPlacementZone;

// The tower panel of wide phones: two columns of four visible buttons over the side HUD at the
// right edge, a fixed slot under each, an Info button and a name box; no close button and no
// slide. It stays on screen while a tower dragged from it is placed, hiding that tower's icon
// until the placement is done, opens the tower information on a hard press, and rebuilds its
// columns when a hidden tower is unlocked.
class CTowerSelectionScreen_Phone5 : public CTowerSelectionScreen_Base,
                                     public CObserver<CTowerPlacementDone>,
                                     public CObserver<CTowerUnlockedEvent>
{
public:
    static constexpr const char* SideFrame = "side_hud_bg";
    // A hard press: this much force, held longer than the seconds.
    static constexpr float HardPressForce = 5.0f;
    static constexpr float HardPressSeconds = 0.4f;
    // The scale a placed tower's icon pops back from.
    static constexpr float PlacedIconScale = 0.4f;

    explicit CTowerSelectionScreen_Phone5(CGameSystemPointers* pointers);
    ~CTowerSelectionScreen_Phone5() override;

    // The rectangles (min x, max x, min y, max y) a tower dragged from the column keeps out of,
    // for a screen of the size with the column's width and the side HUD's visible border.
    static std::vector<SPlacementZone> NoDropZones(float width, float height, float columnWidth,
                                                   float sideBorder);

    void Init(const IScreenData* data) override;
    void Uninit() override;
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time) override;
    void Draw() override;

    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    void ItemDraggedSideways(CDynamicScroller* scroller, int32_t index) override;
    void ItemTouched(CDynamicScroller* scroller, int32_t index) override;
    void ItemForcePressed(CDynamicScroller* scroller, int32_t index) override;
    void HandleEvent(CTowerPlacementDone* event) override;
    void HandleEvent(CTowerUnlockedEvent* event) override;

    CBasePositionableObject* GetRoot() const { return m_pRoot.get(); }
    CTowerSelectionButtons* GetActiveButton() const { return m_pActiveButton; }

private:
    void ReloadColumns();
    float SideBorder() const;

    std::unique_ptr<CBasePositionableObject> m_pRoot;
    CTowerSelectionButtons* m_pActiveButton = nullptr;
};
