#pragma once

#include "Events/Observer.h"
#include "Game/Events/PopupEvents.h"
#include "Game/Events/RoundEvents.h"
#include "Game/Screens/Hud/TowerSelectionScreen_Base.h"
#include "Math/Transitions/Transitions.h"

#include <memory>
#include <vector>

struct SPlacementZone;

// The tower panel of narrow phones and tablets: slides up from the bottom edge with two rows of
// five visible buttons, a fixed slot at the right end of each row, Close and Info buttons and a
// name box; slides away when a tower is dragged out, on a tap outside, a lost game or Close, and
// kills itself once below the screen. Touches during a slide are ignored.
class CTowerSelectionScreen_Phone : public CTowerSelectionScreen_Base,
                                    public CObserver<CRoundEndedEvent>,
                                    public CObserver<CLostGameEvent>
{
public:
    static constexpr float SlideSeconds = 0.2f;

    explicit CTowerSelectionScreen_Phone(CGameSystemPointers* pointers);
    ~CTowerSelectionScreen_Phone() override;

    // The rectangles (min x, max x, min y, max y) a tower dragged from this panel keeps out of,
    // from the play area's edges and the screen height.
    static std::vector<SPlacementZone> NoDropZones(float left, float right, float height);

    void Init(const IScreenData* data) override;
    void Uninit() override;
    void Start() override;
    void AppEnteredBackground() override;
    void BackButtonPressed() override;
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time) override;
    void Draw() override;

    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    void ItemDraggedSideways(CDynamicScroller* scroller, int32_t index) override;
    void ItemTouched(CDynamicScroller* scroller, int32_t index) override;
    void HandleEvent(CRoundEndedEvent* event) override;
    void HandleEvent(CLostGameEvent* event) override;

    // Slides the panel out; it kills itself once below the screen.
    void ClosePanel();
    bool IsAtRest() const;
    CSprite* GetBackground() const { return m_pBackground.get(); }

private:
    void SlideTo(float from, float to);
    void ProcessSlide();
    bool IsOnPanel(const CVec2& point) const;
    void PassTapToTheMap();

    std::unique_ptr<CSprite> m_pBackground;
    std::unique_ptr<CSpriteButton> m_pCloseButton;
    std::unique_ptr<CSpriteButton> m_pCornerCloseButton;
    TRANS_ID m_SlideTransition = InvalidTransition;
};
