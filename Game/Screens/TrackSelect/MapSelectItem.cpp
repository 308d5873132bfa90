#include "Game/Screens/TrackSelect/MapSelectItem.h"

#include "BaseApplication/BasePointers.h"
#include "Game/Profile/ProfileRecords.h"
#include "Graphics/Management/SpriteInfo.h"
#include "Graphics/Management/Texture.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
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
constexpr float TilePadlockDegreesPerSecond = 120.0f;
constexpr float TileHighlightGrowth = 0.05f;
constexpr float TileDistanceShrink = 0.5f;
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
    return v * v * (3.5949094f * v - 2.5949094f);
}
} // namespace

CMapSelectItem::CMapSelectItem(IBasePointers* systems, SSpriteInfo* preview, SSpriteInfo* thumbnail,
                               const SMapTileInfo& record, bool coop, bool masteryView,
                               const std::shared_ptr<CFont>& lockFont)
    : m_systems(systems), m_record(record), m_medalSet(masteryView && !coop ? 1 : 0)
{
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
        if (m_thumbnail && m_preview->GetHalfW() > 0.0f && m_preview->GetHalfH() > 0.0f)
            m_preview->SetScale(m_thumbnail->GetHalfW() / m_preview->GetHalfW(),
                                m_thumbnail->GetHalfH() / m_preview->GetHalfH());
    }
    BuildMedals(coop);
    CTextureManager* textures = m_systems->m_pTextureManager;
    m_padlock = new CSprite(textures->GetSpriteInfoPtr(TileSharedSheet, "padlock_shared"), false,
                            TilePadlockPosition.x, TilePadlockPosition.y);
    m_padlock->SetVisible(false);
    AddChild(m_padlock);
    m_lockText = new CTextObject(TileLockTextPosition, lockFont, "");
    m_lockText->SetVisible(false);
    AddChild(m_lockText);
}

void CMapSelectItem::BuildMedals(bool coop)
{
    CTextureManager* textures = m_systems->m_pTextureManager;
    for (int32_t slot = 0; slot < MedalSlots; ++slot)
    {
        const CVec2 at(TileFirstSlotX + TileSlotSpacing * static_cast<float>(slot), TileSlotY);
        m_slots[slot] = new CBasePositionableObject();
        m_slots[slot]->SetXY(at);
        m_slots[slot]->SetScale(TileMedalScale, TileMedalScale);
        m_slots[slot]->SetVisible(false);
        m_mainLayer->AddChild(m_slots[slot]);
        m_slots[slot]->AddChild(new CSprite(textures->GetSpriteInfoPtr(TileMedalSheet, "medal_shadow"), false,
                                            TileShadowOffset.x, TileShadowOffset.y));
        m_pins[slot] =
            new CSprite(textures->GetSpriteInfoPtr(TileSheet, "map_select_badge_pin"), false, at.x, at.y);
        m_pins[slot]->SetVisible(false);
        m_mainLayer->AddChild(m_pins[slot]);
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
    for (int32_t slot = 0; slot < MedalSlots; ++slot)
        if (TileMedalSlots[slot].flag == flag)
            return slot;
    return -1;
}

void CMapSelectItem::SetMasteryView(bool mastery)
{
    const int32_t set = mastery && m_medals[1][0] ? 1 : 0;
    if (set == m_medalSet)
        return;
    for (CSprite* medal : m_medals[m_medalSet])
        medal->SetVisible(false);
    m_medalSet = set;
}

void CMapSelectItem::SetLocked(bool locked)
{
    m_locked = locked;
    m_padlock->SetVisible(locked);
    m_lockText->SetVisible(locked);
    for (CSprite* picture : {m_preview, m_thumbnail})
        if (picture)
            for (int32_t corner = 0; corner < AllCorners; ++corner)
                picture->SetColour(locked ? TileLockedTint : TileWhite, corner);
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
            m_slots[slot]->SetAngle(
                std::clamp(m_slots[slot]->GetAngle() + degrees, -MaxMedalTilt, MaxMedalTilt));
}

float CMapSelectItem::GetMedalAngle(uint32_t flag) const
{
    const int32_t slot = SlotOfMedal(flag);
    return slot < 0 ? 0.0f : m_slots[slot]->GetAngle();
}

void CMapSelectItem::WigglePadlock()
{
    m_padlockElapsed = 0.0f;
    m_padlockDirection = 1.0f;
}

float CMapSelectItem::GetPadlockAngle() const
{
    return m_padlock->GetAngle();
}

void CMapSelectItem::SwingPadlock(float deltaSeconds)
{
    m_padlockElapsed += deltaSeconds;
    const float step = TilePadlockDegreesPerSecond * deltaSeconds;
    float angle = m_padlock->GetAngle();
    if (m_padlockElapsed < TilePadlockSwingSeconds)
    {
        angle += m_padlockDirection * step;
        if (std::fabs(angle) >= PadlockSwingLimit)
        {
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
    const float distance =
        scroller ? std::fabs(scroller->GetAbsolutePosition().x - GetAbsolutePosition().x) : 0.0f;
    const float width = static_cast<float>(std::max(CScreenInfo::GetInstance()->width, 1));
    const float scale = (1.0f + TileHighlightGrowth * TileBackEaseIn(m_highlight)) *
                        (1.0f - TileDistanceShrink * distance / width);
    if (GetScale().x != scale || GetScale().y != scale)
        SetScale(scale, scale);
}

void CMapSelectItem::Process(const GameTime& time)
{
    for (CBasePositionableObject* slot : m_slots)
        if (slot->GetAngle() != 0.0f)
            slot->SetAngle(slot->GetAngle() * MedalSwingDecay);
    ScaleByDistance();
    SwingPadlock(time.deltaSeconds);
}

void CMapSelectItem::Draw(bool drawChildren)
{
    if (!inView)
        return;
    const SSpriteInfo* thumbnail = m_thumbnail ? m_thumbnail->GetSpriteInfo() : nullptr;
    const bool thumbnailReady =
        thumbnail && thumbnail->texture && thumbnail->texture->m_loadState == TEXTURE_STATE_READY;
    if (m_thumbnail)
        m_thumbnail->SetVisible(thumbnailReady);
    if (m_preview)
        m_preview->SetVisible(!thumbnailReady);
    CBaseScrollerItem::Draw(drawChildren);
}
