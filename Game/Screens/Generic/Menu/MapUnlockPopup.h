#pragma once

#include "BaseApplication/ScreenData.h"
#include "Game/Screens/Popups/BaseUnlockPopup.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

enum eMapUnlockType : int32_t
{
    eMapUnlock_Track = 0,          // id: the track's ID in the track list
    eMapUnlock_SpecialMission = 1, // id: the special mission's file name without ".mode"
    eMapUnlock_RandomMissions = 2, // id: empty
};

struct SMapUnlockItem
{
    int32_t type = eMapUnlock_Track;
    std::string id;
};

// The pages of a map unlock popup, in the order shown; its openers give at least one.
struct SMapUnlockBundleData : public IScreenData
{
    std::vector<SMapUnlockItem> items;
};

// "MapUnlockPopup" (made by the factory as "MapUnlockPopupScreen"): what has just become
// playable, one page each: a track, a special mission or the random missions. Paged by the
// arrows, closed by its close button or the back key. The openers record what was shown; the
// popup writes nothing. A page whose data is missing is shown with empty texts and a log line.
class CMapUnlockPopup : public CBaseUnlockPopup
{
public:
    static constexpr const char* ScreenName = "MapUnlockPopup";
    static constexpr uint32_t TitleText = 149;
    static constexpr uint32_t UnlockedText = 164; // one string: the track's or the mission's name
    static constexpr uint32_t RandomMissionsTitleText = 148;
    static constexpr uint32_t RandomMissionsText = 150;
    static constexpr const char* TrackThumbnailSheet = "random_mission_map_thumbs";
    static constexpr const char* MissionThumbnailSheet = "special_mission_map_thumbs";
    static constexpr const char* FrameLayout = "map_unlock_scroll_layout.json";
    static constexpr const char* SpecialMissionFolder = "Assets/JSON/GameModeDefinitions/special_missions/";
    // By a track's difficulty class.
    static constexpr std::array<const char*, 5> PackNames{"Beginner", "Intermediate", "Advanced", "Expert",
                                                          "Extreme"};

    explicit CMapUnlockPopup(CGameSystemPointers* pointers);

    void LoadAssets() override;
    void Init(const IScreenData* data) override;

    // What a page says.
    struct SPageTexts
    {
        std::string title;
        std::string description;
        std::string highlight; // shown white inside the description; empty for none
    };
    // The track's name, its class's description and pack word; empty texts (logged) for a track
    // the track list does not hold.
    SPageTexts GetTrackInfo(const std::string& trackID) const;
    // The mission's title and description; empty texts (logged) for a file without them.
    SPageTexts GetSpecialMissionInfo(const std::string& missionID) const;

private:
    void UseThumbnailSheets(const std::vector<SMapUnlockItem>& items);
    void AddPage(const SMapUnlockItem& item);
};
