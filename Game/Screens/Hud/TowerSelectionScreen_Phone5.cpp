/*
 * Lays out two synchronised tower columns with a fixed slot under each, and turns touches on them
 * into a placement, a name display or the tower information. Init builds the pieces around an
 * invisible root object and subscribes to events last; Uninit undoes this in reverse. A drag hides
 * the button's icon, and the placement event later finds that button by its hidden icon. The
 * active button is a borrowed pointer shared by the touch, drag and Info paths, so it is cleared
 * before the buttons go.
 */
#include "Game/Screens/Hud/TowerSelectionScreen_Phone5.h"

#include "BaseApplication/GameTime.h"
#include "BaseApplication/Input.h"
#include "Events/EventManager.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/TowerPlacementScreen.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Math/MathHelper.h"
#include "Utilities/ScreenInfo.h"

#include <cmath>

namespace
{
constexpr const char* ColumnInfoFrame = "info_button";
constexpr const char* ColumnPageUpFrame = "scroll_arrow_left";
constexpr const char* ColumnPageDownFrame = "scroll_arrow_right";
constexpr float ColumnSpacingBoxes = 1.2f;
constexpr int32_t ColumnVisibleItems = 4;
constexpr float ColumnY = 10.0f;
constexpr float ColumnStartMargin = -1.0f;
// One less than the visible count, so a page step keeps one item of the previous view on screen.
constexpr int32_t ColumnPageItems = 3;
constexpr int32_t ColumnFirstCentredItem = 1;
constexpr float ColumnPageInset = 12.0f;
constexpr float ColumnClipLeft = 20.0f;
// The two towers put on the lane hide the Info button while they are placed.
constexpr uint64_t LaneTowers = TowerType::RoadSpikes | TowerType::ExplodingPineapple;
} // namespace

CTowerSelectionScreen_Phone5::CTowerSelectionScreen_Phone5(CGameSystemPointers* pointers)
    : CTowerSelectionScreen_Base(ScreenName, pointers)
{
}

CTowerSelectionScreen_Phone5::~CTowerSelectionScreen_Phone5() = default;

// The third rectangle is the column itself; the others cover the bottom left corner, the strip
// left of the column's foot, its top left side and the top left corner. Y grows downwards, so
// height - 50 to height is the bottom strip.
std::vector<SPlacementZone> CTowerSelectionScreen_Phone5::NoDropZones(float width, float height,
                                                                      float columnWidth, float sideBorder)
{
    // The left edge of the column as Init places it. With width 1000, column width 200 and border
    // 30 it is 830, and the column's zone runs to 1030, past the screen edge.
    const float edge = width - columnWidth + sideBorder;
    return {{0.0f, 60.0f, height - 50.0f, height},
            {edge - 60.0f, edge, height - 50.0f, height},
            {edge, edge + columnWidth, 0.0f, height},
            {edge - 55.0f, edge, 0.0f, 80.0f},
            {0.0f, 50.0f, 0.0f, 60.0f}};
}

// Init and ItemDraggedSideways both take the border from here, so the no-drop zones stay in line
// with the drawn column.
float CTowerSelectionScreen_Phone5::SideBorder() const
{
    return GetSideHudWidth();
}

void CTowerSelectionScreen_Phone5::Init(const IScreenData* data)
{
    CTowerSelectionScreen_Base::Init(data);
    SetupShared(data);
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const auto W = static_cast<float>(screen.width);
    const auto H = static_cast<float>(screen.height);
    const float side = SideBorder();

    // A temporary sprite, made just to measure the side frame; the root takes its size and the
    // sprite is gone when Init returns.
    const CSprite frame(m_pTextureManager->GetSpriteInfoPtr(CTowerSelectionButtons::Sheet, SideFrame), false,
                        0.0f, 0.0f);
    m_pRoot = std::make_unique<CBasePositionableObject>();
    m_pRoot->SetWH(frame.GetW(), frame.GetH());
    // Sits on the bottom edge and hangs over the right edge by the border, so only the root's
    // width less the border is visible.
    m_pRoot->SetXY(W - m_pRoot->GetHalfW() + side, H - m_pRoot->GetHalfH());
    CBasePositionableObject& root = *m_pRoot;

    m_pInfoButton = MakeButton("Info", ColumnInfoFrame, nullptr, 0.0f, 0.0f);
    m_pInfoButton->SetAlignment(SPRITE_ALIGN_RIGHT, SPRITE_ALIGN_BOTTOM);
    // Has no parent, so these are screen coordinates: the button's bottom right corner lies a
    // tenth of its own size away from the column's left edge and the screen's bottom.
    m_pInfoButton->SetXY(W - root.GetScaledW() + side - m_pInfoButton->GetScaledW() / 10.0f,
                         H - m_pInfoButton->GetScaledH() / 10.0f);
    ShowInfoButton(true);

    MakeNameBox(&root, false);
    // Children are placed from the root's centre. Since the border is cut off on the right, the
    // middle of the visible part is half a border left of that centre; the y puts the box's top at
    // the root's top.
    m_pNameBox->SetXY(-side / 2.0f, m_pNameBox->GetHalfH() - root.GetHalfH());
    m_pPriceText->SetXY(0.0f, 8.0f);

    const float spacing = MathHelper::Round(ColumnSpacingBoxes * BoxWidth());
    // For a root 200 wide and a border of 30, inner is 170, leftX is -37.4 - 15 = -52.4 and rightX
    // is 40.8 - 15 = 25.8.
    const float inner = std::trunc(root.GetScaledW() - side);
    const float leftX = -0.22f * inner - side / 2.0f;
    const float rightX = 0.24f * inner - side / 2.0f;
    // The slot's centre is about 0.6 of a box above the root's bottom, which leaves a gap of a
    // tenth of a box under it.
    const float slotY = root.GetHalfH() - std::trunc(0.6f * BoxHeight());
    const CVec2 along(0.0f, spacing);
    const float columnW = ColumnSpacingBoxes * BoxWidth();
    m_pTopRow = MakeScroller(&root, leftX, ColumnY, columnW, ColumnVisibleItems * spacing, along);
    m_pBottomRow = MakeScroller(&root, rightX, ColumnY, columnW, ColumnVisibleItems * spacing, along);
    m_pFixedTopSlot = MakeScroller(&root, leftX, slotY, 0.8f * BoxWidth(), BoxHeight(), along);
    m_pFixedBottomSlot = MakeScroller(&root, rightX, slotY, 0.8f * BoxWidth(), BoxHeight(), along);
    for (CDynamicScroller* slot : {m_pFixedTopSlot.get(), m_pFixedBottomSlot.get()})
        slot->SetScrollLimits(SCROLL_LIMIT_ITEM_COUNT, 0.0f, 0.0f);

    LoadOrderFiles();
    CDynamicScroller* leading = GetLeadingRow();
    for (CDynamicScroller* column : {m_pTopRow.get(), m_pBottomRow.get()})
    {
        // The leading row alone is held to its visible area. The other is left free because
        // SynchroniseRows handles the two together, and a limit of its own could hold it back.
        column->SetScrollLimits(column == leading ? SCROLL_LIMIT_VISIBLE_AREA : SCROLL_LIMIT_FREE,
                                ColumnStartMargin, 0.0f);
        column->SetScrollPosition(0.0f);
        column->SetForcePress(true, HardPressForce, HardPressSeconds);
    }

    m_pPageBack = MakeButton("PageLeft", ColumnPageUpFrame, m_pTopRow.get(), 0.0f, 0.0f);
    m_pPageForward = MakeButton("PageRight", ColumnPageDownFrame, m_pTopRow.get(), 0.0f, 0.0f);
    // The page buttons are children of the left column, so half the distance between the columns
    // puts them midway. They reuse the sideways arrows, turned by 90 degrees.
    const float pageX = (rightX - leftX) / 2.0f;
    const float columnHalfH = m_pBottomRow->GetHalfH();
    for (CSpriteButton* page : {m_pPageBack.get(), m_pPageForward.get()})
        page->SetAngle(90.0f);
    m_pPageBack->SetXY(pageX, ColumnPageInset - columnHalfH - m_pPageBack->GetHalfH());
    m_pPageForward->SetXY(pageX, columnHalfH + m_pPageForward->GetHalfH() - ColumnPageInset);

    RestoreScrollPosition();
    SynchroniseRows(ColumnFirstCentredItem);
    RefreshButtonStates(false);
    // Subscribing comes last because the handlers walk the scrollers and use the Info button,
    // which must exist by then.
    CObserver<CTowerPlacementDone>::Subscribe(m_pEventManager);
    CObserver<CTowerUnlockedEvent>::Subscribe(m_pEventManager);
}

void CTowerSelectionScreen_Phone5::Uninit()
{
    CObserver<CTowerPlacementDone>::Unsubscribe(m_pEventManager);
    CObserver<CTowerUnlockedEvent>::Unsubscribe(m_pEventManager);
    // Points at a button owned elsewhere, so it is dropped before the shared parts are deleted.
    // The root goes after them, as they were made with it as their parent.
    m_pActiveButton = nullptr;
    DeleteSharedParts();
    m_pRoot.reset();
    CTowerSelectionScreen_Base::Uninit();
}

void CTowerSelectionScreen_Phone5::Process(const GameTime& time)
{
    ProcessOwnButtons(time);
    RefreshButtonStates(true);
    // This call covers the two columns; the fixed slots do not scroll with them and are processed
    // separately below.
    SynchroniseRows(ColumnFirstCentredItem, time);
    for (CDynamicScroller* slot : {m_pFixedTopSlot.get(), m_pFixedBottomSlot.get()})
        slot->Process(time);
}

void CTowerSelectionScreen_Phone5::ProcessInput(const GameTime&)
{
    ProcessButtonInput();
}

void CTowerSelectionScreen_Phone5::Draw()
{
    m_pInfoButton->Draw(true);
    m_pNameBox->Draw(false);
    const CVec3 left = m_pTopRow->GetAbsolutePosition();
    // The area is widened to the left and across the root, but is exactly as high as the column,
    // so that items scrolled beyond its top or bottom are cut off.
    DrawRowsAndSlots(left.x - m_pTopRow->GetHalfW() - ColumnClipLeft, left.y - m_pTopRow->GetHalfH(),
                     m_pRoot->GetScaledW() + ColumnClipLeft, m_pTopRow->GetH(), true);
}

// Paging snaps to multiples of three through integer division, and positions fall as the list
// advances. With item 4 centred, 4 / 3 gives page 1: PageLeft goes to -1.5 - (3 - 3) = -1.5 and
// PageRight to -1.5 - (3 + 3) = -7.5. Info without an active button asks for tower type 0.
void CTowerSelectionScreen_Phone5::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    const std::string& name = button->GetName();
    const int32_t centred = GetLeadingRow()->GetCentredIndex();
    const float first = -1.5f;
    if (name == "Info")
        OpenTowerInfo(m_pActiveButton ? m_pActiveButton->GetTowerType() : 0, false);
    else if (name == "PageLeft")
        PageRows(first - static_cast<float>(ColumnPageItems * (centred / ColumnPageItems) - ColumnPageItems));
    else if (name == "PageRight")
        PageRows(first - static_cast<float>(ColumnPageItems * (centred / ColumnPageItems) + ColumnPageItems));
}

void CTowerSelectionScreen_Phone5::ItemDraggedSideways(CDynamicScroller* scroller, int32_t index)
{
    CTowerSelectionButtons* button = ButtonAt(scroller, index);
    if (!button || button->GetState() != eAvailable)
        return;
    // Set before the placement is tried, so the button stays the active one even if StartPlacement
    // refuses.
    m_pActiveButton = button;
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const auto zones = NoDropZones(static_cast<float>(screen.width), static_cast<float>(screen.height),
                                   m_pRoot->GetScaledW(), SideBorder());
    if (!StartPlacement(button, zones))
        return;
    // Done only once the placement has started. The hidden icon is also the mark by which the
    // placement event finds this button again.
    button->SetIconHidden(true);
    if (button->GetTowerType() & LaneTowers)
        ShowInfoButton(false);
}

// Unlike a drag, a touch does not check the button's state, so a tower that cannot be placed still
// becomes active and shows its name.
void CTowerSelectionScreen_Phone5::ItemTouched(CDynamicScroller* scroller, int32_t index)
{
    CTowerSelectionButtons* button = ButtonAt(scroller, index);
    if (!button)
        return;
    m_pActiveButton = button;
    ShowTouchedTower(button, {0.0f, -12.0f}, {0.0f, 14.0f});
}

void CTowerSelectionScreen_Phone5::ItemForcePressed(CDynamicScroller* scroller, int32_t index)
{
    const CTowerSelectionButtons* button = ButtonAt(scroller, index);
    // The open check keeps a further hard press from opening the information a second time.
    if (button && !IsTowerInfoOpen())
        OpenTowerInfo(button->GetTowerType(), true);
}

void CTowerSelectionScreen_Phone5::HandleEvent(CTowerPlacementDone* event)
{
    // The player goes on placing the same tower, so the icon stays hidden and the button active.
    if (event->Placed && event->Continuing)
        return;
    for (CDynamicScroller* scroller : Scrollers())
    {
        for (int32_t i = 0; scroller && i < scroller->GetItemCount(); ++i)
        {
            CTowerSelectionButtons* button = ButtonAt(scroller, i);
            if (!button || !button->IsIconHidden())
                continue;
            // After a placement the icon returns from the small scale; after a cancelled one it
            // reappears with its scale untouched.
            if (event->Placed)
                button->GetIcon()->SetScale(PlacedIconScale, PlacedIconScale);
            button->SetIconHidden(false);
        }
    }
    m_pActiveButton = nullptr;
    ShowInfoButton(true);
}

void CTowerSelectionScreen_Phone5::HandleEvent(CTowerUnlockedEvent* event)
{
    const STowerInfo* info = m_pSystemPointers->m_pTowerFactory->GetTowerInfo(event->TowerType);
    // Path 0 and level 0 mean the tower itself. Upgrade unlocks, and towers already shown while
    // locked, leave the columns as they are.
    if (info && info->HideWhenLocked && event->Path == 0 && event->Level == 0)
        ReloadColumns();
}

void CTowerSelectionScreen_Phone5::ReloadColumns()
{
    // Both pointers may refer to buttons about to be removed, so they are cleared first. The fixed
    // slots are not reloaded.
    m_pActiveButton = nullptr;
    m_pTouchedButton = nullptr;
    for (CDynamicScroller* column : {m_pTopRow.get(), m_pBottomRow.get()})
        while (column->GetItemCount() > 0)
            column->RemoveItem(0);
    LoadTowerOrder(m_pGameScreen, m_pTopRow.get(), OrderFilePath(TopOrderFile));
    LoadTowerOrder(m_pGameScreen, m_pBottomRow.get(), OrderFilePath(BottomOrderFile));
    RestoreScrollPosition();
    SynchroniseRows(ColumnFirstCentredItem);
    RefreshButtonStates(false);
}
