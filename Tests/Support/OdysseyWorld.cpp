/*
 * Sets up the time, event JSON and game world that odyssey tests run in. The JSON helpers nest:
 * map entries go into a definition, the definition into an event, and events into the list given
 * to OdysseyWorld::Events. The world's constructor writes a track list into a temporary asset
 * folder before loading it, then hands the registry to the odyssey manager. ScopedTimeZone stands
 * apart and changes the whole process's zone for a while.
 */
#include "Support/OdysseyWorld.h"

#include "BuildPaths.h"
#include "Game/Factories/TrackList.h"
#include "Loc/Loc.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <sstream>

using namespace json_spirit;

ScopedTimeZone::ScopedTimeZone(const char* zone)
{
    // The value is copied because the setenv below may invalidate the pointer getenv returned.
    if (const char* current = std::getenv("TZ"))
    {
        hadZone = true;
        saved = current;
    }
    setenv("TZ", zone, 1);
    // Makes the C library take up the changed TZ for local time conversions.
    tzset();
}

ScopedTimeZone::~ScopedTimeZone()
{
    // An unset TZ is not the same as an empty one, so the variable is removed when there was none
    // before.
    if (hadZone)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

int64_t OdysseyUtcMs(const char* when)
{
    std::tm calendar{};
    std::istringstream text(when);
    // The format ends at the seconds, so a trailing "Z" is left unread. timegm takes the fields as
    // UTC whatever TZ says: "2026-01-05T00:00:00Z" gives 1'767'571'200'000.
    text >> std::get_time(&calendar, "%Y-%m-%dT%H:%M:%S");
    return static_cast<int64_t>(timegm(&calendar)) * 1000;
}

mObject OdysseyEventJson(const std::string& id, const mObject& definition, int64_t startMs, int64_t endMs)
{
    return mObject{{"type", "zlt5_od"},   {"id", id},
                   {"start", startMs},    {"end", endMs},
                   {"rewards", mArray()}, {"metadata", definition}};
}

mObject OdysseyMapEntry(const std::string& map, const std::string& difficulty)
{
    mObject entry{{"Map", map}};
    if (!difficulty.empty())
        entry["Difficulty"] = difficulty;
    return entry;
}

mObject OdysseyDefinition(const std::string& initialMap,
                          const std::vector<std::vector<std::string>>& pathMaps)
{
    // Each inner list becomes one path, in the order given. {{"p0_b", "ice_flow"}, {"p1_a"}} makes
    // two paths, with two entries and one entry in their MapInfo; an empty inner list still makes
    // a path.
    mArray paths;
    for (const std::vector<std::string>& maps : pathMaps)
    {
        mArray entries;
        for (const std::string& map : maps)
            entries.push_back(OdysseyMapEntry(map));
        paths.push_back(mObject{{"MapInfo", entries}});
    }
    return mObject{{"InitialMap", OdysseyMapEntry(initialMap)}, {"Paths", paths}};
}

OdysseyWorld::OdysseyWorld(bool shippedTracks)
{
    // The registry gets a plain pointer to a member of this object, which the destructor takes
    // back.
    world.registry.m_pOdysseyManager = &odyssey;
    world.Profile().Rank = 26;
    // This moment lies inside the default week of OdysseyEventJson, so such an event is running
    // unless At moves the clock.
    At("2026-01-07T10:00:00");
    if (shippedTracks)
    {
        std::ifstream shipped(std::string(SKYRALLY_SOURCE_DIR) + "/Content/JSON/tracklist.json");
        // Both branches write to the same path, so the Load below is the same for either list. The
        // file must be there before that call.
        world.t.folder.Write(TestFileIO::AssetFolder() + CTrackList::Folder + CTrackList::SinglePlayerFile,
                             std::string(std::istreambuf_iterator<char>(shipped), {}));
        world.UseShippedModeFiles();
    }
    else
        world.t.folder.Write(TestFileIO::AssetFolder() + CTrackList::Folder + CTrackList::SinglePlayerFile,
                             R"({"Tracks": [[0, "zedezo_lane", "A", 0, 0, false, true],
                                            [0, "p0_b", "A", 0, 0, false, true],
                                            [0, "ice_flow", "A", 0, 0, true, true],
                                            [0, "p0_c", "A", 0, 0, false, true],
                                            [0, "p0_d", "A", 0, 0, false, true],
                                            [1, "p1_a", "B", 0, 0, false, true],
                                            [1, "p1_b", "B", 0, 0, false, true],
                                            [1, "challenger_deep", "B", 0, 0, true, true],
                                            [1, "p1_c", "B", 0, 0, false, true],
                                            [1, "p1_d", "B", 0, 0, false, true],
                                            [2, "p2_a", "C", 0, 0, false, true],
                                            [2, "p2_b", "C", 0, 0, false, true],
                                            [2, "p2_c", "C", 0, 0, false, true],
                                            [3, "p3_a", "D", 0, 0, false, true],
                                            [4, "p4_a", "E", 0, 0, false, true]]})");
    world.registry.m_pTrackList->Load(world.t.io.get(), CTrackList::SinglePlayerFile);
    odyssey.SetSystemPointers(&world.registry);
    world.UseShippedTexts();
}

OdysseyWorld::~OdysseyWorld()
{
    // Members are destroyed in reverse order, odyssey before world, so the registry would
    // otherwise hold a pointer to a dead manager while it is torn down.
    world.registry.m_pOdysseyManager = nullptr;
}

void OdysseyWorld::Events(const mArray& list)
{
    events.LoadSpecialEventList(list);
}

std::vector<std::string> OdysseyWorld::PathMaps(int32_t path) const
{
    std::vector<std::string> names;
    // The path must be a valid index into Paths, as the access does no range check.
    for (const SOdysseyPathMap& map : odyssey.Paths[static_cast<size_t>(path)].Maps)
        names.push_back(map.MapName);
    return names;
}

std::string OdysseyWorld::Text(uint32_t number) const
{
    // texts is null when the shipped texts did not compile; the answer is then an empty string.
    return world.texts ? world.texts->GetText(number) : std::string();
}
