// A map tile's event parts: the banners of the rotating events, the collectible and hunt markers.
#include "Game/Screens/TrackSelect/MapSelectItem.h"

#include "BaseApplication/BasePointers.h"
#include "Game/Factories/SpecialtyFactory.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Managers/CycleEventFrame.h"
#include "Game/Managers/CycleRewardEventManager.h"
#include "Game/Objects/PoppingObject.h"
#include "Game/Objects/Puffets/Abilities/BossEmitters.h"
#include "Game/Profile/CycleEventInfo.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "IO/File/BaseFileIO.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/SpriteInfo.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr const char* BannerFont = "oetztype_22_black_stroke";
constexpr const char* BannerIconSheet = "newshared";
constexpr const char* BannerLayoutRoot = "Assets/JSON/UILayout/";
constexpr const char* PreferredBannerFolder = "Assets/JSON/UILayout/Preferred Zedezo/";
constexpr const char* ChallengeBannerFolder = "Assets/JSON/UILayout/Challenge Zedezo/";
// Offsets are taken from the tile's middle and y grows downward, so a negative y lies above it.
constexpr CVec2 BannerIconPosition{116.0f, -74.0f};
constexpr CVec2 BannerTitlePosition{0.0f, -34.0f};
constexpr float BannerTextScale = 0.75f;
constexpr uint32_t PreferredTitleText = 2979;
constexpr uint32_t ChallengeTitleText = 2986;
constexpr uint32_t ChallengeTeamText = 2988;
constexpr uint32_t RewardText = 2984;
constexpr uint32_t CycleOpenText = 3176;
constexpr uint32_t CycleDoneText = 3179;
constexpr uint32_t BonusText = 2985;
constexpr uint32_t NextCollectibleText = 2939;
constexpr uint32_t CollectibleEndsText = 2938;
constexpr const char* TowerBoxSprite = "preferred_zedezo_box";
constexpr const char* AvatarSheet = "basic_avatars";
constexpr const char* AgentAvatarSheet = "special_agent_hut_avatars_icons";
constexpr const char* SpecialtyLayoutFolder = "Assets/JSON/UILayout/Specialty Buildings/";
constexpr const char* FlareLayout = "spinning_flare.json";
constexpr const char* TimerFont = "oetztype_20_black_stroke";
constexpr const char* HuntSheet = "puffethunt_sheet";
constexpr float TowerBoxY = -8.0f;
constexpr float TowerCountScale = 0.85f;
constexpr float BonusTextScale = 0.65f;
constexpr float BonusTextWrap = 58.0f;
constexpr CVec2 BonusBadgePosition{-52.0f, -8.0f};
constexpr float BonusBadgeScale = 0.25f;
constexpr float BonusFlareScale = 0.45f;
// An alpha of 50 out of 255 darkens the picture by about a fifth and leaves it readable under the
// text.
const CRGBA CycleShade(0, 0, 0, 50);
constexpr float MarkerPopSeconds = 0.2f;
constexpr int32_t MarkerPopType = 6;
constexpr float MarkerFlareScale = 0.65f;
constexpr float MarkerTimerDrop = 20.0f;
constexpr float DimFlareAlpha = 0.1f;
constexpr float DimIconAlpha = 0.5f;
constexpr CVec2 HuntSparklesPosition{-5.0f, 30.0f};
constexpr float HuntSparkleInterval = 0.1f;
constexpr float HuntSparkleSpread = 14.0f;
constexpr float HuntSparkleLife = 0.8f;
constexpr float HuntSparkleSpeed = 24.0f;
constexpr float HuntSparkleScale = 0.7f;
const CRGBA BannerGold(255, 204, 0, 255);
const CRGBA BannerWhite(255, 255, 255, 255);

// The collectible marker's pulse: a beat of two swells, then a rest; it loops while it runs.
void BuildMarkerPulse(CTransition& pulse)
{
    // Old steps go first, so building the pulse again cannot append a second beat. One round lasts
    // 1.85 seconds: a swell to 1.4 and back in 0.2, a pause of 0.05, a swell to 1.2 and back in
    // 0.1, then a rest of 1.5.
    pulse.ClearSteps();
    pulse.AddStep(1, TRANSITION_QUAD_IN_OUT, 1.0f, 1.4f, 0.1f);
    pulse.AddStep(1, TRANSITION_QUAD_IN_OUT, 1.4f, 1.0f, 0.1f);
    pulse.AddStep(1, TRANSITION_LINEAR, 1.0f, 1.0f, 0.05f);
    pulse.AddStep(1, TRANSITION_QUAD_IN_OUT, 1.0f, 1.2f, 0.05f);
    pulse.AddStep(1, TRANSITION_QUAD_IN_OUT, 1.2f, 1.0f, 0.05f);
    pulse.AddStep(1, TRANSITION_LINEAR, 1.0f, 1.0f, 1.5f);
    pulse.loop = true;
    pulse.Reset();
}

} // namespace

// Without a localiser the text is empty, so banners and markers can still be built, only without
// their words.
std::string CMapSelectItem::Text(uint32_t id) const
{
    return m_systems->m_pLoc ? m_systems->m_pLoc->GetText(id) : std::string();
}

void CMapSelectItem::SetTitleBar(CBasePositionableObject* bar)
{
    if (bar)
        m_mainLayer->AddChild(bar);
}

// Takes down one banner, both its full form and its icon. The pointers to parts inside the back
// layer are dropped first, since those parts go when the layer's children are destroyed.
void CMapSelectItem::ClearBanner(eBanner banner)
{
    SBannerLayers& layers = m_banners[banner];
    // The tower list, bonus and rewards members are shared between banners. They are reset only if
    // this banner has a back layer; otherwise clearing a banner that isn't up would wipe the state
    // of the one that is.
    if (layers.back)
    {
        if (banner == PreferredZedezoBanner || banner == ChallengeZedezoBanner)
        {
            m_bannerTowers.clear();
            m_bannerBonus = nullptr;
        }
        else
            m_bannerRewards = nullptr;
    }
    // The cast gives both entries one pointer type, which the braced list needs. The front is null
    // when the icon sprite wasn't found, and for the cycle banners.
    for (CBasePositionableObject* layer : {layers.back, static_cast<CBasePositionableObject*>(layers.front)})
        if (layer)
        {
            // The layer is detached before it is deleted, so the event layer keeps no pointer to
            // freed memory.
            m_eventLayer->RemoveChild(layer);
            layer->DestroyChildren();
            delete layer;
        }
    // Null pointers mark the banner as absent, which makes a second clear harmless.
    layers = {};
}

// Picks which form of each banner is seen: the full back on an open tile, or just the front icon
// when the tile is locked or in mastery view. It must run again whenever a banner is built or
// either flag changes.
void CMapSelectItem::RefreshBannerLayers()
{
    if (!m_eventLayer)
        return;
    const bool full = !m_locked && !m_masteryView;
    for (SBannerLayers& layers : m_banners)
    {
        if (layers.back)
            layers.back->SetVisible(full);
        if (layers.front)
            layers.front->SetVisible(!full);
    }
}

// True only for the full form; a banner reduced to its icon answers through IsBannerIconShown
// instead.
bool CMapSelectItem::IsBannerShown(eBanner banner) const
{
    return m_banners[banner].back && m_banners[banner].back->IsVisible();
}

bool CMapSelectItem::IsBannerIconShown(eBanner banner) const
{
    return m_banners[banner].front && m_banners[banner].front->IsVisible();
}

// The holder is returned even when the layout can't be loaded, so callers can add texts and boxes
// without a null check. It has no parent yet; the caller must add it to the event layer.
CBasePositionableObject* CMapSelectItem::MakeBannerBack(const char* folder, const std::string& layout, float y)
{
    auto* back = new CBasePositionableObject();
    back->SetXY(0.0f, y);
    if (SCompoundSprite* banner = m_systems->m_pTextureManager->LoadCompound(folder, layout, false))
        back->AddChild(new CCompoundSprite(CVec2(), banner, nullptr));
    else
        SKY_LOG("Map tile: no banner layout %s%s; the banner shows its texts alone", folder, layout);
    return back;
}

// The label becomes a child of the given layer. It starts out gold, and the returned pointer lets
// the caller recolour or wrap it afterwards.
CTextObject* CMapSelectItem::AddBannerText(CBasePositionableObject& back, const std::string& text, const CVec2& at,
                                           float scale)
{
    std::shared_ptr<CFont> font = m_systems->m_pFontManager ? m_systems->m_pFontManager->GetFont(BannerFont) : nullptr;
    auto* label = new CTextObject(at, font, text);
    label->SetScale(scale, scale);
    label->SetColour(BannerGold, 0);
    back.AddChild(label);
    return label;
}

// Builds what the two zedezo banners share: the back with its title and reward line, and the icon
// for locked tiles. Callers then add their tower boxes to the stored back layer.
void CMapSelectItem::ShowZedezoBanner(eBanner banner, const std::string& layout, float y, uint32_t title,
                                      float reward, const char* icon)
{
    // A tile shows one zedezo banner at a time.
    ClearBanner(PreferredZedezoBanner);
    // Both must be gone before anything new is stored: the old layers would otherwise lose their
    // only pointers here, and the new tower entries would be appended to the old banner's list.
    ClearBanner(ChallengeZedezoBanner);
    CBasePositionableObject* back = MakeBannerBack(
        banner == PreferredZedezoBanner ? PreferredBannerFolder : ChallengeBannerFolder, layout, y);
    AddBannerText(*back, Text(title), BannerTitlePosition, 1.0f);
    // The reward is shown as a whole number, rounded to the nearest: 2.4 reads as 2 and 2.6 as 3.
    AddBannerText(*back, StringHelper::FormatDataPattern(Text(RewardText), static_cast<int32_t>(std::lround(reward))),
                  CVec2(0.0f, 15.0f), BannerTextScale);
    m_eventLayer->AddChild(back);
    m_banners[banner].back = back;
    // Without this sprite the banner has no front, so a locked tile shows nothing for it.
    if (m_systems->m_pTextureManager->SpriteExists(BannerIconSheet, icon))
    {
        m_banners[banner].front = new CSprite(m_systems->m_pTextureManager->GetSpriteInfoPtr(BannerIconSheet, icon),
                                              false, BannerIconPosition.x, BannerIconPosition.y);
        m_eventLayer->AddChild(m_banners[banner].front);
    }
    RefreshBannerLayers();
}

// Looks for the sprite named after the tower first, then, if agent avatars are allowed, for the
// avatar named in the tower's factory data. The name argument receives the sprite name that was
// found, or is left empty when the result is null.
SSpriteInfo* CMapSelectItem::FindTowerAvatar(const std::string& tower, bool agentAvatars, std::string& name) const
{
    CTextureManager& textures = *m_systems->m_pTextureManager;
    name = tower + "_avatar";
    if (textures.SpriteExists(AvatarSheet, name))
        return textures.GetSpriteInfoPtr(AvatarSheet, name);
    // The first guess failed, so it is wiped before the early returns below; a caller must not
    // record an avatar that isn't drawn.
    name.clear();
    if (!agentAvatars || !m_game || !m_game->m_pTowerFactory)
        return nullptr;
    // A type of 0 stands for a name that matches no tower, and the factory is not asked about it.
    const uint64_t type = CycleEvents::TowerTypeOfName(m_game, tower);
    const STowerInfo* info = type != 0 ? m_game->m_pTowerFactory->GetTowerInfo(type) : nullptr;
    if (!info || !textures.SpriteExists(AgentAvatarSheet, info->FE_Avatar))
        return nullptr;
    name = info->FE_Avatar;
    return textures.GetSpriteInfoPtr(AgentAvatarSheet, name);
}

// Lays the boxes in one row centred on the banner and records in m_bannerTowers what each one
// shows. The list is expected to be empty on entry, which ShowZedezoBanner sees to.
void CMapSelectItem::AddTowerBoxes(CBasePositionableObject& back,
                                   const std::vector<std::pair<std::string, int32_t>>& towers, float pitch,
                                   bool agentAvatars)
{
    CTextureManager& textures = *m_systems->m_pTextureManager;
    SSpriteInfo* box = textures.SpriteExists(BannerIconSheet, TowerBoxSprite)
                           ? textures.GetSpriteInfoPtr(BannerIconSheet, TowerBoxSprite)
                           : nullptr;
    // The middle index may be a half. Three towers at a pitch of 29 give 1, so x is -29, 0 and 29;
    // four at 28 give 1.5, so x is -42, -14, 14 and 42.
    const float middle = (static_cast<float>(towers.size()) - 1.0f) / 2.0f;
    for (size_t i = 0; i < towers.size(); ++i)
    {
        const auto& [tower, count] = towers[i];
        auto* holder = new CSprite(box, false, (static_cast<float>(i) - middle) * pitch, TowerBoxY);
        back.AddChild(holder);
        // One entry is stored for each tower, even if it has no avatar or count, so the indexes of
        // m_bannerTowers match those of the towers passed in.
        SBannerTower shown;
        if (SSpriteInfo* frame = FindTowerAvatar(tower, agentAvatars, shown.avatar))
        {
            auto* avatar = new CSprite(frame, false, 0.0f, 0.0f);
            // The avatar's longer side is fitted to the box width plus 2, so it slightly overlaps
            // the frame. With no box sprite and a pitch of 29 the room is 31, and a 62 by 40
            // avatar is scaled by 0.5 to 31 by 20.
            const float room = (box ? static_cast<float>(box->frameWidth) : pitch) + 2.0f;
            const float largest = std::max(avatar->GetW(), avatar->GetH());
            // A frame without size would cause a division by zero, so its scale is left alone.
            if (largest > 0.0f)
                avatar->SetScale(room / largest, room / largest);
            holder->AddChild(avatar);
        }
        // A single tower gets no label; three of the same read "x3", placed on the box's lower
        // edge.
        if (count > 1)
        {
            shown.count = "x" + std::to_string(count);
            AddBannerText(*holder, shown.count, CVec2(0.0f, holder->GetH() / 2.0f), TowerCountScale);
        }
        m_bannerTowers.push_back(std::move(shown));
    }
}

// Adds a badge with a turning flare and the building's picture, plus the bonus text. Either
// picture may fail to load; the badge and the text are still added, so m_bannerBonus is set
// whenever a bonus is shown.
void CMapSelectItem::AddSpecialtyBonus(CBasePositionableObject& back, const std::string& icon, float bonus)
{
    auto* badge = new CBasePositionableObject();
    badge->SetXY(BonusBadgePosition.x, BonusBadgePosition.y);
    CTextureManager& textures = *m_systems->m_pTextureManager;
    if (SCompoundSprite* flare = textures.LoadCompound(BannerLayoutRoot, FlareLayout, false))
    {
        auto* spinning = new CCompoundSprite(CVec2(), flare, nullptr);
        spinning->SetScale(BonusFlareScale, BonusFlareScale);
        spinning->PlayLooping(0.0f);
        badge->AddChild(spinning);
    }
    if (SCompoundSprite* building = textures.LoadCompound(SpecialtyLayoutFolder, icon + ".json", false))
    {
        auto* picture = new CCompoundSprite(CVec2(), building, nullptr);
        picture->SetScale(BonusBadgeScale, BonusBadgeScale);
        badge->AddChild(picture);
    }
    back.AddChild(badge);
    // The bonus is a fraction shown as a percentage, so 0.15 becomes 15. Rounding keeps a float
    // that lands just under a whole number from losing a point.
    CTextObject* text =
        AddBannerText(back, StringHelper::FormatDataPattern(Text(BonusText), static_cast<int32_t>(std::lround(bonus * 100.0f))),
                      CVec2(0.0f, 30.0f), BonusTextScale);
    text->SetWrapWidth(false, BonusTextWrap);
    // Only a reference: the badge belongs to the back layer and goes with it in ClearBanner.
    m_bannerBonus = badge;
}

// Null info takes down this banner only and leaves a challenge banner standing. Otherwise the old
// banner is rebuilt from scratch, with size and height chosen by the tower count and the bonus.
void CMapSelectItem::ShowPreferredZedezoBanner(const CPreferredZedezoInfo* info)
{
    if (!info)
    {
        ClearBanner(PreferredZedezoBanner);
        return;
    }
    const bool large = info->towers.size() >= 3;
    // A bonus needs a specialty building the game knows.
    CSpecialtyFactory* specialties = m_game ? m_game->m_pSpecialtyFactory : nullptr;
    const CSpecialtyInfo* specialty = specialties && !info->preferredBuilding.empty() &&
                                              CBaseFileIO::IsPlainName(info->preferredBuilding)
                                          ? specialties->GetInfo(info->preferredBuilding)
                                          : nullptr;
    // The icon name becomes part of a layout file name in AddSpecialtyBonus, so it has to be a
    // plain name and not empty.
    const bool bonus = specialty && !specialty->Icon.empty() && CBaseFileIO::IsPlainName(specialty->Icon);
    // Size and bonus pick one of four layouts. Three towers with a bonus use
    // preferred_zedezo_banner_large_bonus.json at y -85; two without use
    // preferred_zedezo_banner_small.json at y -42.
    const std::string layout = std::string(large ? "preferred_zedezo_banner_large" : "preferred_zedezo_banner_small") +
                               (bonus ? "_bonus.json" : ".json");
    const float y = bonus ? (large ? -85.0f : -68.0f) : (large ? -72.0f : -42.0f);
    ShowZedezoBanner(PreferredZedezoBanner, layout, y, PreferredTitleText, info->rewardMultiplier,
                     "preferred_zedezo_icon");
    CBasePositionableObject* back = m_banners[PreferredZedezoBanner].back;
    AddTowerBoxes(*back, std::vector<std::pair<std::string, int32_t>>(info->towers.begin(), info->towers.end()), 29.0f,
                  false);
    if (bonus)
        AddSpecialtyBonus(*back, specialty->Icon, info->buildingBonus);
    RefreshBannerLayers();
}

// Works like the preferred banner, but turns large at four towers rather than three, has no
// building bonus, and accepts agent avatars.
void CMapSelectItem::ShowChallengeZedezoBanner(const CZedezoTeamInfo* info)
{
    if (!info)
    {
        ClearBanner(ChallengeZedezoBanner);
        return;
    }
    const bool large = info->teamTowers.size() >= 4;
    ShowZedezoBanner(ChallengeZedezoBanner,
                     large ? "challenge_zedezo_banner_large.json" : "challenge_zedezo_banner_small.json",
                     large ? -78.0f : -62.0f, ChallengeTitleText, info->rewardMultiplier, "challenge_zedezo_icon");
    CBasePositionableObject* back = m_banners[ChallengeZedezoBanner].back;
    // The team line is white to set it apart from the gold that AddBannerText gives.
    AddBannerText(*back, Text(ChallengeTeamText), CVec2(0.0f, 21.0f), BannerTextScale)->SetColour(BannerWhite, 0);
    std::vector<std::pair<std::string, int32_t>> towers;
    // Each entry counts as one, so a tower listed twice gets two boxes and no count label.
    for (const std::string& tower : info->teamTowers)
        towers.emplace_back(tower, 1);
    // Large teams sit closer together: four boxes at 28 span 84 between the outer centres, where
    // three at 32 span 64.
    AddTowerBoxes(*back, towers, large ? 28.0f : 32.0f, true);
    RefreshBannerLayers();
}

// The info is tested only for null; the time shown comes from the ready-made cycle text. Null
// clears just this banner.
void CMapSelectItem::ShowCycleBanner(eBanner banner, const SCycleEventInfo* info, bool completed,
                                     const std::string& cycleText, CCycleRewardEventManager* rewards)
{
    // Clearing leaves the tile's other banners; a cycle's banner is shown alone.
    ClearBanner(banner);
    if (!info)
        return;
    for (int32_t other = 0; other < BannerCount; ++other)
        ClearBanner(static_cast<eBanner>(other));
    // Subtracting the tile's position leaves half the width and minus half the height, because the
    // corner is the top-right one and up is negative. A difference of (60, -45) gives a width of
    // 120 and a height of 90.
    const CVec2 size = GetThumbnailCorner() - CVec2(GetAbsolutePosition().x, GetAbsolutePosition().y);
    const float width = 2.0f * size.x;
    const float height = -2.0f * size.y;
    auto* back = new CBasePositionableObject();
    // The cycle's time on a shade over the thumbnail's top quarter.
    AddCycleShade(*back, -0.375f * height, 0.25f * height, width);
    const std::string text =
        StringHelper::Format(Text(completed ? CycleDoneText : CycleOpenText), cycleText);
    // The text shares the shade's centre. At a height of 90 that is y -33.75, the middle of a
    // strip running from -45 to -22.5.
    AddBannerText(*back, text, CVec2(0.0f, -0.375f * height), BannerTextScale);
    // An open cycle shows what it gives on a second shade over the lower half, laid out by its
    // manager from the thumbnail's top-right corner.
    if (!completed && rewards)
    {
        // At a height of 90 this shade is centred on 22.5 and is 45 high, so it covers 0 to 45.
        AddCycleShade(*back, 0.25f * height, 0.5f * height, width);
        // The rewards layer is a child of the back, so it is hidden and destroyed with it; the
        // member only points to it.
        m_bannerRewards = new CBasePositionableObject();
        m_bannerRewards->SetXY(0.5f * width, -0.5f * height);
        back->AddChild(m_bannerRewards);
        rewards->SetupRewards(m_bannerRewards, width, height);
    }
    m_eventLayer->AddChild(back);
    m_banners[banner].back = back;
    RefreshBannerLayers();
}

// The y given is the shade's centre, not its top edge.
void CMapSelectItem::AddCycleShade(CBasePositionableObject& back, float y, float height, float width)
{
    auto* shade = new CColouredQuad(0.0f, y, width, height);
    shade->SetColour(CycleShade, CColouredQuad::AllCorners);
    back.AddChild(shade);
}

void CMapSelectItem::ShowCrucibleBanner(const SCycleEventInfo* info, bool completed, const std::string& cycleText,
                                        CCycleRewardEventManager* rewards)
{
    ShowCycleBanner(CrucibleBanner, info, completed, cycleText, rewards);
}

void CMapSelectItem::ShowMixNMatchBanner(const SCycleEventInfo* info, bool completed, const std::string& cycleText,
                                         CCycleRewardEventManager* rewards)
{
    ShowCycleBanner(MixNMatchBanner, info, completed, cycleText, rewards);
}

// Returns the top-right corner in absolute coordinates, preferring the thumbnail to the preview.
// With neither picture it falls back to the tile's own position, which makes the cycle banner's
// width and height 0.
CVec2 CMapSelectItem::GetThumbnailCorner() const
{
    const CSprite* picture = m_thumbnail ? m_thumbnail : m_preview;
    const CVec3 at = GetAbsolutePosition();
    if (!picture)
        return {at.x, at.y};
    return {at.x + picture->GetScaledW() / 2.0f, at.y - picture->GetScaledH() / 2.0f};
}

// Gives a marker's centre relative to the tile, one third of its size in from the top-right
// corner, so a sixth of it hangs over each edge. For a 120 by 90 picture and a 30 by 30 marker
// that is (50, -35), with the marker's right edge at 65 against the picture's 60.
CVec2 CMapSelectItem::MarkerCorner(float width, float height) const
{
    const CSprite* picture = m_thumbnail ? m_thumbnail : m_preview;
    const float halfW = picture ? picture->GetScaledW() / 2.0f : 0.0f;
    const float halfH = picture ? picture->GetScaledH() / 2.0f : 0.0f;
    return {halfW - width / 3.0f, height / 3.0f - halfH};
}

// Only stores the looks; RefreshEventMarkers builds from them later, and a marker already built
// keeps its old look. The game pointers are also used by the zedezo banners for specialty
// buildings and agent avatars.
void CMapSelectItem::SetEventMarkerLooks(CGameSystemPointers* pointers, const SSpriteInfo* collectibleIcon,
                                         const std::string& huntLayout, bool collectibleTimer)
{
    m_game = pointers;
    m_collectibleIcon = collectibleIcon;
    m_huntLayout = huntLayout;
    m_collectibleTimer = collectibleTimer;
}

// Builds the marker fully hidden; SetCollectibleMarkerVisible reveals it. The icon must not be
// null, which RefreshEventMarkers checks. Icon and timer have separate boxes, so the timer can go
// while the icon stays.
void CMapSelectItem::BuildCollectibleMarker()
{
    SCollectibleMarker& marker = m_collectible;
    marker.icon = new CSprite(const_cast<SSpriteInfo*>(m_collectibleIcon), false, 0.0f, 0.0f);
    marker.icon->SetVisible(false);
    const CVec2 at = MarkerCorner(marker.icon->GetW(), marker.icon->GetH());
    marker.iconBox = new CPoppingObject(m_systems, CPoppingObject::HIDDEN, MarkerPopType, MarkerPopType, MarkerPopSeconds);
    marker.iconBox->Active = true;
    marker.iconBox->SetXY(at.x, at.y);
    if (SCompoundSprite* flare = m_systems->m_pTextureManager->LoadCompound(BannerLayoutRoot, FlareLayout, false))
    {
        marker.flare = new CCompoundSprite(CVec2(), flare, nullptr);
        marker.flare->SetScale(MarkerFlareScale, MarkerFlareScale);
        marker.flare->PlayLooping(0.0f);
        marker.flare->SetVisible(false);
        marker.iconBox->AddChild(marker.flare);
    }
    marker.iconBox->AddChild(marker.icon);
    m_eventLayer->AddChild(marker.iconBox);
    marker.timerBox =
        new CPoppingObject(m_systems, CPoppingObject::HIDDEN, MarkerPopType, MarkerPopType, MarkerPopSeconds);
    marker.timerBox->Active = true;
    marker.timerBox->SetXY(at.x, at.y + MarkerTimerDrop);
    std::shared_ptr<CFont> font = m_systems->m_pFontManager ? m_systems->m_pFontManager->GetFont(TimerFont) : nullptr;
    marker.timer = new CTextObject(CVec2(), font, "");
    marker.timer->SetVisible(false);
    marker.timerBox->AddChild(marker.timer);
    m_eventLayer->AddChild(marker.timerBox);
    BuildMarkerPulse(marker.pulse);
    marker.pulseRunning = false;
    // This second pointer to the icon tells RefreshEventMarkers that the marker exists, so it is
    // built only once.
    m_collectibleMarker = marker.icon;
}

// Creates box, sparkles and marker together, so a non-null m_huntMarker means the other two exist
// as well. Other methods rely on that and test only one of them.
void CMapSelectItem::BuildPuffetHuntMarker(SCompoundSprite& layout)
{
    m_huntBox = new CPoppingObject(m_systems, CPoppingObject::HIDDEN, MarkerPopType, MarkerPopType, MarkerPopSeconds);
    m_huntBox->Active = true;
    m_huntSparkles = new CBossTrailEmitter(m_game, HuntSparkleInterval, HuntSparkleSpread, HuntSparkleSpread,
                                           HuntSparkleLife, HuntSparkleSpeed, HuntSparkleScale);
    m_huntSparkles->SetXY(HuntSparklesPosition.x, HuntSparklesPosition.y);
    CTextureManager& textures = *m_systems->m_pTextureManager;
    for (const char* sparkle : {"golden_puffet_glow", "golden_puffet_sparkle"})
        if (textures.SpriteExists(HuntSheet, sparkle))
            m_huntSparkles->AddSprite(textures.GetSpriteInfoPtr(HuntSheet, sparkle));
    m_huntSparkles->SetVisible(false);
    m_huntBox->AddChild(m_huntSparkles);
    m_huntMarker = new CCompoundSprite(CVec2(), &layout, nullptr);
    m_huntMarker->PlayLooping(0.0f);
    m_huntMarker->SetVisible(false);
    m_huntBox->AddChild(m_huntMarker);
    // The corner offset depends on the marker's size, so the box can be placed only once the
    // marker exists.
    const CVec2 at = MarkerCorner(m_huntMarker->GetW(), m_huntMarker->GetH());
    m_huntBox->SetXY(at.x, at.y);
    m_eventLayer->AddChild(m_huntBox);
}

// Builds each marker the first time the profile offers its event on this map. It neither shows nor
// removes one; visibility is set separately.
void CMapSelectItem::RefreshEventMarkers(const CPlayerProfileV1& profile)
{
    const std::string& map = m_record.MapID;
    if (!m_collectibleMarker && m_collectibleIcon && profile.IsCollectibleAvailableOnMap(map))
        BuildCollectibleMarker();
    if (!m_huntMarker && !m_huntLayout.empty() && profile.IsPuffetHuntRewardAvailableOnMap(map))
    {
        SCompoundSprite* layout = m_systems->m_pTextureManager->LoadCompound(BannerLayoutRoot, m_huntLayout, false);
        if (!layout)
        {
            SKY_LOG("Map tile: no hunt layout %s%s; no hunt marker", BannerLayoutRoot, m_huntLayout);
            // Forgetting the name stops later refreshes from trying the same layout and logging
            // the failure again.
            m_huntLayout.clear();
            return;
        }
        BuildPuffetHuntMarker(*layout);
    }
}

// The icon's own visibility serves as the state. A call that changes nothing returns early, so
// repeated calls don't restart the pop or the pulse.
void CMapSelectItem::SetCollectibleMarkerVisible(bool visible)
{
    SCollectibleMarker& marker = m_collectible;
    if (!marker.icon || marker.icon->IsVisible() == visible)
        return;
    marker.icon->SetVisible(visible);
    if (marker.flare)
        marker.flare->SetVisible(visible);
    if (!visible)
    {
        marker.iconBox->SetState(CPoppingObject::HIDDEN);
        marker.timerBox->SetState(CPoppingObject::HIDDEN);
        marker.timer->SetVisible(false);
        marker.pulse.Reset();
        marker.pulseRunning = false;
        return;
    }
    marker.iconBox->PopIn();
    marker.timerBox->PopIn();
    marker.pulse.Reset();
    // Set before the timer update on purpose: if the next collectible isn't due yet, the update
    // sees a running pulse, stops it and puts the icon back to scale 1, even if it was last hidden
    // in mid-swell.
    marker.pulseRunning = true;
    UpdateCollectibleTimer();
}

void CMapSelectItem::SetPuffetHuntMarkerVisible(bool visible)
{
    if (!m_huntMarker || m_huntMarker->IsVisible() == visible)
        return;
    m_huntMarker->SetVisible(visible);
    m_huntSparkles->SetVisible(visible);
    // Hiding stops new sparkles, but live ones stay in the emitter until AnimateEventMarkers has
    // let them run out.
    m_huntSparkles->SetEmitting(visible);
    if (visible)
        m_huntBox->PopIn();
    else
        m_huntBox->SetState(CPoppingObject::HIDDEN);
}

bool CMapSelectItem::IsCollectibleMarkerVisible() const
{
    return m_collectible.icon && m_collectible.icon->IsVisible();
}

bool CMapSelectItem::IsPuffetHuntMarkerVisible() const
{
    return m_huntMarker && m_huntMarker->IsVisible();
}

float CMapSelectItem::GetCollectibleIconScale() const
{
    return m_collectible.icon ? m_collectible.icon->GetScale().x : 0.0f;
}

float CMapSelectItem::GetCollectibleIconAlpha() const
{
    return m_collectible.icon ? m_collectible.icon->GetAlpha(0) : 0.0f;
}

float CMapSelectItem::GetCollectibleFlareAlpha() const
{
    return m_collectible.flare ? m_collectible.flare->GetAlpha(0) : 0.0f;
}

// Gives an empty string while the timer is hidden, even though the label keeps its last text.
std::string CMapSelectItem::GetCollectibleTimerText() const
{
    return m_collectible.timer && m_collectible.timer->IsVisible() ? m_collectible.timer->GetText() : std::string();
}

size_t CMapSelectItem::GetPuffetHuntParticleCount() const
{
    return m_huntSparkles ? m_huntSparkles->GetLiveParticles().size() : 0;
}

// Before the next collectible is due the marker dims and counts down to it; once it is due the
// marker pulses and counts down to the end of the collectible day, if it has one.
void CMapSelectItem::UpdateCollectibleTimer()
{
    SCollectibleMarker& marker = m_collectible;
    // With the timer switched off nothing below runs, so the marker stays undimmed and the pulse
    // started on showing carries on.
    if (!marker.timer || !m_collectibleTimer || !m_game || !m_game->m_pPlayerProfile)
        return;
    const SCollectibleRecord& record = m_game->m_pPlayerProfile->CollectibleEvent;
    const int64_t now = m_game->m_pPlayerProfile->GetGameClockSeconds();
    CLoc* loc = m_systems->m_pLoc;
    // Negative spans are raised to 0, so a clock 10 seconds past the end shows no time left rather
    // than -10.
    const auto span = [loc](int64_t seconds) { return loc ? loc->FormatTimeSpan(std::max<int64_t>(seconds, 0)) : std::string(); };
    const auto setAlpha = [&marker](float flare, float icon)
    {
        if (marker.flare)
            marker.flare->SetAlphaRecursive(flare, AllCorners);
        marker.icon->SetAlpha(icon, AllCorners);
    };
    if (now < record.currentMapStartTime)
    {
        marker.timer->SetText(StringHelper::Format(Text(NextCollectibleText), span(record.currentMapStartTime - now)));
        marker.timer->SetVisible(true);
        marker.timerBox->SetVisible(true);
        setAlpha(DimFlareAlpha, DimIconAlpha);
        // The icon is scaled back to 1 because the pulse no longer drives it and it would
        // otherwise freeze in mid-swell.
        if (marker.pulseRunning)
        {
            marker.pulse.Reset();
            marker.pulseRunning = false;
            marker.icon->SetScale(1.0f, 1.0f);
        }
        return;
    }
    setAlpha(1.0f, 1.0f);
    // Restarted only if it was stopped. This method runs on each animated frame, and an
    // unconditional reset would hold the pulse at its first value.
    if (!marker.pulseRunning)
    {
        marker.pulse.Reset();
        marker.pulseRunning = true;
    }
    // An end time of 0 means the collectible has no end, so there is nothing to count down to and
    // only the timer is hidden.
    if (record.currentMapEndTime == 0)
    {
        marker.timer->SetVisible(false);
        marker.timerBox->SetVisible(false);
        return;
    }
    marker.timer->SetText(StringHelper::Format(Text(CollectibleEndsText), span(record.currentMapEndTime - now)));
    marker.timer->SetVisible(true);
    marker.timerBox->SetVisible(true);
}

void CMapSelectItem::AnimateEventMarkers(const GameTime& time)
{
    SCollectibleMarker& marker = m_collectible;
    if (IsCollectibleMarkerVisible())
    {
        marker.iconBox->Process(time);
        marker.timerBox->Process(time);
        if (marker.flare)
            marker.flare->Process(time);
        if (marker.pulseRunning)
        {
            marker.pulse.Process(time.deltaSeconds);
            marker.icon->SetScale(marker.pulse.value, marker.pulse.value);
        }
        // Runs after the pulse has set the scale, so that when the marker turns dim in this frame
        // its reset to 1 is the last word.
        UpdateCollectibleTimer();
    }
    // The hunt parts keep running after the marker is hidden until the last sparkle has died.
    // Either condition implies that box, marker and sparkles exist, since they are built together.
    if (IsPuffetHuntMarkerVisible() || GetPuffetHuntParticleCount() > 0)
    {
        m_huntBox->Process(time);
        m_huntMarker->Process(time);
        m_huntSparkles->Process(time);
    }
}
