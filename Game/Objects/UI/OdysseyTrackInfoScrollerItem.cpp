/*
 * Builds and runs one card of the strip. A constructor sets the main picture and hangs it in a
 * container placed at the card's offset; BuildParts then adds the parts that depend on the card's
 * place in its scroller, in coordinates relative to that container. SetAsCurrent starts the ship
 * and the labels, and OpenChest plays the chest. The public current and completed flags are set
 * from outside and decide what Draw shows, while Process keeps the animations moving. Labels have
 * a draw call of their own, separate from Draw.
 */
#include "Game/Objects/UI/OdysseyTrackInfoScrollerItem.h"

#include "BaseApplication/BasePointers.h"
#include "Game/Managers/OdysseyManager.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/Sprite.h"
#include "Utilities/Logger.h"

#include <cmath>

namespace
{
constexpr float ThumbnailTilt = 4.0f;
constexpr float ChestX = 80.0f;
constexpr float LabelOffsetY = 30.0f;
constexpr float LabelShowDelay = 0.5f;
constexpr float AnimationEndMargin = 0.0001f;
constexpr const char* GlowLayout = "odyssey_map_glow.json";

// Every state but paused counts as playing; a missing sprite or one without an animation does not.
bool IsAnimationPlaying(const CCompoundSprite* sprite)
{
    const CAnimationSystem* animation = sprite ? sprite->GetAnimation() : nullptr;
    return animation && animation->GetState() != ANIMATION_PAUSED;
}
} // namespace

COdysseyTrackInfoScrollerItem::COdysseyTrackInfoScrollerItem(IBasePointers* systems,
                                                             CBasePositionableObject* thumbnail, float x,
                                                             float y)
    : m_pSystems(systems), m_pMain(thumbnail), m_X(x), m_Y(y)
{
    SetPosition();
}

COdysseyTrackInfoScrollerItem::COdysseyTrackInfoScrollerItem(IBasePointers* systems,
                                                             const std::string& layoutFolder,
                                                             const std::string& layoutFile, float x, float y)
    : m_pSystems(systems), m_X(x), m_Y(y)
{
    CTextureManager* textures = systems ? systems->m_pTextureManager : nullptr;
    SCompoundSprite* layout = textures ? textures->LoadCompound(layoutFolder, layoutFile, false) : nullptr;
    // Without a layout the main picture stays null, and Draw and DrawLabels then show nothing of
    // this card. The container is still made, so the other methods keep working.
    if (!layout)
        SKY_LOG("Odyssey chest card: no \"%s%s\"; the card shows no chest", layoutFolder.c_str(),
                layoutFile.c_str());
    else
    {
        // Both pointers name the same sprite: the main one for drawing and measuring, the chest
        // one for its animation.
        m_pChest = new CCompoundSprite(CVec2(0.0f, 0.0f), layout, systems->m_pEventManager);
        m_pMain = m_pChest;
    }
    SetPosition();
}

// A card its scroller deletes still holds its parts.
COdysseyTrackInfoScrollerItem::~COdysseyTrackInfoScrollerItem()
{
    DestroyChildren();
}

void COdysseyTrackInfoScrollerItem::SetPosition()
{
    // Everything else hangs in this container, so it has to exist before BuildParts or a label
    // setter runs.
    m_pContainer = new CBasePositionableObject();
    m_pContainer->SetXY(m_X, m_Y);
    AddChild(m_pContainer);
    if (m_pMain)
        m_pContainer->AddChild(m_pMain);
}

const char* COdysseyTrackInfoScrollerItem::TrailLayout(bool secondToLast)
{
    return secondToLast ? "odyssey_island_trail_end.json" : "odyssey_island_trail.json";
}

const char* COdysseyTrackInfoScrollerItem::ShipLayout(bool first, bool last)
{
    // First is tested before last, so a lone card, which is both, gets the starting ship.
    return first  ? "odyssey_ship_start.json"
           : last ? "odyssey_ship_move_end.json"
                  : "odyssey_ship_move_2.json";
}

CCompoundSprite* COdysseyTrackInfoScrollerItem::MakeCompound(const char* layout, float x, float y)
{
    CTextureManager* textures = m_pSystems ? m_pSystems->m_pTextureManager : nullptr;
    SCompoundSprite* definition =
        textures ? textures->LoadCompound(COdysseyManager::LayoutFolder, layout, false) : nullptr;
    // A missing layout gives null, which is why the uses of trail, ship and glow check for it.
    if (!definition)
    {
        SKY_LOG("Odyssey track card: no \"%s\"; the card goes without it", layout);
        return nullptr;
    }
    auto* sprite = new CCompoundSprite(CVec2(x, y), definition, m_pSystems->m_pEventManager);
    m_pContainer->AddChild(sprite);
    return sprite;
}

// Meant to run once per card: each call adds a new set of parts to the container and tilts the
// thumbnail further.
void COdysseyTrackInfoScrollerItem::BuildParts()
{
    const int32_t count = scroller ? scroller->GetItemCount() : 0;
    // Of three cards, index 0 is the first, 1 the second to last and 2 the last. Of two, index 0
    // is both first and second to last.
    m_bFirst = index == 0;
    m_bLast = index == count - 1;
    m_bSecondToLast = index == count - 2;
    CTextureManager* textures = m_pSystems ? m_pSystems->m_pTextureManager : nullptr;
    if (m_bLast)
    {
        // The container already stands at m_Y, so -m_Y brings the chest back to the card's own
        // zero height.
        if (m_pChest)
            m_pChest->SetXY(ChestX, -m_Y);
    }
    else
    {
        if (m_pMain)
            m_pMain->SetAngle(m_pMain->GetAngle() - ThumbnailTilt);
        m_pIsland = new CSprite(textures ? textures->GetSpriteInfoPtr(Sheet, IslandSprite) : nullptr, false,
                                0.0f, 0.0f);
        m_pContainer->AddChild(m_pIsland);
        m_pTrail = MakeCompound(TrailLayout(m_bSecondToLast), 0.0f, 0.0f);
        // A card above the middle has its trail mirrored top to bottom; the ship further down is
        // mirrored for cards below it instead. At a height of exactly 0 neither is.
        if (m_pTrail && m_Y < 0.0f)
            m_pTrail->SetScale(1.0f, -1.0f);
    }
    const float w = m_pMain ? m_pMain->GetScaledW() : 0.0f;
    const float unscaledH = m_pMain ? m_pMain->GetH() : 0.0f;
    // The width is cut to a whole number and halved as an integer, so 101.6 gives an x of 50.
    m_pTick = new CSprite(textures ? textures->GetSpriteInfoPtr(Sheet, TickSprite) : nullptr, false,
                          static_cast<float>(static_cast<int32_t>(w) / 2), unscaledH * 0.5f);
    m_pContainer->AddChild(m_pTick);
    // A quarter of the picture's height, without its fraction and with the sign of the card's
    // offset: a height of 90 gives 22, or -22 for a card above the middle.
    float h = std::trunc((m_pMain ? m_pMain->GetScaledH() : 0.0f) * 0.25f);
    if (m_Y < 0.0f)
        h = -h;
    // The first card's ship starts two picture widths to the left at height 0. First again goes
    // before last, in line with ShipLayout.
    const float shipX = m_bFirst ? -2.0f * w : m_bLast ? ChestX - m_X : 6.0f;
    const float shipY = m_bFirst ? 0.0f : m_bLast ? -h : h;
    m_pShip = MakeCompound(ShipLayout(m_bFirst, m_bLast), shipX, shipY);
    m_pGlow = MakeCompound(GlowLayout, 0.0f, h);
    if (m_pGlow && m_pGlow->GetAnimation())
        m_pGlow->GetAnimation()->PlayLooping(false);
    if (m_pShip && m_Y > 0.0f)
        m_pShip->SetScale(1.0f, -1.0f);
}

void COdysseyTrackInfoScrollerItem::ReplaceLabel(CBuildingName*& label, float y,
                                                 const std::shared_ptr<CFont>& font, const std::string& text)
{
    if (label)
    {
        // The old label leaves the container before it is deleted, so the container keeps no
        // pointer to it.
        m_pContainer->RemoveChild(label);
        delete label;
    }
    label = new CBuildingName(font, m_pSystems ? m_pSystems->m_pTransitions : nullptr, 0.0f);
    label->SetXY(0.0f, y);
    m_pContainer->AddChild(label);
    label->SetText(text);
    // A new label stays hidden until SetAsCurrent shows it, so a label replaced later needs that
    // call again.
    label->HideImmediately();
}

void COdysseyTrackInfoScrollerItem::SetTopLabel(const std::shared_ptr<CFont>& font, const std::string& text)
{
    ReplaceLabel(m_pTopLabel, -LabelOffsetY, font, text);
}

void COdysseyTrackInfoScrollerItem::SetBottomLabel(const std::shared_ptr<CFont>& font,
                                                   const std::string& text)
{
    ReplaceLabel(m_pBottomLabel, LabelOffsetY, font, text);
}

float COdysseyTrackInfoScrollerItem::EndTimeOf(const CCompoundSprite* sprite)
{
    const CAnimationSystem* animation = sprite ? sprite->GetAnimation() : nullptr;
    return animation ? animation->GetLength() - AnimationEndMargin : 0.0f;
}

// Leaves the current flag alone; Draw shows the ship only when both that flag and m_bShipShown are
// set.
void COdysseyTrackInfoScrollerItem::SetAsCurrent(bool animate)
{
    const float end = EndTimeOf(m_pShip);
    CAnimationSystem* ship = m_pShip ? m_pShip->GetAnimation() : nullptr;
    // With animation the labels wait for the ship to arrive. If there is no ship the end time is 0
    // and they show without delay.
    const float labelDelay = animate ? end : LabelShowDelay;
    if (ship)
    {
        if (animate)
        {
            ship->PlayLooping(true);
            // On the last card the ship begins halfway through its animation: with an end time of
            // 2 seconds it plays from 1 to 2.
            ship->SetTime(m_bLast ? end * 0.5f : 0.0f, false);
            ship->PlayTo(end);
        }
        else
            ship->SetTime(end, false);
    }
    for (CBuildingName* label : {m_pTopLabel, m_pBottomLabel})
        if (label)
        {
            label->SetShowDelay(labelDelay);
            label->Show();
        }
    m_bShipShown = true;
}

float COdysseyTrackInfoScrollerItem::OpenChest(bool immediate)
{
    CAnimationSystem* chest = m_pChest ? m_pChest->GetAnimation() : nullptr;
    if (!chest)
        return 0.0f;
    const float end = EndTimeOf(m_pChest);
    if (immediate)
        chest->SetTime(end, false);
    else
        chest->PlayTo(end);
    // The end time is returned for an immediate opening too, although nothing is left to play
    // then.
    return end;
}

bool COdysseyTrackInfoScrollerItem::IsAnimating() const
{
    if (IsAnimationPlaying(m_pShip))
        return true;
    // The chest counts only for the first half of its animation; with an end time of 3 seconds the
    // card is calm again after 1.5, while the lid may still be moving.
    return IsAnimationPlaying(m_pChest) && m_pChest->GetAnimation()->GetTime() <= EndTimeOf(m_pChest) * 0.5f;
}

void COdysseyTrackInfoScrollerItem::Draw(bool drawChildren)
{
    if (!inView || !m_pMain || !IsVisible())
        return;
    UpdateMatrix(false);
    m_pContainer->UpdateMatrix(false);
    // The glow waits until ship and chest are calm, and it is drawn first so that it lies behind
    // the picture.
    const bool calm = current && !IsAnimating();
    if (m_pGlow && calm && !m_bLast)
        m_pGlow->Draw(true);
    m_pMain->Draw(drawChildren);
    // The casts give the list one common pointer type. The trail comes before the island, so the
    // island covers it where they overlap.
    for (CBasePositionableObject* part :
         {static_cast<CBasePositionableObject*>(m_pTrail), static_cast<CBasePositionableObject*>(m_pIsland)})
        if (part)
            part->Draw(true);
    if (m_pTick && completed)
        m_pTick->Draw(true);
    if (m_pShip && current && m_bShipShown)
        m_pShip->Draw(true);
}

void COdysseyTrackInfoScrollerItem::DrawLabels()
{
    if (!inView || !m_pMain)
        return;
    for (CBuildingName* label : {m_pTopLabel, m_pBottomLabel})
        if (label)
            label->Draw(true);
}

void COdysseyTrackInfoScrollerItem::Process(const GameTime& time)
{
    // The ship is stepped before the glow is checked, so the glow can begin in the same frame in
    // which the ship comes to rest.
    if (IsAnimationPlaying(m_pShip))
        m_pShip->ProcessRecursive(time);
    if (m_pGlow && current && !IsAnimating())
        m_pGlow->ProcessRecursive(time);
    if (m_pChest)
        m_pChest->ProcessRecursive(time);
    for (CBuildingName* label : {m_pTopLabel, m_pBottomLabel})
        if (label)
            label->Process(time);
}
