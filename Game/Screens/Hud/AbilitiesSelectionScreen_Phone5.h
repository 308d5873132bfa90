#pragma once

#include "Game/Events/PopupEvents.h"
#include "Game/Screens/Hud/AbilitiesSelectionScreen_Base.h"

// The abilities panel of wide layouts: two columns over the side HUD at the right edge, the
// agents on the left and the abilities on the right, each with a header, a backing and page
// arrows; five items a page. It neither slides nor closes itself and takes no input from the map:
// the HUD shows and removes it, and it stays open while an agent is placed. It rebuilds its
// columns as towers, hand-fired weapons and agents come and go.
class CAbilitiesSelectionScreen_Phone5 : public CAbilitiesSelectionScreen_Base,
                                         public CObserver<CTowerAddedManualWeaponEvent>,
                                         public CObserver<CTowerSpawnedEvent>,
                                         public CObserver<CTowerLeveledUpEvent>
{
public:
    static constexpr const char* PanelFrame = "side_hud_bg";
    static constexpr const char* HeaderFrame = "tower_thumbs_box";
    static constexpr int32_t WindowItems = 5;

    explicit CAbilitiesSelectionScreen_Phone5(CGameSystemPointers* pointers);
    ~CAbilitiesSelectionScreen_Phone5() override;

    void Init(const IScreenData* data) override;
    void Uninit() override;
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time) override;
    void Draw() override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    void HandleEvent(CTowerAddedManualWeaponEvent* event) override;
    void HandleEvent(CTowerSpawnedEvent* event) override;
    void HandleEvent(CTowerLeveledUpEvent* event) override;
    using CAbilitiesSelectionScreen_Base::HandleEvent;

    CBasePositionableObject* GetPanel() const { return m_pPanel.get(); }

protected:
    int32_t PageSize() const override { return WindowItems; }
    int32_t HalfWindow() const override { return WindowItems / 2; }
    bool IsArrowAtEnd(bool next, int32_t centred, int32_t count) const override;
    std::vector<SPlacementZone> NoDropZones() const override;
    void AgentPlacedAtOnce() override {}
    void AgentDraggedOut() override {}

private:
    void DrawClipped(eList list, float shift);

    std::unique_ptr<CBasePositionableObject> m_pPanel;
    std::array<std::unique_ptr<CSprite>, 2> m_Headers;
};
