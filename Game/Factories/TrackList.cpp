/*
 * Turns one JSON track list into the members of CTrackList. Load parses the file once, then hands
 * the parsed object to four part readers in turn, each run through ReadListPart so that an
 * exception in one part does not keep the next from running. Track rows go from ReadTracks through
 * ParseTrackFromListJson to ReadTrackElement, which tells an absent optional element from a faulty
 * one. The property reader is given plain pointers to its sources, so the arrays it reads are kept
 * in locals that outlive the reads.
 */
#include "Game/Factories/TrackList.h"

#include "IO/File/BaseFileIO.h"
#include "Math/Saturating.h"
#include "Utilities/Assert.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"

using json_spirit::mArray;
using json_spirit::mObject;

namespace
{
// The names the messages give positions 0 to 6 of a track's row.
constexpr const char* TrackElementNames[CTrackList::RequiredElements] = {
    "DIFFICULTY", "ID", "NAME_LOC_ID", "UNLOCK_REQUIREMENT", "RANK_REQUIREMENT", "HAS_WATER", "IS_NEW"};

// Reads one element of a track's row into out. A missing required element raises the
// assertion that names it; an element of the wrong kind is logged. False for either.
template <typename T>
bool ReadTrackElement(JSON_PropertyReader& reader, const mArray& track, size_t position, T& out)
{
    // The same test guards the name table: TrackElementNames has entries for positions 0 to 6, so
    // position 7 or 8 must not reach the indexing below.
    const bool required = position < CTrackList::RequiredElements;
    if (position >= track.size())
    {
        if (required)
            SKY_ASSERT(false, (std::string("Failed to read track ") + TrackElementNames[position]).c_str());
        // An absent optional element counts as read and leaves out at its default, so a row of
        // seven elements still gives true for positions 7 and 8.
        return !required;
    }
    // Absence was dealt with above, so a false here is taken as a value of the wrong kind.
    if (reader.ReadAtIfPresent(out, static_cast<int32_t>(position)))
        return true;
    SKY_LOG("Track row element %zu has the wrong kind: %s", position,
            json_spirit::write(track[position]).c_str());
    return false;
}

// One colour channel written 0 to 255; a value outside is held to the range, logged.
uint8_t ColourChannel(double value)
{
    const auto channel = SaturatingTruncate<uint8_t>(value);
    // Written as a negated range so that NaN, which fails both comparisons, is logged too. The
    // bound is 256 because the fraction is cut off: 255.7 becomes 255 unlogged, while 300 is held
    // to 255 and logged.
    if (!(value >= 0.0 && value < 256.0))
        SKY_LOG("Track list colour channel %g is outside 0-255; %d is used", value, channel);
    return channel;
}

// Runs one part of a list's reading; a failure is logged and leaves what was read before it.
template <typename F> void ReadListPart(const std::string& name, const char* key, F read)
{
    try
    {
        read();
    }
    catch (const std::exception& error)
    {
        SKY_LOG("Track list \"%s\", \"%s\": %s", name.c_str(), key, error.what());
    }
}
} // namespace

void CTrackList::Load(CBaseFileIO* fileIO, const std::string& name)
{
    const std::string path = Folder + name;
    // The null test comes first, since the existence check and its policy argument both go through
    // the pointer.
    if (!fileIO || !fileIO->FileExists(path, fileIO->AssetPolicy))
    {
        SKY_LOG("Track list \"%s\" is missing", path.c_str());
        return;
    }
    const mObject file = CJSONWrapper(fileIO).ReadObject(path, false);
    ReadListPart(name, "Size", [&] { ReadSize(file); });
    ReadListPart(name, "DifficultyColours", [&] { ReadColours(file); });
    ReadListPart(name, "DifficultyDescriptions", [&] { ReadDescriptions(file); });
    ReadListPart(name, "Tracks", [&] { ReadTracks(file, name); });
}

void CTrackList::ReadSize(const mObject& file)
{
    JSON_PropertyReader reader;
    reader.PropertyObject = &file;
    mArray size;
    reader.Read(size, "Size");
    reader.ClearSources();
    reader.PropertyArray = &size;
    float width = 0.0f;
    float height = 0.0f;
    reader.ReadAt(width, 0);
    reader.ReadAt(height, 1);
    // Set only after both reads, so an exception from either leaves the earlier Size whole.
    Size = {width, height};
}

void CTrackList::ReadColours(const mObject& file)
{
    JSON_PropertyReader reader;
    reader.PropertyObject = &file;
    mArray colours;
    reader.Read(colours, "DifficultyColours");
    for (size_t i = 0; i < colours.size(); ++i)
    {
        // The previous pass left the reader on its own colour array, a local that has since ended,
        // so each pass goes back to the outer array first.
        reader.ClearSources();
        reader.PropertyArray = &colours;
        mArray colour;
        reader.ReadAt(colour, static_cast<int32_t>(i));
        reader.PropertyArray = &colour;
        double channels[3] = {};
        for (int32_t c = 0; c < 3; ++c)
            reader.ReadAt(channels[c], c);
        // Colours are appended one by one: if reading the third throws, the first two stay. Alpha
        // is fixed at 255.
        DifficultyColours.emplace_back(ColourChannel(channels[0]), ColourChannel(channels[1]),
                                       ColourChannel(channels[2]), 255);
    }
}

void CTrackList::ReadDescriptions(const mObject& file)
{
    JSON_PropertyReader reader;
    reader.PropertyObject = &file;
    // Read into a local first, so that an exception leaves the member as it was.
    std::vector<std::string> descriptions;
    reader.Read(descriptions, "DifficultyDescriptions");
    DifficultyDescriptions = std::move(descriptions);
}

// Each row stands alone: a bad one is dropped and the rows after it still load.
void CTrackList::ReadTracks(const mObject& file, const std::string& name)
{
    // A list without the key adds no tracks and logs nothing, unlike one whose "Tracks" is of
    // another type.
    const auto found = file.find("Tracks");
    if (found == file.end())
        return;
    if (found->second.type() != json_spirit::array_type)
    {
        SKY_LOG("Track list \"%s\": \"Tracks\" is not an array", name.c_str());
        return;
    }
    const mArray& rows = found->second.get_array();
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (rows[i].type() != json_spirit::array_type)
        {
            SKY_LOG("Track list \"%s\": track %zu is not an array", name.c_str(), i);
            continue;
        }
        auto [complete, track] = ParseTrackFromListJson(rows[i].get_array());
        if (!complete)
        {
            SKY_LOG("Track list \"%s\": track %zu (\"%s\") is left out", name.c_str(), i, track.ID.c_str());
            continue;
        }
        // The ID is copied before the track is moved away, so the pair's key and the record both
        // hold it. Rows with equal IDs are not merged; each adds its own pair.
        std::string id = track.ID;
        Tracks.emplace_back(std::move(id), std::move(track));
    }
}

std::pair<bool, STrack> CTrackList::ParseTrackFromListJson(const mArray track)
{
    STrack result;
    JSON_PropertyReader reader;
    reader.PropertyArray = &track;
    // Every position is read, so one bad row reports each of its faults.
    bool complete = ReadTrackElement(reader, track, 0, result.Difficulty);
    // The &= form makes the call whatever complete already holds, where && would skip it after the
    // first failure.
    complete &= ReadTrackElement(reader, track, 1, result.ID);
    complete &= ReadTrackElement(reader, track, 2, result.NameLocID);
    complete &= ReadTrackElement(reader, track, 3, result.UnlockRequirement);
    complete &= ReadTrackElement(reader, track, 4, result.RankRequirement);
    complete &= ReadTrackElement(reader, track, 5, result.HasWater);
    complete &= ReadTrackElement(reader, track, 6, result.IsNew);
    complete &= ReadTrackElement(reader, track, 7, result.HiddenWhenLocked);
    complete &= ReadTrackElement(reader, track, 8, result.RequiredTowers);
    return {complete, std::move(result)};
}

std::vector<STrack> CTrackList::GetTracks() const
{
    std::vector<STrack> tracks;
    tracks.reserve(Tracks.size());
    for (const auto& [id, track] : Tracks)
        tracks.push_back(track);
    return tracks;
}

bool CTrackList::HasTrack(const std::string& id) const
{
    for (const auto& [trackId, track] : Tracks)
        if (trackId == id)
            return true;
    return false;
}
