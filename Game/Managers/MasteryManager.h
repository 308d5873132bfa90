#pragma once

#include <array>
#include <cstdint>

class CGameSystemPointers;
struct SSpriteInfo;

// Mastery: five levels earned with medals on the tracks of the main track list, each raising
// every lab item's cap by one. The manager decides when a level is earned, records it in the
// player profile and re-activates the bought lab items. It keeps no state of its own: all it
// reads and writes is the profile, the track list and the lab shop file. Main thread only.
class CMasteryManager
{
public:
    static constexpr int32_t MaxLevel = 5;
    static constexpr const char* LabShopFile = "Assets/JSON/ScreenDefinitions/MainMenu/LabShop.json";
    // Complete tracks of difficulty level - 1 that each level needs.
    static constexpr std::array<int32_t, MaxLevel> RequiredCompleteTracks{17, 13, 14, 9, 3};
    // Tracks holding any medal that every level needs: the sum of the counts above.
    static constexpr int32_t RequiredMedalledTracks = 56;
    static constexpr const char* BadgeSheet = "shared_sheet";
    static constexpr std::array<const char*, MaxLevel + 1> BadgeSprites{
        "mastery_badge", "mastery_badge", "mastery_badge", "mastery_badge", "mastery_badge", "mastery_badge"};

    void SetSystemPointers(CGameSystemPointers* pointers) { m_pSystemPointers = pointers; }

    // Whether the level (1 to 5) is earned now; a level above the unlocked one + 1 never is.
    bool IsMasteryLevelEarned(int32_t level) const;
    // Climbs the profile's mastery level through every level earned in turn, re-activating the
    // lab items at each, and saves the profile once; true when the level rose.
    bool UpdateMasteryLevel();
    // Makes every lab item of the lab shop that the player has bought (experience above 0)
    // active again. An unreadable lab shop file is logged; the items handled before stay active.
    // The profile is not saved here.
    void ResetLabItemActivity();
    // Null above level 5, or for level 0 when it is skipped.
    SSpriteInfo* GetMasteryBadgeSprite(uint32_t level, bool skipLevelZero) const;

private:
    CGameSystemPointers* m_pSystemPointers = nullptr;
};
