/*
 * Builds one track tile from a main layer (picture, border, flames, medals), a top layer (events,
 * mastery banner, padlock, present) and the lock text, then animates and draws it. The screen's
 * calls set sprite states or start an animation, and Process moves the running animations on
 * through Animate. The calls that start one also clear restsOutOfView, so that a resting tile out
 * of view is processed again. A medal's slot carries its swing while the medal sprite carries its
 * pop-in scale, so the two can run together. Drawing takes two passes: Draw leaves the top layer
 * out and DrawForeground paints it.
 */
#include "Game/Screens/TrackSelect/MapSelectItem.h"

#include "BaseApplication/BasePointers.h"
#include "Game/Profile/ProfileRecords.h"
#include "Graphics/Management/SpriteInfo.h"
#include "Graphics/Management/Texture.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Graphics/Particles/ParticleEmitter.h"
#include "Graphics/Particles/ParticleModifier.h"
#include "Utilities/ScreenInfo.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr const char* TileMedalSheet = "medal_icons";
constexpr const char* TileSheet = "map_select";
constexpr const char* TileSharedSheet = "shared_sheet";
constexpr float TileMedalScale = 0.75f;
constexpr float TileFirstSlotX = -35.0f;
constexpr float TileSlotSpacing = 28.0f;
constexpr float TileSlotY = 40.0f;
constexpr CVec2 TileShadowOffset{0.0f, 18.0f};
constexpr CVec2 TilePadlockPosition{0.0f, -15.0f};
constexpr CVec2 TileLockTextPosition{0.0f, 15.0f};
constexpr float TilePadlockSwingSeconds = 1.0f;
constexpr float TileSwingRestDegrees = 0.001f;
constexpr float TilePadlockDegreesPerSecond = 120.0f;
constexpr float TileHighlightGrowth = 0.05f;
constexpr float TileDistanceShrink = 0.5f;
constexpr CVec2 TileFlamesPosition{-20.0f, -30.0f};
constexpr CVec2 TileMasteryBannerPosition{0.0f, -45.0f};
constexpr const char* TileLayoutFolder = "Assets/JSON/UILayout/";
constexpr const char* TilePresentLayout = "map_select_present.json";
constexpr float TilePresentHold = 0.5f;
constexpr float TilePresentFadeSeconds = 1.0f;
// The medal pop-in: a wait, a swell to its peak, a settle back to full size.
constexpr float TilePopInHold = 0.5f;
constexpr float TilePopInRise = 0.15f;
constexpr float TilePopInSettle = 0.1f;
constexpr float TilePopInPeak = 1.5f;
// One burst of sparkles a medal as the swell peaks.
constexpr uint32_t TileSparkleCount = 40;
constexpr float TileSparkleBurstSeconds = 0.4f;
constexpr float TileDegreesToRadians = 3.14159265f / 180.0f;
const CRGBA TileLockedTint(175, 175, 175, 255);
const CRGBA TileWhite(255, 255, 255, 255);

// By slot: the medal flag and its sprites in the normal set, the mastery set and on a co-op tile.
struct STileMedalSlot
{
    uint32_t flag;
    const char* normal;
    const char* mastery;
    const char* coop;
};
// The order of the rows is the slot index, and BuildMedals places slot n at x = -35 + 28n, so slot
// 0 stands at -35 and slot 5 at 105. Moving a row moves its medal on the tile.
constexpr STileMedalSlot TileMedalSlots[CMapSelectItem::MedalSlots] = {
    {SMapProgress::ReverseMedal, "reverse_medal", "mastery_reverse_medal", "reverse_coop_medal"},
    {SMapProgress::EasyMedal, "bronze_medal", "mastery_bronze_medal", "bronze_coop_medal"},
    {SMapProgress::MediumMedal, "silver_medal", "mastery_silver_medal", "silver_coop_medal"},
    {SMapProgress::HardMedal, "gold_medal", "mastery_gold_medal", "gold_coop_medal"},
    {SMapProgress::ZarodazezeMedal, "zarodazeze_medal", "mastery_zarodazeze_medal", "zarodazeze_coop_medal"},
    {SMapProgress::ClassicMedal, "classic_medal", "mastery_classic_medal", "classic_coop_medal"},
};

// The first half of an ease-in-out "back" curve.
float TileBackEaseIn(float v)
{
    // Runs from 0 at v = 0 to 1 at v = 1, but dips below zero on the way, to about -0.2 near v =
    // 0.48. A tile being raised therefore first shrinks a little.
    return v * v * (3.5949094f * v - 2.5949094f);
}

float TileEaseOut(float v)
{
    return 1.0f - (1.0f - v) * (1.0f - v);
}

float TileEaseInOut(float v)
{
    // The slope is zero at both ends, so the settle leaves the peak and reaches full size without
    // a jerk.
    return v * v * (3.0f - 2.0f * v);
}
} // namespace

CMapSelectItem::CMapSelectItem(IBasePointers* systems, SSpriteInfo* preview, SSpriteInfo* thumbnail,
                               const SMapTileInfo& record, bool coop, bool masteryView,
                               const std::shared_ptr<CFont>& lockFont, const std::string& borderLayout)
    : m_systems(systems), m_record(record), m_medalSet(masteryView && !coop ? 1 : 0)
{
    // Both layers hang on the tile and take its scale, but stay separate objects so that Draw can
    // leave out the top one alone.
    m_mainLayer = new CBasePositionableObject();
    AddChild(m_mainLayer);
    if (thumbnail)
    {
        m_thumbnail = new CSprite(thumbnail, false, 0.0f, 0.0f);
        m_mainLayer->AddChild(m_thumbnail);
    }
    if (preview)
    {
        m_preview = new CSprite(preview, false, 0.0f, 0.0f);
        m_mainLayer->AddChild(m_preview);
        // Stretches the preview to the thumbnail's size, so the tile does not change size when one
        // replaces the other: half widths of 100 and 25 give a scale of 4. The check on the
        // preview's half sizes keeps a zero out of the division.
        if (m_thumbnail && m_preview->GetHalfW() > 0.0f && m_preview->GetHalfH() > 0.0f)
            m_preview->SetScale(m_thumbnail->GetHalfW() / m_preview->GetHalfW(),
                                m_thumbnail->GetHalfH() / m_preview->GetHalfH());
    }
    CTextureManager* textures = m_systems->m_pTextureManager;
    if (SCompoundSprite* border = textures->LoadCompound(TileLayoutFolder, borderLayout, false))
        m_mainLayer->AddChild(new CCompoundSprite(CVec2(), border, nullptr));
    m_flames = new CSprite(textures->GetSpriteInfoPtr("flames", "flames"), false, TileFlamesPosition.x,
                           TileFlamesPosition.y);
    m_flames->SetVisible(false);
    m_mainLayer->AddChild(m_flames);
    BuildMedals(coop);
    BuildSparkles();
    m_topLayer = new CBasePositionableObject();
    AddChild(m_topLayer);
    // Added to the top layer before the banner, padlock and present, which puts the event parts
    // beneath them.
    m_eventLayer = new CBasePositionableObject();
    m_topLayer->AddChild(m_eventLayer);
    m_masteryBanner = new CSprite(textures->GetSpriteInfoPtr(TileSheet, "mastery_banner"), false,
                                  TileMasteryBannerPosition.x, TileMasteryBannerPosition.y);
    m_masteryBanner->SetVisible(false);
    m_topLayer->AddChild(m_masteryBanner);
    m_padlock = new CSprite(textures->GetSpriteInfoPtr(TileSharedSheet, "padlock_shared"), false,
                            TilePadlockPosition.x, TilePadlockPosition.y);
    m_padlock->SetVisible(false);
    m_topLayer->AddChild(m_padlock);
    if (SCompoundSprite* present = textures->LoadCompound(TileLayoutFolder, TilePresentLayout, false))
    {
        m_present = new CCompoundSprite(CVec2(), present, nullptr);
        m_present->SetVisible(false);
        m_topLayer->AddChild(m_present);
    }
    // The lock text is a child of the tile and not of the top layer, so it is drawn by Draw
    // together with the picture, not by DrawForeground.
    m_lockText = new CTextObject(TileLockTextPosition, lockFont, "");
    m_lockText->SetVisible(false);
    AddChild(m_lockText);
}

// Defined here because the header only forward-declares the particle classes, and the unique_ptr
// members need the complete types to delete them.
CMapSelectItem::~CMapSelectItem() = default;

void CMapSelectItem::BuildSparkles()
{
    CTextureManager* textures = m_systems->m_pTextureManager;
    if (!textures->SpriteExists(TileSharedSheet, "sparkle_shared"))
        return;
    // The emitter is handed a bare pointer to this modifier. The member is declared before the
    // emitter, so it is destroyed after it and the pointer holds for the emitter's whole life.
    m_sparkleFade = std::make_unique<PARTICLES::CFadeWithGrav>(CVec2(0.0f, 0.0f));
    m_sparkles = std::make_unique<PARTICLES::CParticleEmitter>(
        CVec2(), textures->GetSpriteInfoPtr(TileSharedSheet, "sparkle_shared"), nullptr);
    m_sparkles->SetFixedDirection(true);
    m_sparkles->ranges.direction = {-90.0f * TileDegreesToRadians, 360.0f * TileDegreesToRadians};
    m_sparkles->ranges.lifetime = {1.0f, 0.2f};
    m_sparkles->ranges.speed = {100.0f, 50.0f};
    m_sparkles->SetParticlesPerEmission(TileSparkleCount);
    m_sparkles->AddModifier(m_sparkleFade.get());
    // Stays off until BurstSparkles switches it on for a single step per medal.
    m_sparkles->SetEmitting(false);
}

// Each waiting medal sparkles where it stands on the screen.
void CMapSelectItem::BurstSparkles()
{
    if (!m_sparkles)
        return;
    for (CSprite* medal : m_waitingMedals)
    {
        // One emitter serves all the waiting medals in turn. It is not a child of the tile and
        // takes no position from it, hence the absolute position.
        const CVec3 at = medal->GetAbsolutePosition();
        m_sparkles->SetPosition(CVec2(at.x, at.y));
        m_sparkles->SetEmitInterval(0.0f, false);
        m_sparkles->SetEmitting(true);
        m_sparkles->Process(TileSparkleBurstSeconds);
        // Switched off again at once, so the later steps from Animate only age the sparkles
        // already out.
        m_sparkles->SetEmitting(false);
        m_sparkling = true;
    }
}

bool CMapSelectItem::HasLiveSparkles() const
{
    return m_sparkles && m_sparkles->HasLiveParticles();
}

void CMapSelectItem::BuildMedals(bool coop)
{
    CTextureManager* textures = m_systems->m_pTextureManager;
    for (int32_t slot = 0; slot < MedalSlots; ++slot)
    {
        const CVec2 at(TileFirstSlotX + TileSlotSpacing * static_cast<float>(slot), TileSlotY);
        // Slot, shadow and medal turn and scale as one: TiltMedals sets the angle of the slot, and
        // its children follow. The shadow's offset of 18 is scaled as well, to 13.5.
        m_slots[slot] = new CBasePositionableObject();
        m_slots[slot]->SetXY(at);
        m_slots[slot]->SetScale(TileMedalScale, TileMedalScale);
        m_slots[slot]->SetVisible(false);
        m_mainLayer->AddChild(m_slots[slot]);
        m_slots[slot]->AddChild(new CSprite(textures->GetSpriteInfoPtr(TileMedalSheet, "medal_shadow"), false,
                                            TileShadowOffset.x, TileShadowOffset.y));
        // The pin is a sibling of the slot, at the same point, so it stays still while the medal
        // swings under it.
        m_pins[slot] =
            new CSprite(textures->GetSpriteInfoPtr(TileSheet, "map_select_badge_pin"), false, at.x, at.y);
        m_pins[slot]->SetVisible(false);
        m_mainLayer->AddChild(m_pins[slot]);
        // A co-op tile fills set 0 only, and its entries in set 1 stay null. Code that picks set 1
        // must rule out co-op first, as the constructor and SetMasteryView do.
        for (int32_t set = 0; set < (coop ? 1 : 2); ++set)
        {
            const char* name = coop       ? TileMedalSlots[slot].coop
                               : set == 0 ? TileMedalSlots[slot].normal
                                          : TileMedalSlots[slot].mastery;
            auto* medal = new CSprite(textures->GetSpriteInfoPtr(TileMedalSheet, name), false, 0.0f, 0.0f);
            medal->SetVisible(false);
            m_slots[slot]->AddChild(medal);
            m_medals[set][slot] = medal;
        }
    }
}

int32_t CMapSelectItem::SlotOfMedal(uint32_t flag)
{
    // Compares the whole value, so a mask of two medals matches no slot and gives -1, which the
    // callers treat as nothing to do.
    for (int32_t slot = 0; slot < MedalSlots; ++slot)
        if (TileMedalSlots[slot].flag == flag)
            return slot;
    return -1;
}

void CMapSelectItem::SetMasteryView(bool mastery)
{
    // Event tiles name their event and carry no banner.
    m_masteryBanner->SetVisible(mastery && m_record.TileTypeName.empty());
    m_masteryView = mastery;
    RefreshBannerLayers();
    // A null first entry in the mastery set marks a co-op tile, which keeps its only set in either
    // view.
    const int32_t set = mastery && m_medals[1][0] ? 1 : 0;
    if (set == m_medalSet)
        return;
    // Hides the medals of the set being left, while slots and pins keep their state. Medals of the
    // new set appear only after ShowMedal has been called for them, since it works on the current
    // set.
    for (CSprite* medal : m_medals[m_medalSet])
        medal->SetVisible(false);
    m_medalSet = set;
}

void CMapSelectItem::SetLocked(bool locked)
{
    m_locked = locked;
    m_padlock->SetVisible(locked);
    m_lockText->SetVisible(locked);
    // Either picture may be missing, hence the null check. White undoes the grey tint when the
    // tile is unlocked.
    for (CSprite* picture : {m_preview, m_thumbnail, m_flames})
        if (picture)
            for (int32_t corner = 0; corner < AllCorners; ++corner)
                picture->SetColour(locked ? TileLockedTint : TileWhite, corner);
    // A banner gives way to its icon on a locked tile, so a change of the lock has to refresh the
    // layers too.
    RefreshBannerLayers();
}

void CMapSelectItem::SetLockText(const std::string& text)
{
    m_lockText->SetText(text);
}

const std::string& CMapSelectItem::GetLockText() const
{
    return m_lockText->GetText();
}

void CMapSelectItem::AddMedal(uint32_t flag)
{
    const int32_t slot = SlotOfMedal(flag);
    if (slot < 0)
        return;
    // Only the scale is set here. The medal also needs ShowMedal before it can be seen, and until
    // the pop-in lifts the scale above 0 IsMedalVisible reports false for it.
    GetMedal(slot)->SetScale(0.0f, 0.0f);
    m_waitingMedals.push_back(GetMedal(slot));
}

void CMapSelectItem::ShowMedal(uint32_t flag)
{
    const int32_t slot = SlotOfMedal(flag);
    if (slot < 0)
        return;
    m_slots[slot]->SetVisible(true);
    m_pins[slot]->SetVisible(true);
    GetMedal(slot)->SetVisible(true);
}

void CMapSelectItem::HideMedals()
{
    for (int32_t slot = 0; slot < MedalSlots; ++slot)
    {
        // The medal sprites keep their own flag, which is why IsMedalVisible asks both the slot
        // and the medal.
        m_slots[slot]->SetVisible(false);
        m_pins[slot]->SetVisible(false);
    }
}

bool CMapSelectItem::IsMedalVisible(uint32_t flag) const
{
    const int32_t slot = SlotOfMedal(flag);
    return slot >= 0 && m_slots[slot]->IsVisible() && GetMedal(slot)->IsVisible() &&
           GetMedal(slot)->GetScale().x > 0.0f;
}

void CMapSelectItem::TiltMedals(float degrees)
{
    for (int32_t slot = 0; slot < MedalSlots; ++slot)
        if (GetMedal(slot)->IsVisible())
        {
            // The tilt adds to whatever swing is left: a slot at 40 degrees tilted by 10 stops at
            // 45.
            m_slots[slot]->SetAngle(
                std::clamp(m_slots[slot]->GetAngle() + degrees, -MaxMedalTilt, MaxMedalTilt));
            m_medalsSwinging = m_medalsSwinging || m_slots[slot]->GetAngle() != 0.0f;
        }
    // Can only clear the rest flag, never set it; Process alone decides that a tile has come to
    // rest.
    restsOutOfView = restsOutOfView && !m_medalsSwinging;
}

float CMapSelectItem::GetMedalAngle(uint32_t flag) const
{
    const int32_t slot = SlotOfMedal(flag);
    return slot < 0 ? 0.0f : m_slots[slot]->GetAngle();
}

void CMapSelectItem::WigglePadlock()
{
    // The angle is left as it is, so a wiggle during a swing carries on from there without a jump.
    m_padlockElapsed = 0.0f;
    m_padlockDirection = 1.0f;
    m_padlockSwinging = true;
    restsOutOfView = false;
}

float CMapSelectItem::GetPadlockAngle() const
{
    return m_padlock->GetAngle();
}

void CMapSelectItem::SwingPadlock(float deltaSeconds)
{
    // The exact comparison with 0 works because the way back below is clamped to 0. The swing ends
    // on the call after the one that reached it.
    if (m_padlockElapsed >= TilePadlockSwingSeconds && m_padlock->GetAngle() == 0.0f)
    {
        m_padlockSwinging = false; // at rest
        return;
    }
    m_padlockElapsed += deltaSeconds;
    const float step = TilePadlockDegreesPerSecond * deltaSeconds;
    float angle = m_padlock->GetAngle();
    if (m_padlockElapsed < TilePadlockSwingSeconds)
    {
        angle += m_padlockDirection * step;
        if (std::fabs(angle) >= PadlockSwingLimit)
        {
            // A step past the limit is cut back to it and the direction turns. With steps of 4
            // degrees from rest the angle runs 4, 8, 10, 6.
            angle = std::copysign(PadlockSwingLimit, angle);
            m_padlockDirection = -m_padlockDirection;
        }
    }
    else
        angle = angle > 0.0f ? std::max(angle - step, 0.0f) : std::min(angle + step, 0.0f);
    if (angle != m_padlock->GetAngle())
        m_padlock->SetAngle(angle);
}

void CMapSelectItem::ScaleByDistance()
{
    // A tile without a scroller counts as centred and keeps its full size.
    const float distance =
        scroller ? std::fabs(scroller->GetAbsolutePosition().x - GetAbsolutePosition().x) : 0.0f;
    const float width = static_cast<float>(std::max(CScreenInfo::GetInstance()->width, 1));
    // On a screen 1000 wide, a fully highlighted tile 500 from the centre gets 1.05 * 0.75 =
    // 0.7875.
    const float scale = (1.0f + TileHighlightGrowth * TileBackEaseIn(m_highlight)) *
                        (1.0f - TileDistanceShrink * distance / width);
    if (GetScale().x != scale || GetScale().y != scale)
        SetScale(scale, scale);
}

void CMapSelectItem::StartMedalPopIn()
{
    m_popInElapsed = 0.0f;
    restsOutOfView = false;
    m_popInSparkled = false;
    // Drops the unread end of an earlier pop-in, so IsMedalPopInDone answers for this one alone.
    m_popInEnded = false;
    for (CSprite* medal : m_waitingMedals)
        medal->SetScale(0.0f, 0.0f);
}

bool CMapSelectItem::IsMedalPopInDone()
{
    if (!m_popInEnded || HasLiveSparkles())
        return false;
    // Reading the result uses it up, so one caller should do the polling.
    m_popInEnded = false;
    return true;
}

void CMapSelectItem::PopInMedals(float deltaSeconds)
{
    if (m_popInElapsed < 0.0f)
        return;
    m_popInElapsed += deltaSeconds;
    // Negative during the wait, which leaves the scale at 0. At 0.7 seconds elapsed t is 0.2,
    // halfway through the settle, and the scale is 1.5 - 0.5 * 0.5 = 1.25.
    const float t = m_popInElapsed - TilePopInHold;
    float scale = 0.0f;
    if (t >= TilePopInRise + TilePopInSettle)
        scale = 1.0f;
    else if (t >= TilePopInRise)
        scale = TilePopInPeak - (TilePopInPeak - 1.0f) * TileEaseInOut((t - TilePopInRise) / TilePopInSettle);
    else if (t > 0.0f)
        scale = TilePopInPeak * TileEaseOut(t / TilePopInRise);
    for (CSprite* medal : m_waitingMedals)
        medal->SetScale(scale, scale);
    // Has to come before the block that clears the waiting medals, because BurstSparkles reads
    // that list. A single long frame can pass both marks, and the sparkles still appear.
    if (t >= TilePopInRise && !m_popInSparkled)
    {
        m_popInSparkled = true;
        BurstSparkles();
    }
    if (t >= TilePopInRise + TilePopInSettle)
    {
        m_waitingMedals.clear();
        m_popInElapsed = -1.0f;
        m_popInEnded = true;
    }
}

void CMapSelectItem::SetFlamesVisible(bool visible)
{
    m_flames->SetVisible(visible);
}

bool CMapSelectItem::AreFlamesVisible() const
{
    return m_flames->IsVisible();
}

bool CMapSelectItem::IsMasteryBannerVisible() const
{
    return m_masteryBanner->IsVisible();
}

void CMapSelectItem::ShowPresent()
{
    if (!m_present)
        return;
    m_present->SetVisible(true);
    m_present->SetAlphaRecursive(1.0f, AllCorners);
    // Also stops a fade under way, so the present is back at full strength and waits for
    // ResumePresentAnimation.
    m_presentFade = -1.0f;
}

bool CMapSelectItem::IsPresentVisible() const
{
    return m_present && m_present->IsVisible();
}

bool CMapSelectItem::ResumePresentAnimation()
{
    // Refuses while a fade is running, so repeated calls do not start it over.
    if (!IsPresentVisible() || m_presentFade >= 0.0f)
        return false;
    m_presentFade = 0.0f;
    restsOutOfView = false;
    return true;
}

void CMapSelectItem::FadePresent(float deltaSeconds)
{
    if (m_presentFade < 0.0f || !m_present)
        return;
    m_presentFade += deltaSeconds;
    // The present stays solid for half a second, then fades for one. At 1 second the value is 0.5,
    // the eased value 0.75 and the alpha 0.25.
    const float value = std::clamp((m_presentFade - TilePresentHold) / TilePresentFadeSeconds, 0.0f, 1.0f);
    m_present->SetAlphaRecursive(1.0f - TileEaseOut(value), AllCorners);
    if (value >= 1.0f)
    {
        m_present->SetVisible(false);
        m_presentFade = -1.0f;
    }
}

void CMapSelectItem::SetDifficultyBar(CSprite* bar)
{
    // The old bar is taken off the tile before it is deleted, so no child pointer to it is left.
    // Pass a new bar or null, not the one already held.
    if (m_difficultyBar)
    {
        RemoveChild(m_difficultyBar);
        m_difficultyBar->DestroyChildren();
        delete m_difficultyBar;
    }
    m_difficultyBar = bar;
    if (bar)
        AddChild(bar);
}

void CMapSelectItem::FadeDifficultyBar()
{
    if (!m_difficultyBar)
        return;
    const float alpha = 1.0f - m_highlight;
    // Skips the work when the bar already has this alpha in bytes; a highlight of 0.25 gives 191.
    if (m_difficultyBar->GetColour(0).a == static_cast<uint8_t>(alpha * 255.0f))
        return;
    m_difficultyBar->SetAlpha(alpha, AllCorners);
    for (const CBasePositionableObject& child : m_difficultyBar->GetChildren())
        if (const auto* text = dynamic_cast<const CTextObject*>(&child))
            const_cast<CTextObject*>(text)->SetAlpha(alpha);
}

void CMapSelectItem::Animate(float deltaSeconds)
{
    PopInMedals(deltaSeconds);
    // Read after PopInMedals, which may just have fired the burst, so new sparkles are stepped in
    // the same call.
    m_sparkling = HasLiveSparkles();
    if (m_sparkling)
        m_sparkles->Process(deltaSeconds);
    FadePresent(deltaSeconds);
    m_medalsSwinging = false;
    for (CBasePositionableObject* slot : m_slots)
        if (slot->GetAngle() != 0.0f)
        {
            // Rounding alone would hold the smallest float for ever: a swing too small to see ends.
            const float angle = slot->GetAngle() * MedalSwingDecay;
            slot->SetAngle(std::fabs(angle) < TileSwingRestDegrees ? 0.0f : angle);
            m_medalsSwinging = m_medalsSwinging || slot->GetAngle() != 0.0f;
        }
    SwingPadlock(deltaSeconds);
}

void CMapSelectItem::Process(const GameTime& time)
{
    // Runs out of view too, so a pop-in or fade that has begun still reaches its end when the tile
    // is scrolled away.
    if (IsAnimating())
        Animate(time.deltaSeconds);
    // A row of many tiles: one at rest out of view is left alone until it comes in or starts moving.
    restsOutOfView = !IsAnimating();
    // A tile out of view is scaled and faded once the row brings it in.
    if (!inView)
        return;
    // Depends on where the row stands now, so it is worked out on each call in view, even for a
    // tile with no animation.
    ScaleByDistance();
    FadeDifficultyBar();
    AnimateEventMarkers(time);
}

void CMapSelectItem::Draw(bool drawChildren)
{
    if (!inView)
        return;
    const SSpriteInfo* thumbnail = m_thumbnail ? m_thumbnail->GetSpriteInfo() : nullptr;
    // The loader's thread moves the state on: it is read under the loader's lock.
    const bool thumbnailReady = thumbnail && thumbnail->texture && m_systems->m_pTextureManager &&
                                m_systems->m_pTextureManager->GetTextureState(thumbnail->texture->m_name) ==
                                    TEXTURE_STATE_READY;
    if (m_thumbnail)
        m_thumbnail->SetVisible(thumbnailReady);
    // Without a thumbnail the ready flag is false, so the preview stays up for good.
    if (m_preview)
        m_preview->SetVisible(!thumbnailReady);
    // Hides the top layer for the base class's pass and puts back the state it had, so
    // DrawForeground finds it unchanged.
    const bool topShown = m_topLayer->IsVisible();
    m_topLayer->SetVisible(false);
    CBaseScrollerItem::Draw(drawChildren);
    m_topLayer->SetVisible(topShown);
    // Drawn by hand, as the emitter is not a child; coming after the base pass, the sparkles lie
    // over the medals.
    if (HasLiveSparkles())
        m_sparkles->Draw();
}

void CMapSelectItem::DrawForeground()
{
    // Draws the layer directly, past the tile's own Draw, so it has to check the tile's view and
    // visibility itself. Call it once the whole row has been drawn, or a neighbour drawn later
    // covers the padlock.
    if (inView && IsVisible())
        m_topLayer->Draw(true);
}
