/*
 * Lays out and draws a two-column list panel that hangs partly off the right edge of the screen.
 * Init places an undrawn panel object, parents the headers, lists and backings to it, fills the
 * lists and subscribes to the tower events last. From then on the event handlers and a tapped
 * ConfirmYes refill the lists from scratch, while scrolling and list input are left to the base
 * class. Draw clips a list to its backing and puts arrows and agent counts on top. Uninit runs the
 * other way: events, base class, headers, then the panel.
 */
#include "Game/Screens/Hud/AbilitiesSelectionScreen_Phone5.h"

#include "Game/Objects/Maps/Map.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/Hud/TowerSelectionScreen_Phone5.h"
#include "Game/Screens/TowerPlacementScreen.h"
#include "Graphics/Render/RenderSystem.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Utilities/ScreenInfo.h"

#include <cmath>

namespace
{
constexpr const char* PanelAgentsIcon = "agents_icon";
constexpr const char* PanelAbilitiesIcon = "abilities_icon";
constexpr float PanelItemStep = 1.5f;
constexpr float PanelListWidth = 1.1f;
constexpr float PanelHeaderDrop = 0.55f;
constexpr float PanelBackgroundRise = 6.0f;
constexpr float PanelBackgroundWidth = 0.8f;
constexpr float PanelAgentClipRise = 4.0f;
} // namespace

CAbilitiesSelectionScreen_Phone5::CAbilitiesSelectionScreen_Phone5(CGameSystemPointers* pointers)
    : CAbilitiesSelectionScreen_Base(pointers)
{
}

CAbilitiesSelectionScreen_Phone5::~CAbilitiesSelectionScreen_Phone5()
{
    // Uninit unsubscribes as well; repeating it here covers a screen destroyed without Uninit,
    // which would otherwise stay registered as an observer.
    CObserver<CTowerAddedManualWeaponEvent>::Unsubscribe(m_pEventManager);
    CObserver<CTowerSpawnedEvent>::Unsubscribe(m_pEventManager);
    CObserver<CTowerLeveledUpEvent>::Unsubscribe(m_pEventManager);
}

void CAbilitiesSelectionScreen_Phone5::Init(const IScreenData* data)
{
    CAbilitiesSelectionScreen_Base::Init(data);
    SetupShared(data);
    m_pAbilityFont = m_pLabelFont;
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const auto W = static_cast<float>(screen.width);
    const auto H = static_cast<float>(screen.height);
    const float m = GetSideHudWidth();

    // This sprite only lends the panel its size and is gone when Init returns; the panel itself
    // has no picture.
    const CSprite frame(m_pTextureManager->GetSpriteInfoPtr(Sheet, PanelFrame), false, 0.0f, 0.0f);
    m_pPanel = std::make_unique<CBasePositionableObject>();
    m_pPanel->SetWH(frame.GetW(), frame.GetH());
    // The panel sticks out past the right screen edge by m, so P below is the width left in view.
    // With W = 1000, a panel 300 wide and m = 40, its centre is at 890, it spans 740 to 1040, and
    // P is 260.
    m_pPanel->SetXY(W - m_pPanel->GetHalfW() + m, H - m_pPanel->GetHalfH());
    CBasePositionableObject& panel = *m_pPanel;
    const float P = panel.GetScaledW() - m;

    m_pInfoButton = MakeButton(InfoName, "info_button", nullptr, 0.0f, 0.0f);
    m_pInfoButton->SetAlignment(SPRITE_ALIGN_RIGHT, SPRITE_ALIGN_BOTTOM);
    // The button sits outside the panel, its bottom right corner a tenth of its own size away from
    // the panel's visible left edge and from the screen's bottom. With W = 1000, P = 260 and a
    // button 50 wide, x is 735.
    m_pInfoButton->SetXY(W - P - m_pInfoButton->GetScaledW() / 10.0f, H - m_pInfoButton->GetScaledH() / 10.0f);
    m_pInfoButton->SetVisible(HasScreenEntry(m_pGameScreen ? m_pGameScreen->m_ScreenTable : m_ScreenTable,
                                             "InfoBoxPopUp"));

    const bool sandbox = IsSandbox();
    // Offsets are from the panel's centre, and the middle of the visible part lies m / 2 to the
    // left of it. With P = 260 and m = 40 the columns land at -77.2 and 42.4; in Sandbox the
    // abilities column takes the visible middle, -20.
    const float columnX[2] = {-0.22f * P - m / 2.0f, sandbox ? -m / 2.0f : 0.24f * P - m / 2.0f};
    const char* icons[2] = {PanelAgentsIcon, PanelAbilitiesIcon};
    SSpriteInfo* box = m_pTextureManager->GetSpriteInfoPtr(Sheet, HeaderFrame);
    const float h = CSprite(box, false, 0.0f, 0.0f).GetScaledH();
    // The header's height h is the unit of the layout: one item takes 1.5 h, so the window of five
    // is 7.5 h tall.
    const float L = PanelItemStep * h;
    for (eList list : {AgentList, AbilityList})
    {
        auto header = std::make_unique<CSprite>(box, false, columnX[list], 0.0f);
        // Measured down from the panel's top edge and cut to a whole pixel: a header 60 high has
        // its centre 33 below that edge.
        header->SetY(std::trunc(header->GetScaledH() * PanelHeaderDrop) - panel.GetHalfH());
        header->SetParent(&panel);
        if (list == AbilityList || !sandbox)
            (new CSprite(m_pTextureManager->GetSpriteInfoPtr(Sheet, icons[list]), false, 0.0f, 0.0f))
                ->SetParent(header.get());
        m_Headers[list] = std::move(header);
        MakeList(list, &panel, columnX[list], L / 2.0f, PanelListWidth * h, WindowItems * L, CVec2(0.0f, L),
                 list == AgentList ? 0.5f : 0.0f);
        auto background = std::make_unique<CSprite>(m_pTextureManager->GetSpriteInfoPtr(Sheet, ListBackground),
                                                    false, columnX[list], L / 2.0f - PanelBackgroundRise);
        // After the quarter turn the sprite's width runs down the screen, so the first scale
        // factor below shortens the backing's height and leaves its breadth alone.
        background->SetAngle(90.0f);
        background->SetScale(PanelBackgroundWidth, 1.0f);
        background->SetParent(&panel);
        m_ListBackgrounds[list] = std::move(background);
    }
    FillListsAndMakeArrows(
        [](CDynamicScroller& list, CSpriteButton& up, CSpriteButton& down)
        {
            // The offsets count from the list's centre. For a list with a half height of 225 and
            // arrows with 20, the up arrow goes to -250, leaving a gap of 5, and the down arrow to
            // 237, overlapping the list's end by 8.
            up.SetAngle(90.0f);
            down.SetAngle(90.0f);
            up.SetY(-5.0f - list.GetHalfH() - up.GetHalfH());
            down.SetY(list.GetHalfH() + down.GetHalfH() - 8.0f);
        });
    Process(GameTime());
    // Subscribing comes last because the handlers refill the lists at once, and these must exist
    // by then.
    CObserver<CTowerAddedManualWeaponEvent>::Subscribe(m_pEventManager);
    CObserver<CTowerSpawnedEvent>::Subscribe(m_pEventManager);
    CObserver<CTowerLeveledUpEvent>::Subscribe(m_pEventManager);
}

void CAbilitiesSelectionScreen_Phone5::Uninit()
{
    // Events are cut off before the base class shuts down, so no handler can refill lists that are
    // being taken apart.
    CObserver<CTowerAddedManualWeaponEvent>::Unsubscribe(m_pEventManager);
    CObserver<CTowerSpawnedEvent>::Unsubscribe(m_pEventManager);
    CObserver<CTowerLeveledUpEvent>::Unsubscribe(m_pEventManager);
    CAbilitiesSelectionScreen_Base::Uninit();
    for (auto& header : m_Headers)
        if (header)
        {
            // The icon was created with a bare new and is known only to its header, so it has to
            // go before the header does.
            header->DestroyChildren();
            header.reset();
        }
    // The panel is the parent of the headers and backings, so it is released after them.
    m_pPanel.reset();
}

bool CAbilitiesSelectionScreen_Phone5::IsArrowAtEnd(bool next, int32_t centred, int32_t count) const
{
    // Indices start at 0 and the window shows two items on either side of the centred one. With 12
    // items the last page is centred on 9 (items 7 to 11) and the first on 2 (items 0 to 4). With
    // five or fewer, both arrows are at their end when item 2 is centred.
    return next ? centred >= count - 3 : centred <= 2;
}

std::vector<SPlacementZone> CAbilitiesSelectionScreen_Phone5::NoDropZones() const
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    // The zones come from the tower panel's own calculation, fed with this panel's width, so both
    // panels follow one rule for refusing drops.
    return CTowerSelectionScreen_Phone5::NoDropZones(static_cast<float>(screen.width),
                                                     static_cast<float>(screen.height), m_pPanel->GetScaledW(),
                                                     GetSideHudWidth());
}

void CAbilitiesSelectionScreen_Phone5::Process(const GameTime& time)
{
    ProcessLists(time);
}

void CAbilitiesSelectionScreen_Phone5::ProcessInput(const GameTime& time)
{
    ProcessListInput();
}

void CAbilitiesSelectionScreen_Phone5::ButtonPressed(CBaseButton* button, SButtonCB& callback)
{
    // The base class handles the press first, so the refill below reads the state it leaves
    // behind.
    CAbilitiesSelectionScreen_Base::ButtonPressed(button, callback);
    if (callback.event == BUTTON_EVENT_TAPPED && button->GetName() == "ConfirmYes")
        FillAgentList();
}

// A positive shift moves the clip window up without resizing it. A backing 320 by 100 after
// scaling, centred at (900, 300), with a shift of 4 gives a window at (850, 136) that is 100 wide
// and 320 high.
void CAbilitiesSelectionScreen_Phone5::DrawClipped(eList list, float shift)
{
    const CSprite& background = *m_ListBackgrounds[list];
    const CVec3 at = const_cast<CSprite&>(background).GetAbsolutePosition();
    // The backing lies turned by a quarter: its width runs down the screen.
    const float w = background.GetScaledH();
    const float h = background.GetScaledW();
    RenderSystem::PushScissor(at.x - w / 2.0f, at.y - h / 2.0f - shift, w, h);
    m_Lists[list]->Draw(true);
    RenderSystem::PopScissor();
}

void CAbilitiesSelectionScreen_Phone5::Draw()
{
    // The panel is never drawn, so its matrix is brought up to date here, before the children
    // placed relative to it are drawn.
    m_pPanel->UpdateMatrix(false);
    if (m_pInfoButton && m_pInfoButton->IsVisible())
        m_pInfoButton->Draw(true);
    for (eList list : {AgentList, AbilityList})
    {
        if (list == AgentList && !HasAgentList())
            continue;
        m_Headers[list]->Draw(true);
        m_ListBackgrounds[list]->Draw(true);
        DrawClipped(list, list == AgentList ? PanelAgentClipRise : 0.0f);
    }
    // Arrows are drawn outside the clip windows, since they reach beyond the ends of their lists.
    for (const auto& arrows : m_Arrows)
        for (const auto& arrow : arrows)
            if (arrow)
                arrow->Draw(true);
    if (!HasAgentList())
        return;
    const CDynamicScroller& agents = *m_Lists[AgentList];
    const CVec3 at = const_cast<CDynamicScroller&>(agents).GetAbsolutePosition();
    // The counts get a clip window as wide as the whole panel, so they may overhang their column
    // sideways but still vanish at the top and bottom of the list.
    RenderSystem::PushScissor(m_pPanel->GetAbsolutePosition().x - m_pPanel->GetHalfW(), at.y - agents.GetHalfH(),
                              m_pPanel->GetScaledW(), agents.GetH());
    DrawAgentCounts();
    RenderSystem::PopScissor();
}

void CAbilitiesSelectionScreen_Phone5::HandleEvent(CTowerAddedManualWeaponEvent* /*event*/)
{
    // A new hand-fired weapon can affect both columns; the two tower events below refill the
    // agents alone.
    FillAgentList();
    FillAbilityList();
}

void CAbilitiesSelectionScreen_Phone5::HandleEvent(CTowerSpawnedEvent* /*event*/)
{
    FillAgentList();
}

void CAbilitiesSelectionScreen_Phone5::HandleEvent(CTowerLeveledUpEvent* /*event*/)
{
    FillAgentList();
}
