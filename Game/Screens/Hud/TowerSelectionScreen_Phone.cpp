/*
 * Lays out and runs the phone's tower panel: a background strip that carries two linked rows, two
 * fixed slots, a name box and its buttons. One transition value between 0 and 1 drives it, from
 * below the screen to resting on the bottom edge. Init builds everything and leaves the slide
 * paused, Start sets it going, and Process moves the strip. Input is taken only while the slide is
 * paused. Closing merely starts the reverse slide; the screen is killed when that ends, unless
 * tower information is open, in which case the panel waits below and later returns.
 */
#include "Game/Screens/Hud/TowerSelectionScreen_Phone.h"

#include "BaseApplication/GameTime.h"
#include "BaseApplication/Input.h"
#include "BaseApplication/ScreenManager.h"
#include "Events/EventManager.h"
#include "Game/Managers/AircraftManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/Hud/CollectablePickUp.h"
#include "Game/Screens/Hud/TowerSelectionData.h"
#include "Game/Screens/TowerPlacementScreen.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Math/MathHelper.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

#include <algorithm>

namespace
{
constexpr const char* BackgroundFrame = "lower_hud_bg";
constexpr const char* CloseFrame = "close_button";
constexpr const char* InfoFrame = "info_button";
constexpr const char* PageBackFrame = "scroll_arrow_left";
constexpr const char* PageForwardFrame = "scroll_arrow_right";
// Multiples of the box size, not pixels: a 60 wide box gives a step of 93 and, with five visible
// items, a row 465 wide.
constexpr float RowSpacingBoxes = 1.55f;
constexpr int32_t VisibleItems = 5;
constexpr float RowHeightBoxes = 1.1f;
// The first and last pages of the rows leave two items' room at the start.
constexpr float RowStartMargin = -2.0f;
// One less than the visible items, so a page step keeps one item of the previous page in view.
constexpr int32_t PageItems = 4;
// The middle of the first five items, 0 to 4.
constexpr int32_t FirstCentredItem = 2;
// Over the top edge of the background, over the labels and marks.
constexpr float CloseAbove = 5.0f;
constexpr float InfoGap = 5.0f;
constexpr float LabelClipAbove = 20.0f;
} // namespace

CTowerSelectionScreen_Phone::CTowerSelectionScreen_Phone(CGameSystemPointers* pointers)
    : CTowerSelectionScreen_Base(ScreenName, pointers)
{
    m_flags |= FLAG_HOLD_INPUT;
}

CTowerSelectionScreen_Phone::~CTowerSelectionScreen_Phone() = default;

// Each zone is an x range followed by a y range, with y growing downwards. For left 0, right 480
// and height 320 the bottom corners are 0-60 and 420-480 by 270-320, the top right one is 425-480
// by 0-80 and the top left one 0-50 by 0-60.
std::vector<SPlacementZone> CTowerSelectionScreen_Phone::NoDropZones(float left, float right, float height)
{
    return {{left, left + 60.0f, height - 50.0f, height},
            {right - 60.0f, right, height - 50.0f, height},
            {right - 55.0f, right, 0.0f, 80.0f},
            {left, left + 50.0f, 0.0f, 60.0f}};
}

void CTowerSelectionScreen_Phone::Init(const IScreenData* data)
{
    CTowerSelectionScreen_Base::Init(data);
    CObserver<CRoundEndedEvent>::Subscribe(m_pEventManager);
    CObserver<CLostGameEvent>::Subscribe(m_pEventManager);
    SetupShared(data);
    // The price shows in the buttons' label font here.
    m_pPriceFont = m_pLabelFont;

    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const auto W = static_cast<float>(screen.width);
    const auto H = static_cast<float>(screen.height);

    // Starts at twice the screen height, the same place ProcessSlide gives for a value of 0, so
    // nothing jumps when the slide begins.
    m_pBackground = std::make_unique<CSprite>(
        m_pTextureManager->GetSpriteInfoPtr(CTowerSelectionButtons::Sheet, BackgroundFrame), false, W / 2.0f,
        2.0f * H);
    CSprite& background = *m_pBackground;
    const float bgHalfW = background.GetHalfW();
    const float bgHalfH = background.GetHalfH();

    m_pCloseButton = MakeButton("Close", CloseFrame, &background, 0.0f, 0.0f);
    const float closeHalfW = m_pCloseButton->GetHalfW();
    // Puts the button's left edge on the screen's edge when the background is wider than the
    // screen, otherwise on the background's edge. With W 480, a 600 wide background and a half
    // width of 20, x is -220 from the centre at 240, so the button covers 0 to 40.
    const float closeX = background.GetW() > W ? closeHalfW - W / 2.0f : closeHalfW - bgHalfW;
    m_pCloseButton->SetXY(closeX, -CloseAbove - bgHalfH);

    // Shares the name "Close" with the other button, so ButtonPressed treats both alike.
    m_pCornerCloseButton = MakeButton("Close", CloseFrame, &background, 0.0f, 0.0f);
    m_pCornerCloseButton->SetVisible(false);
    m_pCornerCloseButton->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_BOTTOM);
    m_pCornerCloseButton->SetXY(m_pCornerCloseButton->GetScaledW() / 10.0f - bgHalfW,
                                bgHalfH - m_pCornerCloseButton->GetScaledH() / 10.0f);

    m_pInfoButton = MakeButton("Info", InfoFrame, &background, 0.0f, 0.0f);
    m_pInfoButton->SetXY(closeX + closeHalfW + m_pInfoButton->GetHalfW() + InfoGap, m_pCloseButton->GetY());
    ShowInfoButton(true);

    MakeNameBox(&background, true);
    m_pNameBox->SetXY(std::trunc(0.7f * m_pNameBox->GetScaledW()) - bgHalfW, 0.0f);
    m_pPriceText->SetXY(0.0f, m_pNameBox->GetHalfH() - 10.0f);

    const float spacing = MathHelper::Round(RowSpacingBoxes * BoxWidth());
    const float rowX = std::trunc(0.7f * BoxWidth());
    const float rowY = std::trunc(0.25f * background.GetScaledH());
    // The centre is 0.8 of a box in from the right edge, which leaves a gap of about 0.3 of a box.
    const float slotX = bgHalfW - std::trunc(0.8f * BoxWidth());
    const CVec2 along(spacing, 0.0f);
    m_pTopRow =
        MakeScroller(&background, rowX, -rowY, VisibleItems * spacing, RowHeightBoxes * BoxHeight(), along);
    m_pBottomRow =
        MakeScroller(&background, rowX, rowY, VisibleItems * spacing, RowHeightBoxes * BoxHeight(), along);
    m_pFixedTopSlot = MakeScroller(&background, slotX, -rowY, BoxWidth(), BoxHeight(), along);
    m_pFixedBottomSlot = MakeScroller(&background, slotX, rowY, BoxWidth(), BoxHeight(), along);
    for (CDynamicScroller* slot : {m_pFixedTopSlot.get(), m_pFixedBottomSlot.get()})
        slot->SetScrollLimits(SCROLL_LIMIT_ITEM_COUNT, 0.0f, 0.0f);

    // The rows must be filled before GetLeadingRow, which compares their item counts.
    LoadOrderFiles();
    CDynamicScroller* leading = GetLeadingRow();
    for (CDynamicScroller* row : {m_pTopRow.get(), m_pBottomRow.get()})
    {
        // Only the leading row is limited by its items; the shorter one scrolls freely so that it
        // can follow past its own last item.
        row->SetScrollLimits(row == leading ? SCROLL_LIMIT_ITEM_COUNT : SCROLL_LIMIT_FREE, RowStartMargin,
                             0.0f);
        row->SetScrollPosition(0.0f);
    }

    m_pPageBack = MakeButton("PageLeft", PageBackFrame, m_pBottomRow.get(), 0.0f, 0.0f);
    m_pPageForward = MakeButton("PageRight", PageForwardFrame, m_pBottomRow.get(), 0.0f, 0.0f);
    const float pageX = m_pBottomRow->GetHalfW() + m_pPageBack->GetHalfW();
    // The buttons are children of the bottom row, so the negated row offset brings them back to
    // the background's middle height, between the two rows.
    m_pPageBack->SetXY(-pageX, -m_pBottomRow->GetY());
    m_pPageForward->SetXY(pageX, -m_pBottomRow->GetY());

    // Must come before SynchroniseRows, which keeps the current position for the game and would
    // otherwise store the 0 set above.
    RestoreScrollPosition();
    SynchroniseRows(FirstCentredItem);
    RefreshButtonStates(false);

    m_SlideTransition = m_pTransitions->AddTransition(TRANSITION_LINEAR, 0, true, 0.0f, 1.0f, SlideSeconds);
    // Held until Start; a paused slide also counts as being at rest.
    m_pTransitions->PauseTransition(m_SlideTransition);
}

void CTowerSelectionScreen_Phone::Uninit()
{
    CObserver<CRoundEndedEvent>::Unsubscribe(m_pEventManager);
    CObserver<CLostGameEvent>::Unsubscribe(m_pEventManager);
    // The shared parts hang from the background, so they go before it.
    DeleteSharedParts();
    m_pCloseButton.reset();
    m_pCornerCloseButton.reset();
    m_pBackground.reset();
    if (m_pTransitions)
        m_pTransitions->DeleteTransition(m_SlideTransition);
    m_SlideTransition = InvalidTransition;
    CTowerSelectionScreen_Base::Uninit();
}

void CTowerSelectionScreen_Phone::Start()
{
    CTowerSelectionScreen_Base::Start();
    m_pTransitions->ResumeTransition(m_SlideTransition);
}

void CTowerSelectionScreen_Phone::AppEnteredBackground()
{
    CTowerSelectionScreen_Base::AppEnteredBackground();
    // Goes at once instead of through ClosePanel, whose slide needs further Process calls to
    // finish.
    KillScreen(this);
}

void CTowerSelectionScreen_Phone::BackButtonPressed()
{
    ClosePanel();
    m_pInput->Reset();
}

bool CTowerSelectionScreen_Phone::IsAtRest() const
{
    return m_pTransitions->IsPaused(m_SlideTransition);
}

void CTowerSelectionScreen_Phone::SlideTo(float from, float to)
{
    m_pTransitions->RestartTransition(m_SlideTransition, TRANSITION_LINEAR, 0, true, from, to, SlideSeconds);
    // ProcessSlide leaves the transition paused after each slide, so a restart alone is not relied
    // on to set it moving.
    m_pTransitions->ResumeTransition(m_SlideTransition);
}

// Only starts the slide; ProcessSlide kills the screen once the background has come to rest below
// the edge.
void CTowerSelectionScreen_Phone::ClosePanel()
{
    SlideTo(1.0f, 0.0f);
}

void CTowerSelectionScreen_Phone::ProcessSlide()
{
    const auto H = static_cast<float>(CScreenInfo::GetInstance()->height);
    const float value = m_pTransitions->GetValue(m_SlideTransition);
    if (!IsAtRest())
    {
        // Blends the centre from 2H at value 0 to H minus the half height at 1. With H 320 and a
        // half height of 80 it runs from 640 to 240, passing 440 halfway.
        m_pBackground->SetY(2.0f * H + (H - m_pBackground->GetHalfH() - 2.0f * H) * value);
        if (!m_pTransitions->IsEnded(m_SlideTransition))
            return;
        // Pausing marks the panel as at rest and lets input through again. The height test then
        // tells a finished closing (centre at 2H) from a finished opening (centre above H).
        m_pTransitions->PauseTransition(m_SlideTransition);
        if (!IsTowerInfoOpen() && m_pBackground->GetY() > H)
            KillScreen(this);
        return;
    }
    const CBaseScreen* info =
        m_pScreenManager ? m_pScreenManager->FindChildScreen(TowerInfoScreenName) : nullptr;
    // The value test keeps a slide from being restarted each frame: a loading information screen
    // sends away only a panel that is up, and a stopped one brings back only a panel that is down.
    if (info && info->GetState() == STATE_LOADING && value > 0.5f)
        SlideTo(1.0f, 0.0f);
    else if (info && info->GetState() == STATE_STOPPED && value < 0.5f)
        SlideTo(0.0f, 1.0f);
}

void CTowerSelectionScreen_Phone::Process(const GameTime& time)
{
    for (CSpriteButton* close : {m_pCloseButton.get(), m_pCornerCloseButton.get()})
        close->Process(time);
    ProcessOwnButtons(time);
    RefreshButtonStates(false);
    SynchroniseRows(FirstCentredItem, time);
    // SynchroniseRows steps just the two rows, so the fixed slots get their step here.
    for (CDynamicScroller* slot : {m_pFixedTopSlot.get(), m_pFixedBottomSlot.get()})
        slot->Process(time);
    ProcessSlide();
}

// True within the background or the Info button, edges included. The Info button is tested
// separately because it reaches above the background's top edge, and it counts only while visible;
// the background counts regardless.
bool CTowerSelectionScreen_Phone::IsOnPanel(const CVec2& point) const
{
    for (const CBasePositionableObject* part :
         {static_cast<const CBasePositionableObject*>(m_pBackground.get()),
          static_cast<const CBasePositionableObject*>(m_pInfoButton.get())})
    {
        if (!part->IsVisible() && part != m_pBackground.get())
            continue;
        const CVec3 at = part->GetAbsolutePosition();
        if (std::abs(point.x - at.x) <= part->GetScaledW() / 2.0f &&
            std::abs(point.y - at.y) <= part->GetScaledH() / 2.0f)
            return true;
    }
    return false;
}

void CTowerSelectionScreen_Phone::PassTapToTheMap()
{
    ClosePanel();
    // The managers read the same touch that closed the panel, so they must run before the input is
    // reset.
    if (m_pSystemPointers->m_pTowerManager)
        m_pSystemPointers->m_pTowerManager->ProcessInput(*m_pSystemPointers);
    if (m_pSystemPointers->m_pAircraftManager)
        m_pSystemPointers->m_pAircraftManager->ProcessInput(*m_pSystemPointers);
    m_pInput->Reset();
}

void CTowerSelectionScreen_Phone::ProcessInput(const GameTime&)
{
    if (!IsAtRest())
        return;
    for (CSpriteButton* close : {m_pCloseButton.get(), m_pCornerCloseButton.get()})
        close->ProcessInput();
    ProcessButtonInput();
    if (m_pInput->TouchHasFlags(0, TOUCH_ENDED))
    {
        const STouchPoint began = m_pInput->GetTouchPosition(0, TOUCH_SAMPLE_BEGAN);
        // Pick-up goes by where the touch began, and a successful one resets the input so that the
        // same tap does not also reach the map.
        if (CollectLocalCollectablesNear(*m_pSystemPointers, {began.x, began.y}, CollectablePickUpRadius))
            m_pInput->Reset();
    }
    // Asked again because the steps above may have reset the input or changed the screen's state.
    if (GetState() != STATE_RUNNING || !m_pInput->TouchHasFlags(0, TOUCH_ENDED))
        return;
    const STouchPoint start = m_pInput->GetTouchPosition(0, TOUCH_SAMPLE_BEGAN);
    const STouchPoint end = m_pInput->GetTouchPosition(0, TOUCH_SAMPLE_ENDED);
    // Both ends must lie off the panel: a drag from a tower out onto the map, or one from the map
    // onto the panel, does not close it.
    if (!IsOnPanel({start.x, start.y}) && !IsOnPanel({end.x, end.y}))
        PassTapToTheMap();
}

void CTowerSelectionScreen_Phone::Draw()
{
    m_pBackground->Draw(false);
    for (CSpriteButton* button : {m_pCornerCloseButton.get(), m_pCloseButton.get(), m_pInfoButton.get()})
        button->Draw(true);
    m_pNameBox->Draw(false);
    const CVec3 top = m_pTopRow->GetAbsolutePosition();
    // The clip is as wide as a row, hiding items scrolled past its ends, and starts a little above
    // the top row so that the labels there are not cut.
    DrawRowsAndSlots(top.x - m_pTopRow->GetHalfW(), top.y - m_pTopRow->GetHalfH() - LabelClipAbove,
                     m_pTopRow->GetW(), m_pBackground->GetScaledH() + LabelClipAbove, true);
}

void CTowerSelectionScreen_Phone::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    const std::string& name = button->GetName();
    // Whole division groups the items in fours, so items 4 to 7 share their targets: PageLeft goes
    // to 2 - 4 = -2 and PageRight to -4 - 6 = -10. More negative positions lie further along the
    // row.
    const int32_t centred = GetLeadingRow()->GetCentredIndex();
    if (name == "Close")
    {
        ClosePanel();
        m_pInput->Reset();
    }
    else if (name == "Info")
        OpenTowerInfo(m_pTouchedButton ? m_pTouchedButton->GetTowerType() : 0, false);
    else if (name == "PageLeft")
        PageRows(static_cast<float>(2 - PageItems * (centred / PageItems)));
    else if (name == "PageRight")
        PageRows(static_cast<float>(-PageItems * (centred / PageItems) - 6));
}

// Without a map there is no play area to build the no-drop zones from, so the drag is ignored. The
// panel closes only if placement really started; dragging a locked or too expensive tower leaves
// it open.
void CTowerSelectionScreen_Phone::ItemDraggedSideways(CDynamicScroller* scroller, int32_t index)
{
    if (!m_pGameScreen || !m_pGameScreen->GetMap())
        return;
    const SPlayArea area = m_pGameScreen->GetMap()->GetPlayArea();
    const auto H = static_cast<float>(CScreenInfo::GetInstance()->height);
    if (StartPlacement(ButtonAt(scroller, index), NoDropZones(area.MinX, area.MaxX, H)))
        ClosePanel();
}

void CTowerSelectionScreen_Phone::ItemTouched(CDynamicScroller* scroller, int32_t index)
{
    const float half = m_pNameBox->GetHalfH();
    // Offsets from the name box's centre: with a half height of 40 the name sits at -17 and the
    // price at 32.
    ShowTouchedTower(ButtonAt(scroller, index), {0.0f, 23.0f - half}, {0.0f, half - 8.0f});
}

// The end of a round leaves the panel open.
void CTowerSelectionScreen_Phone::HandleEvent(CRoundEndedEvent*) {}

void CTowerSelectionScreen_Phone::HandleEvent(CLostGameEvent*)
{
    ClosePanel();
}
