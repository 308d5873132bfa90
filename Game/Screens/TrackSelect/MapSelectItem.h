#pragma once

#include "Game/Screens/TrackSelect/MapTileInfo.h"
#include "Graphics/Objects/BaseScrollerItem.h"
#include "Math/Transitions/Transitions.h"
#include "Math/Vec2.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace PARTICLES
{
class CFadeWithGrav;
class CParticleEmitter;
} // namespace PARTICLES
class CBossTrailEmitter;
class CCompoundSprite;
class CCycleRewardEventManager;
class CFont;
class CGameSystemPointers;
class CPlayerProfileV1;
class CPoppingObject;
struct CPreferredZedezoInfo;
struct CZedezoTeamInfo;
struct SCompoundSprite;
struct SCycleEventInfo;
class CSprite;
class CTextObject;
class IBasePointers;
struct SSpriteInfo;

// One track of the track selection screen's row: its thumbnail (the small preview until the
// thumbnail's texture is in memory), the medals won on it, its padlock and padlock text. The
// screen sets its state; the tile animates and draws it.
class CMapSelectItem : public CBaseScrollerItem
{
public:
    static constexpr int32_t MedalSlots = 6;
    static constexpr float MaxMedalTilt = 45.0f;
    static constexpr float MedalSwingDecay = 0.65f;
    static constexpr float PadlockSwingLimit = 10.0f;

    static constexpr const char* DefaultBorderLayout = "map_border_compound.json";

    // Starts in the mastery medal set when masteryView (never for a co-op tile). The border is a
    // layout of "Assets/JSON/UILayout/".
    CMapSelectItem(IBasePointers* systems, SSpriteInfo* preview, SSpriteInfo* thumbnail,
                   const SMapTileInfo& record, bool coop, bool masteryView,
                   const std::shared_ptr<CFont>& lockFont, const std::string& borderLayout = DefaultBorderLayout);
    ~CMapSelectItem() override;

    const SMapTileInfo& GetRecord() const { return m_record; }
    // Chooses the mastery medal set (true) or the normal one; the other set's medals hide. A track
    // in the mastery view shows the mastery banner.
    void SetMasteryView(bool mastery);
    // A locked tile is greyed and shows its padlock and padlock text.
    void SetLocked(bool locked);
    bool IsLocked() const { return m_locked; }
    void SetLockText(const std::string& text);
    const std::string& GetLockText() const;

    // The medal of the flag (those of SMapProgress) waits at scale 0 for the pop-in; other flags
    // name no medal.
    void AddMedal(uint32_t flag);
    void ShowMedal(uint32_t flag);
    void HideMedals();
    bool IsMedalVisible(uint32_t flag) const;
    // Turns every slot showing a medal by the delta, within ±45 degrees.
    void TiltMedals(float degrees);
    float GetMedalAngle(uint32_t flag) const;
    size_t GetWaitingMedalCount() const { return m_waitingMedals.size(); }

    // The medals waiting since AddMedal pop in: half a second at nothing, a swell to 1.5 and back
    // to 1.
    void StartMedalPopIn();
    // True once, on the first call after a pop-in has ended and its sparkles have died.
    bool IsMedalPopInDone();
    bool HasLiveSparkles() const;

    // The flames of the hardest class.
    void SetFlamesVisible(bool visible);
    bool AreFlamesVisible() const;
    bool IsMasteryBannerVisible() const;
    // A present covers the tile until its track is unlocked and seen; ResumePresentAnimation
    // fades it out (false when no present waits to fade).
    void ShowPresent();
    bool IsPresentVisible() const;
    bool ResumePresentAnimation();

    // Takes ownership; its alpha and its texts' follow 1 - highlight.
    void SetDifficultyBar(CSprite* bar);
    CSprite* GetDifficultyBar() const { return m_difficultyBar; }
    // A track the player has not played yet: the screen shows its glow while it is centred.
    void SetNew(bool isNew) { m_new = isNew; }
    bool IsNew() const { return m_new; }
    // A finger rests on the centred tile.
    void SetPressed(bool pressed) { m_pressed = pressed; }
    bool IsPressed() const { return m_pressed; }

    // Swings the padlock for a second.
    void WigglePadlock();
    float GetPadlockAngle() const;

    // 1 raises the tile (its game mode popup is open), 0 rests it.
    void SetHighlight(float highlight) { m_highlight = highlight; }
    float GetHighlight() const { return m_highlight; }

    // The event an event tile stands for (an invasion, crucible or mix-and-match id).
    void SetEventID(const std::string& id) { m_eventID = id; }
    const std::string& GetEventID() const { return m_eventID; }
    void SetTitleBar(CBasePositionableObject* bar);

    // The four event banners. A banner shows on an open tile in the normal view; a locked tile or
    // the mastery view shows its small icon instead. A null record clears the banner. The zedezo
    // banners box the event's towers with their avatars; the cycle banners show the cycle's
    // rewards as their manager lays them out.
    enum eBanner : int32_t
    {
        PreferredZedezoBanner = 0,
        CrucibleBanner,
        MixNMatchBanner,
        ChallengeZedezoBanner,
        BannerCount
    };
    void ShowPreferredZedezoBanner(const CPreferredZedezoInfo* info);
    void ShowChallengeZedezoBanner(const CZedezoTeamInfo* info);
    // cycleText: the manager's time left in the cycle; rewards: the manager (null: none shown).
    void ShowCrucibleBanner(const SCycleEventInfo* info, bool completed, const std::string& cycleText,
                            CCycleRewardEventManager* rewards);
    void ShowMixNMatchBanner(const SCycleEventInfo* info, bool completed, const std::string& cycleText,
                             CCycleRewardEventManager* rewards);
    bool IsBannerShown(eBanner banner) const;
    bool IsBannerIconShown(eBanner banner) const;
    // The shown zedezo banner's towers, by their boxes in order; the avatar's sprite name, empty
    // for a box without one, and the count text ("x2"), empty for one tower.
    struct SBannerTower
    {
        std::string avatar;
        std::string count;
    };
    const std::vector<SBannerTower>& GetBannerTowers() const { return m_bannerTowers; }
    bool HasBannerBonus() const { return m_bannerBonus != nullptr; }
    bool HasBannerRewards() const { return m_bannerRewards != nullptr; }

    // The registry the event parts read (towers, specialties, the profile's clocks), the
    // collectible event's icon and the hunt's collection layout of the screen; either look may
    // be absent. With collectibleTimer the collectible marker counts down to the next
    // collectible and to the day's end. RefreshEventMarkers builds each marker once its map
    // offers it (by the profile).
    void SetEventMarkerLooks(CGameSystemPointers* pointers, const SSpriteInfo* collectibleIcon,
                             const std::string& huntLayout, bool collectibleTimer);
    void RefreshEventMarkers(const CPlayerProfileV1& profile);
    bool HasCollectibleMarker() const { return m_collectibleMarker != nullptr; }
    bool HasPuffetHuntMarker() const { return m_huntMarker != nullptr; }
    void SetCollectibleMarkerVisible(bool visible);
    void SetPuffetHuntMarkerVisible(bool visible);
    bool IsCollectibleMarkerVisible() const;
    bool IsPuffetHuntMarkerVisible() const;
    // The collectible marker's state: its icon's scale and alpha, the flare's alpha, the timer's
    // text (empty while hidden) and whether the pulse runs.
    float GetCollectibleIconScale() const;
    float GetCollectibleIconAlpha() const;
    float GetCollectibleFlareAlpha() const;
    std::string GetCollectibleTimerText() const;
    bool IsCollectiblePulseRunning() const { return m_collectible.pulseRunning; }
    // The hunt marker's live sparkles.
    size_t GetPuffetHuntParticleCount() const;
    // The top-right corner of the thumbnail, on the screen.
    CVec2 GetThumbnailCorner() const;

    void Process(const GameTime& time) override;
    // Everything but the top layer (padlock and present), which DrawForeground draws over the
    // neighbouring tiles.
    void Draw(bool drawChildren) override;
    void DrawForeground();

private:
    struct SBannerLayers
    {
        CBasePositionableObject* back = nullptr;
        CSprite* front = nullptr;
    };
    void ClearBanner(eBanner banner);
    void RefreshBannerLayers();
    CBasePositionableObject* MakeBannerBack(const char* folder, const std::string& layout, float y);
    CTextObject* AddBannerText(CBasePositionableObject& back, const std::string& text, const CVec2& at, float scale);
    void ShowZedezoBanner(eBanner banner, const std::string& layout, float y, uint32_t title, float reward,
                          const char* icon);
    // A row of boxes centred on 0, one a tower, each with the tower's avatar fitted in.
    void AddTowerBoxes(CBasePositionableObject& back, const std::vector<std::pair<std::string, int32_t>>& towers,
                       float pitch, bool agentAvatars);
    SSpriteInfo* FindTowerAvatar(const std::string& tower, bool agentAvatars, std::string& name) const;
    void AddSpecialtyBonus(CBasePositionableObject& back, const std::string& icon, float bonus);
    // A black quad of alpha 50 across the thumbnail, centred at y.
    void AddCycleShade(CBasePositionableObject& back, float y, float height, float width);
    void ShowCycleBanner(eBanner banner, const SCycleEventInfo* info, bool completed, const std::string& cycleText,
                         CCycleRewardEventManager* rewards);
    void BuildCollectibleMarker();
    void BuildPuffetHuntMarker(SCompoundSprite& layout);
    void UpdateCollectibleTimer();
    // The shown markers' pulse, flare, timer and sparkles, while the tile is in view.
    void AnimateEventMarkers(const GameTime& time);
    CVec2 MarkerCorner(float width, float height) const;
    std::string Text(uint32_t id) const;

    static int32_t SlotOfMedal(uint32_t flag);
    CSprite* GetMedal(int32_t slot) const { return m_medals[m_medalSet][slot]; }
    void BuildMedals(bool coop);
    void SwingPadlock(float deltaSeconds);
    void ScaleByDistance();
    void PopInMedals(float deltaSeconds);
    void BuildSparkles();
    void BurstSparkles();
    void FadePresent(float deltaSeconds);
    void FadeDifficultyBar();
    // Whether a pop-in, sparkles, the present's fade or a swing of the medals or the padlock is
    // running: a tile with none of them has nothing to do out of view.
    bool IsAnimating() const
    {
        return m_popInElapsed >= 0.0f || m_sparkling || m_presentFade >= 0.0f || m_medalsSwinging ||
               m_padlockSwinging;
    }
    void Animate(float deltaSeconds);

    IBasePointers* m_systems;
    SMapTileInfo m_record;
    CBasePositionableObject* m_mainLayer = nullptr;
    CBasePositionableObject* m_topLayer = nullptr;
    CSprite* m_flames = nullptr;
    CSprite* m_masteryBanner = nullptr;
    CCompoundSprite* m_present = nullptr;
    float m_presentFade = -1.0f; // seconds into the fade; below 0 while none runs
    CSprite* m_difficultyBar = nullptr;
    float m_popInElapsed = -1.0f; // below 0 while no pop-in runs
    bool m_popInSparkled = false;
    bool m_popInEnded = false;
    bool m_sparkling = false;      // a burst was emitted and its sparkles may still live
    bool m_medalsSwinging = false; // a medal slot is turned
    bool m_padlockSwinging = false;
    std::unique_ptr<PARTICLES::CFadeWithGrav> m_sparkleFade;
    std::unique_ptr<PARTICLES::CParticleEmitter> m_sparkles; // null without "sparkle_shared"
    bool m_new = false;
    bool m_pressed = false;
    CSprite* m_preview = nullptr;
    CSprite* m_thumbnail = nullptr;
    std::array<CBasePositionableObject*, MedalSlots> m_slots{};
    std::array<CSprite*, MedalSlots> m_pins{};
    std::array<std::array<CSprite*, MedalSlots>, 2> m_medals{};
    int32_t m_medalSet = 0;
    std::vector<CSprite*> m_waitingMedals;
    CSprite* m_padlock = nullptr;
    CTextObject* m_lockText = nullptr;
    bool m_locked = false;
    float m_highlight = 1.0f;
    float m_padlockElapsed = 1.0f; // 1 second or more: at rest
    float m_padlockDirection = 1.0f;
    std::string m_eventID;
    bool m_masteryView = false;
    CBasePositionableObject* m_eventLayer = nullptr; // under the top layer's padlock
    std::array<SBannerLayers, BannerCount> m_banners{};
    std::vector<SBannerTower> m_bannerTowers;
    CBasePositionableObject* m_bannerBonus = nullptr;
    CBasePositionableObject* m_bannerRewards = nullptr;
    CGameSystemPointers* m_game = nullptr;
    const SSpriteInfo* m_collectibleIcon = nullptr;
    bool m_collectibleTimer = false;
    std::string m_huntLayout;
    // The collectible marker: a flaring icon that pulses and, below it, its timer.
    struct SCollectibleMarker
    {
        CPoppingObject* iconBox = nullptr; // in the event layer; holds the flare and the icon
        CCompoundSprite* flare = nullptr;
        CSprite* icon = nullptr;
        CPoppingObject* timerBox = nullptr;
        CTextObject* timer = nullptr;
        CTransition pulse{0, true};
        bool pulseRunning = false;
    };
    SCollectibleMarker m_collectible;
    CSprite* m_collectibleMarker = nullptr; // m_collectible.icon once built
    // The hunt marker: sparkles about the hunt's collection layout.
    CPoppingObject* m_huntBox = nullptr;
    CBossTrailEmitter* m_huntSparkles = nullptr;
    CCompoundSprite* m_huntMarker = nullptr;
};
