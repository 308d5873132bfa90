#pragma once

#include "Math/RGBA.h"
#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CBaseFileIO;

// One track (map) the player can choose, as its row in a track list reads it.
struct STrack
{
    int32_t Difficulty = -1; // the difficulty group; 1-2 unlock by a count, 3-4 by rank
    std::string ID;          // the map's name
    std::string NameLocID;
    int32_t UnlockRequirement = 0;
    int32_t RankRequirement = 0;
    bool HasWater = false;
    bool IsNew = false;
    bool HiddenWhenLocked = false;
    std::vector<std::string> RequiredTowers; // tower type names, all unlocked to play the track
};

// The tracks of one track-list file ("tracklist.json" for one player, "coop_tracklist.json"
// for co-op) in file order, with the list-wide look of the selection screens. Loaded once at
// start-up, read-only after. A bad part of the file is logged and left out; what reads well
// stays, so a damaged list never stops the game.
class CTrackList
{
public:
    static constexpr const char* Folder = "Assets/JSON/";
    static constexpr const char* SinglePlayerFile = "tracklist.json";
    static constexpr const char* CoopFile = "coop_tracklist.json";
    // Positions 0 to 6 of a track's row must be present; 7 and 8 may be left out.
    static constexpr size_t RequiredElements = 7;

    // Reads Folder + name and adds its tracks and colours; the size and descriptions it names
    // replace the earlier ones.
    void Load(CBaseFileIO* fileIO, const std::string& name);

    // The track of one row, and whether positions 0 to 6 were present and every element read
    // (each missing required position raises an assertion naming it).
    static std::pair<bool, STrack> ParseTrackFromListJson(const json_spirit::mArray track);

    std::vector<STrack> GetTracks() const;
    // Whether some track's ID is exactly id.
    bool HasTrack(const std::string& id) const;

    std::vector<std::pair<std::string, STrack>> Tracks; // (ID, track) in file order
    std::pair<float, float> Size{0.0f, 0.0f};           // a track picture's width, height
    std::vector<CRGBA> DifficultyColours;               // by difficulty group
    std::vector<std::string> DifficultyDescriptions;    // by difficulty group

private:
    void ReadSize(const json_spirit::mObject& file);
    void ReadColours(const json_spirit::mObject& file);
    void ReadDescriptions(const json_spirit::mObject& file);
    void ReadTracks(const json_spirit::mObject& file, const std::string& name);
};
