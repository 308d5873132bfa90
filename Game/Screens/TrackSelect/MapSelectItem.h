#pragma once

#include "Game/Screens/TrackSelect/MapTileInfo.h"
#include "Graphics/Objects/BaseScrollerItem.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

    const SMapTileInfo& GetRecord() const { return m_record; }
    // Chooses the mastery medal set (true) or the normal one; the other set's medals hide.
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

    // Swings the padlock for a second.
    void WigglePadlock();
    float GetPadlockAngle() const;

    // 1 raises the tile (its game mode popup is open), 0 rests it.
    void SetHighlight(float highlight) { m_highlight = highlight; }
    float GetHighlight() const { return m_highlight; }

    void Process(const GameTime& time) override;
    void Draw(bool drawChildren) override;

private:
    static int32_t SlotOfMedal(uint32_t flag);
    CSprite* GetMedal(int32_t slot) const { return m_medals[m_medalSet][slot]; }
    void BuildMedals(bool coop);
    void SwingPadlock(float deltaSeconds);
    void ScaleByDistance();

    IBasePointers* m_systems;
    SMapTileInfo m_record;
    CBasePositionableObject* m_mainLayer = nullptr;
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
