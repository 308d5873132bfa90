/*
 * Combines a card scroller, a particle emitter, a thick line and a fading card, with m_helper
 * running the timed transitions between them. LoadAssets builds everything, Start sets the
 * transitions going, and Process advances the helper before the scene so that a frame shows the
 * values just computed. Scene objects are kept by m_nodes and reached through plain pointers,
 * while the emitter stands outside the scene and is processed and drawn on its own. Ended
 * transitions come back through HandleEvent, which ends the scroller's intro.
 */
#include "Demo/WidgetsDemoScreen.h"

#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteScrollerItem.h"
#include "Graphics/Objects/ThickLines.h"
#include "Math/MathHelper.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

#include <cmath>

namespace
{
constexpr const char* CardIcons[] = {"icon_star", "icon_heart", "icon_coin",  "icon_play", "icon_tick",
                                     "icon_info", "icon_pause", "icon_close", "icon_star"};
constexpr float CardSpacing = 76.0f;
constexpr float RingRadius = 6.0f;
constexpr int32_t EmitterSeed = 2024;
const CRGBA Sparkle(255, 214, 90, 255);
const CRGBA Rope(242, 96, 84, 255);
} // namespace

CVec2 CWidgetsDemoScreen::SRing::Sample(float t) const
{
    // Maps t to a point on the circle's edge, never inside it: a t of 0.25 gives 90 degrees, 6
    // units from the centre.
    return CVec2::FromAngle(t * 360.0f, RingRadius);
}

CWidgetsDemoScreen::CWidgetsDemoScreen() : CBaseScreen(Name) {}

CWidgetsDemoScreen::~CWidgetsDemoScreen() = default;

// The position is relative to the parent. The sprite is kept by m_nodes, so callers must not
// delete the pointer they get.
CSprite* CWidgetsDemoScreen::AddSprite(CBasePositionableObject& parent, const char* sheet, const char* name,
                                       float x, float y)
{
    return m_nodes.Add<CSprite>(parent, m_pTextureManager->GetSpriteInfoPtr(sheet, name), false, x, y);
}

void CWidgetsDemoScreen::LoadAssets()
{
    // These sheets are listed for after the splash screen, which this demo goes without.
    if (!m_pTextureManager->TextureExists("shared_sheet"))
        m_pTextureManager->LoadTextureXMLFile("Assets/Textures/FullSpriteInfo.xml", false);
    for (const char* sheet : Sheets)
        StartUsingAsset(CAssetBag::Texture, sheet);
    CObserver<CTransitionHelperEvent_TransitionEnded>::Subscribe(m_pEventManager);
    // Has to exist before the Build methods run, as BuildScroller and BuildCard add their cells to
    // it.
    m_helper = std::make_unique<CTransitionHelper>(m_pTransitions, Name, m_pEventManager);

    const CScreenInfo& info = *CScreenInfo::GetInstance();
    const float width = static_cast<float>(info.width), height = static_cast<float>(info.height);
    auto* background = m_nodes.Add<CColouredQuad>(m_scene, width * 0.5f, height * 0.5f, width, height);
    background->SetColour(CRGBA(static_cast<int>(BackgroundColour[0]), static_cast<int>(BackgroundColour[1]),
                                static_cast<int>(BackgroundColour[2]), 255),
                          CColouredQuad::AllCorners);
    BuildScroller(width, height);
    BuildEmitter(width, height);
    BuildLine(width, height);
    BuildCard(width, height);
}

void CWidgetsDemoScreen::BuildScroller(float width, float height)
{
    m_scroller =
        m_nodes.Add<CDynamicScroller>(m_scene, this, width * 0.5f, height * 0.16f, width * 0.92f, 76.0f);
    m_scroller->SetItemSpacing(CVec2(CardSpacing, 0.0f));
    // Spacing, item length and wheel step share one constant, so they stay in line with each other
    // when it is changed.
    m_scroller->SetItemLength(CardSpacing);
    m_scroller->SetSnapToItems(true);
    m_scroller->SetFling(true, 200.0f, 1.5f);
    m_scroller->SetDoubleTap(true, 0.25f);
    m_scroller->SetWheel(CardSpacing, true);
    m_scroller->AddDelegate(this);
    for (const char* icon : CardIcons)
    {
        // The item owns its card; the node list keeps the icon on the card.
        auto* card =
            new CSprite(m_pTextureManager->GetSpriteInfoPtr("ui", "button_square"), false, 0.0f, 0.0f);
        AddSprite(*card, "ui", icon, 0.0f, 0.0f);
        auto* item = new CSpriteScrollerItem(card);
        item->SetWH(card->GetW(), card->GetH());
        item->SetClipToScroller(true);
        m_scroller->AddItem(item);
    }
    m_scroller->SetScrollLimits(SCROLL_LIMIT_ITEM_COUNT, 0.0f, 0.5f);
    // The cell writes to m_introPosition and not to the scroller; Process copies the value over,
    // which lets a drag take precedence. It runs from 0 to -3.
    m_helper->AddCell(GROUP_SCROLL_INTRO, TRANSITION_CELL_FLOAT, &m_introPosition, "", {}, {}, false, 0.0f,
                      IntroScrollPosition, 1.0f, 0.2f, false, TRANSITION_QUAD_OUT, true);
}

void CWidgetsDemoScreen::BuildEmitter(float width, float height)
{
    m_emitter = std::make_unique<PARTICLES::CParticleEmitter>(
        CVec2(width * 0.17f, height * 0.55f),
        m_pTextureManager->GetSpriteInfoPtr("shared_sheet", "sparkle_shared"), nullptr);
    m_emitter->SetSeed(EmitterSeed);
    m_emitter->SetEmitInterval(0.03f, false);
    m_emitter->SetParticlesPerEmission(2);
    // The emitter is given the address of a member, which stays valid for as long as the screen
    // lives.
    m_emitter->SetSpawnArea(&m_ring);
    m_emitter->SetColour(Sparkle);
    m_emitter->ranges.lifetime = {1.2f, 0.3f};
    m_emitter->ranges.speed = {70.0f, 30.0f};
    m_emitter->ranges.scale = {0.8f, 0.35f};
    m_emitter->ranges.spin = {0.0f, 200.0f};
    m_emitter->ranges.damping = {0.7f, 0.1f};
    m_fade = std::make_unique<PARTICLES::CFadeWithGrav>(CVec2(0.0f, 60.0f));
    // The emitter is handed a raw pointer while m_fade keeps ownership, so the modifier must
    // outlive the emitter.
    m_emitter->AddModifier(m_fade.get());
}

void CWidgetsDemoScreen::BuildLine(float width, float height)
{
    // A rope swinging down and up, thickest in the middle, with a kink near its end.
    m_line = m_nodes.Add<CThickLines>(m_scene, CVec2(width * 0.82f, height * 0.55f), Rope);
    m_line->SetFrame(m_pTextureManager->GetSpriteInfoPtr("shared_sheet", "rope"));
    const float span = width * 0.28f;
    const int points = 14;
    for (int i = 0; i <= points; ++i)
    {
        // The loop includes both ends: 15 points make 14 segments, with u running from 0 to 1.
        const float u = static_cast<float>(i) / points;
        const float y =
            std::sin(u * 2.0f * MathHelper::Pi) * height * 0.12f + (i == points - 2 ? 12.0f : 0.0f);
        // Subtracting 0.5 centres the rope on its object. The thickness is 2.5 at both ends, where
        // the sine is zero, and 2.5 + 3.5 = 6 at the middle point, i = 7.
        m_line->AddPoint(CVec2((u - 0.5f) * span, y), 2.5f + 3.5f * std::sin(u * MathHelper::Pi));
    }
    // Called once after the last point, not for each point added.
    m_line->Rebuild();
}

void CWidgetsDemoScreen::BuildCard(float width, float height)
{
    m_card = AddSprite(m_scene, "ui", "panel", width * 0.5f, height * 0.62f);
    m_card->SetScale(0.6f, 0.6f);
    // Positions on the card are relative to its centre and are scaled down with it: the star sits
    // 40 units above, the bar 52 below.
    AddSprite(*m_card, "ui", "icon_star", 0.0f, -40.0f)->SetScale(1.4f, 1.4f);
    m_helper->AddCell(GROUP_CARD_FADE, TRANSITION_CELL_SPRITE_ALPHA, m_card, "", {}, {}, true, 1.0f,
                      FadedAlpha, 1.0f, 0.25f, false, TRANSITION_LINEAR, true);
    const CVec2 barAt(0.0f, 52.0f);
    m_nodes.Add<CCompoundSprite>(*m_card, barAt,
                                 m_pTextureManager->LoadCompound(LayoutFolder, "xp_progress_bar.json", false),
                                 nullptr);
    // A sibling over the bar, not a child of its track: the bar's static actors are baked and do
    // not pass their placement on to children.
    CSprite* fill = AddSprite(*m_card, "shared_sheet", "probar_fill", barAt.x, barAt.y);
    // The fill is drawn to the track's inner width and grows from its left end.
    fill->SetX(barAt.x - fill->GetHalfW());
    // With its left edge as the anchor, the fill can be scaled without that edge moving. The x set
    // above makes up for the change of anchor, half the width to the left.
    fill->SetXAlignment(SPRITE_ALIGN_LEFT);
    // Only the horizontal scale changes, from 0 to 1; the vertical one stays at 1 throughout.
    m_helper->AddCell(GROUP_BAR_FILL, TRANSITION_CELL_SPRITE_SCALE, fill, "", {0.0f, 1.0f, 0, 0},
                      {1.0f, 1.0f, 0, 0}, false, 0.0f, 1.0f, 1.5f, 0.3f, false, TRANSITION_QUAD_IN_OUT, true);
    // Makes the bar fill over and over, where the intro and the fade keep their default limit.
    m_helper->GetGroup(GROUP_BAR_FILL)->repeatLimit = -1;
}

void CWidgetsDemoScreen::Start()
{
    CBaseScreen::Start();
    // Set before the group starts, so that its end event finds the flag to clear.
    m_introRunning = true;
    for (const int32_t group : {GROUP_SCROLL_INTRO, GROUP_CARD_FADE, GROUP_BAR_FILL})
        m_helper->Start(group, 1.0f);
}

void CWidgetsDemoScreen::Uninit()
{
    CObserver<CTransitionHelperEvent_TransitionEnded>::Unsubscribe(m_pEventManager);
    // The helper's cells point at the card, the fill and m_introPosition, so it goes before the
    // objects do. The emitter likewise goes before the modifier it points to.
    m_helper.reset();
    m_emitter.reset();
    m_fade.reset();
    m_scroller = nullptr;
    m_line = nullptr;
    m_card = nullptr;
    m_scene.RemoveAllChildren();
    m_nodes.Clear();
    CBaseScreen::Uninit();
}

void CWidgetsDemoScreen::ProcessInput(const GameTime& time)
{
    m_scroller->ProcessTouches(time);
}

void CWidgetsDemoScreen::Process(const GameTime& time)
{
    m_helper->Process(time);
    // A drag holds the intro back but does not cancel it: if the finger lifts before the group has
    // ended, the next frame puts the scroller back on the glide.
    if (m_introRunning && !m_scroller->IsDragging())
        m_scroller->SetScrollPosition(m_introPosition);
    // The scroller is processed as a node of the scene.
    m_scene.ProcessRecursive(time);
    m_emitter->Process(time.deltaSeconds);
}

void CWidgetsDemoScreen::Draw()
{
    m_scene.Draw(true);
    // Drawn after the scene, so the sparkles lie over everything in it.
    m_emitter->Draw();
}

void CWidgetsDemoScreen::ItemTapped(CDynamicScroller* scroller, int32_t index)
{
    SKY_LOG("Widgets demo: card %d tapped", index);
    // Drops a pulse that may still be running, so that quick taps restart it and do not pile up
    // cells in the group.
    m_helper->RemoveGroup(GROUP_PULSE);
    m_helper->AddScaleCell(GROUP_PULSE, scroller->GetItem(index), TRANSITION_BACK_OUT, true, 0.35f, 0.0f,
                           CVec2(1.25f, 1.25f), CVec2(1.0f, 1.0f));
    m_helper->Start(GROUP_PULSE, 1.0f);
}

void CWidgetsDemoScreen::ItemDoubleTapped(CDynamicScroller* scroller, int32_t index)
{
    SKY_LOG("Widgets demo: card %d double-tapped", index);
    // Scroll positions count in cards and run negative: index 3 gives -3, the same place where the
    // intro stops.
    scroller->SetScrollPosition(static_cast<float>(-index));
}

void CWidgetsDemoScreen::HandleEvent(CTransitionHelperEvent_TransitionEnded* event)
{
    // Other helpers may send this event type too, and their group ids could coincide with the ones
    // used here.
    if (event->helper != m_helper.get())
        return;
    if (event->groupId == GROUP_SCROLL_INTRO)
        m_introRunning = false;
    // The bar's group repeats without end and would fill the log.
    if (event->groupId != GROUP_BAR_FILL)
        SKY_LOG("Widgets demo: transition group %d ended", event->groupId);
}
