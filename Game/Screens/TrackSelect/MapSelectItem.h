#pragma once

#include "Game/Screens/TrackSelect/MapTileInfo.h"
#include "Graphics/Objects/BaseScrollerItem.h"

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
class CCompoundSprite;
class CFont;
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

    // Starts in the mastery medal set when masteryView (never for a co-op tile).
    CMapSelectItem(IBasePointers* systems, SSpriteInfo* preview, SSpriteInfo* thumbnail,
                   const SMapTileInfo& record, bool coop, bool masteryView,
                   const std::shared_ptr<CFont>& lockFont);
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

    void Process(const GameTime& time) override;
    // Everything but the top layer (padlock and present), which DrawForeground draws over the
    // neighbouring tiles.
    void Draw(bool drawChildren) override;
    void DrawForeground();

private:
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
};
