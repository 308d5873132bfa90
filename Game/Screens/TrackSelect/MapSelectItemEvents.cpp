// A map tile's event parts: the banners of the rotating events, the collectible and hunt markers.
#include "Game/Screens/TrackSelect/MapSelectItem.h"

#include "BaseApplication/BasePointers.h"
#include "Game/Profile/CycleEventInfo.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/SpriteInfo.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <cmath>
#include <utility>

namespace
{
constexpr const char* BannerFont = "oetztype_22_black_stroke";
constexpr const char* BannerIconSheet = "newshared";
constexpr const char* BannerLayoutRoot = "Assets/JSON/UILayout/";
constexpr const char* PreferredBannerFolder = "Assets/JSON/UILayout/Preferred Zedezo/";
constexpr const char* ChallengeBannerFolder = "Assets/JSON/UILayout/Challenge Zedezo/";
constexpr CVec2 BannerIconPosition{116.0f, -74.0f};
constexpr CVec2 BannerTitlePosition{0.0f, -34.0f};
constexpr float BannerTextScale = 0.75f;
constexpr uint32_t PreferredTitleText = 2979;
constexpr uint32_t ChallengeTitleText = 2986;
constexpr uint32_t ChallengeTeamText = 2988;
constexpr uint32_t RewardText = 2984;
constexpr uint32_t CycleOpenText = 3176;
constexpr uint32_t CycleDoneText = 3179;
const CRGBA BannerGold(255, 204, 0, 255);
const CRGBA BannerWhite(255, 255, 255, 255);
} // namespace

std::string CMapSelectItem::Text(uint32_t id) const
{
    return m_systems->m_pLoc ? m_systems->m_pLoc->GetText(id) : std::string();
}

void CMapSelectItem::SetTitleBar(CBasePositionableObject* bar)
{
    if (bar)
        m_mainLayer->AddChild(bar);
}

void CMapSelectItem::ClearBanner(eBanner banner)
{
    SBannerLayers& layers = m_banners[banner];
    for (CBasePositionableObject* layer : {layers.back, static_cast<CBasePositionableObject*>(layers.front)})
        if (layer)
        {
            m_eventLayer->RemoveChild(layer);
            layer->DestroyChildren();
            delete layer;
        }
    layers = {};
}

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

bool CMapSelectItem::IsBannerShown(eBanner banner) const
{
    return m_banners[banner].back && m_banners[banner].back->IsVisible();
}

bool CMapSelectItem::IsBannerIconShown(eBanner banner) const
{
    return m_banners[banner].front && m_banners[banner].front->IsVisible();
}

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

void CMapSelectItem::ShowZedezoBanner(eBanner banner, const std::string& layout, float y, uint32_t title,
                                      float reward, const char* icon)
{
    // A tile shows one zedezo banner at a time.
    ClearBanner(PreferredZedezoBanner);
    ClearBanner(ChallengeZedezoBanner);
    CBasePositionableObject* back = MakeBannerBack(
        banner == PreferredZedezoBanner ? PreferredBannerFolder : ChallengeBannerFolder, layout, y);
    AddBannerText(*back, Text(title), BannerTitlePosition - CVec2(0.0f, y), 1.0f);
    AddBannerText(*back, StringHelper::FormatDataPattern(Text(RewardText), static_cast<int32_t>(std::lround(reward))),
                  CVec2(0.0f, 15.0f), BannerTextScale);
    m_eventLayer->AddChild(back);
    m_banners[banner].back = back;
    if (m_systems->m_pTextureManager->SpriteExists(BannerIconSheet, icon))
    {
        m_banners[banner].front = new CSprite(m_systems->m_pTextureManager->GetSpriteInfoPtr(BannerIconSheet, icon),
                                              false, BannerIconPosition.x, BannerIconPosition.y);
        m_eventLayer->AddChild(m_banners[banner].front);
    }
    RefreshBannerLayers();
}

void CMapSelectItem::ShowPreferredZedezoBanner(const CPreferredZedezoInfo* info)
{
    if (!info)
    {
        ClearBanner(PreferredZedezoBanner);
        return;
    }
    const bool large = info->towers.size() >= 3;
    ShowZedezoBanner(PreferredZedezoBanner,
                     large ? "preferred_zedezo_banner_large.json" : "preferred_zedezo_banner_small.json",
                     large ? -72.0f : -42.0f, PreferredTitleText, info->rewardMultiplier, "preferred_zedezo_icon");
}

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
    if (CBasePositionableObject* back = m_banners[ChallengeZedezoBanner].back)
    {
        AddBannerText(*back, Text(ChallengeTeamText), CVec2(0.0f, 21.0f), BannerTextScale)->SetColour(BannerWhite, 0);
    }
}

void CMapSelectItem::ShowCycleBanner(eBanner banner, const SCycleEventInfo* info, bool completed,
                                     const std::string& cycleText)
{
    for (int32_t other = 0; other < BannerCount; ++other)
        ClearBanner(static_cast<eBanner>(other));
    if (!info)
        return;
    const CVec2 size = GetThumbnailCorner() - CVec2(GetAbsolutePosition().x, GetAbsolutePosition().y);
    auto* back = new CBasePositionableObject();
    const std::string text =
        StringHelper::Format(Text(completed ? CycleDoneText : CycleOpenText), cycleText);
    AddBannerText(*back, text, CVec2(0.0f, size.y * 0.75f), BannerTextScale);
    m_eventLayer->AddChild(back);
    m_banners[banner].back = back;
    RefreshBannerLayers();
}

void CMapSelectItem::ShowCrucibleBanner(const SCycleEventInfo* info, bool completed, const std::string& cycleText)
{
    ShowCycleBanner(CrucibleBanner, info, completed, cycleText);
}

void CMapSelectItem::ShowMixNMatchBanner(const SCycleEventInfo* info, bool completed, const std::string& cycleText)
{
    ShowCycleBanner(MixNMatchBanner, info, completed, cycleText);
}

CVec2 CMapSelectItem::GetThumbnailCorner() const
{
    const CSprite* picture = m_thumbnail ? m_thumbnail : m_preview;
    const CVec3 at = GetAbsolutePosition();
    if (!picture)
        return {at.x, at.y};
    return {at.x + picture->GetScaledW() / 2.0f, at.y - picture->GetScaledH() / 2.0f};
}

CVec2 CMapSelectItem::MarkerCorner(float width, float height) const
{
    const CSprite* picture = m_thumbnail ? m_thumbnail : m_preview;
    const float halfW = picture ? picture->GetScaledW() / 2.0f : 0.0f;
    const float halfH = picture ? picture->GetScaledH() / 2.0f : 0.0f;
    return {halfW - width / 3.0f, height / 3.0f - halfH};
}

void CMapSelectItem::SetEventMarkerLooks(const SSpriteInfo* collectibleIcon, const std::string& huntLayout)
{
    m_collectibleIcon = collectibleIcon;
    m_huntLayout = huntLayout;
}

void CMapSelectItem::RefreshEventMarkers(const CPlayerProfileV1& profile)
{
    const std::string& map = m_record.MapID;
    if (!m_collectibleMarker && m_collectibleIcon && profile.IsCollectibleAvailableOnMap(map))
    {
        m_collectibleMarker = new CSprite(const_cast<SSpriteInfo*>(m_collectibleIcon), false, 0.0f, 0.0f);
        const CVec2 at = MarkerCorner(m_collectibleMarker->GetW(), m_collectibleMarker->GetH());
        m_collectibleMarker->SetXY(at.x, at.y);
        m_collectibleMarker->SetVisible(false);
        m_eventLayer->AddChild(m_collectibleMarker);
    }
    if (!m_huntMarker && !m_huntLayout.empty() && profile.IsPuffetHuntRewardAvailableOnMap(map))
    {
        SCompoundSprite* layout = m_systems->m_pTextureManager->LoadCompound(BannerLayoutRoot, m_huntLayout, false);
        if (!layout)
        {
            SKY_LOG("Map tile: no hunt layout %s%s; no hunt marker", BannerLayoutRoot, m_huntLayout);
            m_huntLayout.clear();
            return;
        }
        m_huntMarker = new CCompoundSprite(CVec2(), layout, nullptr);
        m_huntMarker->PlayLooping(0.0f);
        const CVec2 at = MarkerCorner(m_huntMarker->GetW(), m_huntMarker->GetH());
        m_huntMarker->SetXY(at.x, at.y);
        m_huntMarker->SetVisible(false);
        m_eventLayer->AddChild(m_huntMarker);
    }
}

void CMapSelectItem::SetCollectibleMarkerVisible(bool visible)
{
    if (m_collectibleMarker)
        m_collectibleMarker->SetVisible(visible);
}

void CMapSelectItem::SetPuffetHuntMarkerVisible(bool visible)
{
    if (m_huntMarker)
        m_huntMarker->SetVisible(visible);
}

bool CMapSelectItem::IsCollectibleMarkerVisible() const
{
    return m_collectibleMarker && m_collectibleMarker->IsVisible();
}

bool CMapSelectItem::IsPuffetHuntMarkerVisible() const
{
    return m_huntMarker && m_huntMarker->IsVisible();
}
