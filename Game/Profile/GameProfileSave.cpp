/*
 * Turns the game in progress into one JSON object and back again. Save builds the object through
 * ToJSON and hands it to CSaveFile; Load reads it into a copy of the profile, replaces the live
 * profile only when the copy accepts the save, and then rebuilds the towers. Plain values pass
 * through shared templates that take either a reader or a writer, so both directions use the same
 * keys. Towers come last, because refunds add to the loaded cash and random seeds use the loaded
 * play time. A save that exists but cannot be read sets m_SaveRefused, and Save then reports a
 * failure instead of overwriting it.
 */
#include "Game/Profile/GameProfile.h"

#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/AircraftManager.h"
#include "Game/Managers/RotatingEvents.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Aircraft/Aircraft.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/SaveFields.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Utilities/JSON/SaveFile.h"
#include "Utilities/Logger.h"

#include <array>
#include <cmath>
#include <memory>

namespace
{
// Bounds the upgrades per path that RestoreTower replays one at a time, so the saved number also
// bounds that loop.
constexpr SLimits UpgradeLevels{.min = 0.0, .max = CGameProfile::MaxUpgradeLevel};
// Only the two real paths are in range. A tower with no last upgraded path holds -1, and
// TowersToJSON then leaves the key out.
constexpr SLimits UpgradePaths{.min = 0.0, .max = 1.0};
// The colour a tower has when its entry holds no "TowerColour". It must match the four 255s that
// RestoreTower starts from.
constexpr CRGBA White(255, 255, 255, 255);

// Writes the form that GameSavePoint reads back: an array of exactly two numbers.
json_spirit::mArray PointToJSON(const CVec2& point)
{
    return {static_cast<double>(point.x), static_cast<double>(point.y)};
}

// Two finite numbers [x, y]; false for anything else.
bool GameSavePoint(const json_spirit::mObject& object, const std::string& key, CVec2& point)
{
    const auto found = object.find(key);
    if (found == object.end() || found->second.type() != json_spirit::array_type)
        return false;
    // The type test above has to come first, because json_spirit throws when a value is fetched as
    // a type it does not hold.
    const json_spirit::mArray& values = found->second.get_array();
    // A whole number such as 12 may be parsed as an integer, so both number types are accepted;
    // get_real converts either.
    const auto isNumber = [](const json_spirit::mValue& value)
    {
        return (value.type() == json_spirit::int_type || value.type() == json_spirit::real_type) &&
               std::isfinite(value.get_real());
    };
    // On failure the point is left as it was. Callers rely on this by filling in a fallback first,
    // as RestoreTowers does with the map offset.
    if (values.size() != 2 || !isNumber(values[0]) || !isNumber(values[1]))
        return false;
    point = CVec2(static_cast<float>(values[0].get_real()), static_cast<float>(values[1].get_real()));
    return true;
}

// A tower's aircraft, in the order the tower lists them, with their flight state.
json_spirit::mArray SavedAircraftOf(const CBaseTower& tower)
{
    json_spirit::mArray saved;
    // Children that are not aircraft get no entry, so positions in this array count aircraft only.
    // RestoreSavedAircraft counts the same way, and the two must stay in step.
    for (const CBaseTower* child : tower.GetChildTowers())
        if (const auto* aircraft = dynamic_cast<const CAircraft*>(child))
            saved.push_back(json_spirit::mObject{
                {"AceFlightPath", aircraft->GetFlightPathIndex()},
                {"AceFlightPathDistanceTravelled", static_cast<double>(aircraft->GetDistanceTravelled())},
                {"HeliFlightMode", static_cast<int64_t>(aircraft->GetFlightMode())},
                {"HeliPosition", PointToJSON(aircraft->GetXY())},
                {"HeliTargetPosition", PointToJSON(aircraft->GetHeliTargetPosition())},
                {"HeliPatrolPointA", PointToJSON(aircraft->GetPatrolPoint(0))},
                {"HeliPatrolPointB", PointToJSON(aircraft->GetPatrolPoint(1))},
                {"HeliTargetPatrolState", aircraft->GetPatrolState()},
            });
    return saved;
}

// The placed tower's aircraft take back their saved flight, the n-th entry for the n-th
// aircraft; positions move with the map.
void RestoreSavedAircraft(CBaseTower& tower, const json_spirit::mObject& entry, const CVec2& shift,
                          const std::string& fileName, size_t index)
{
    // A missing key is normal: TowersToJSON writes "Aircraft" only for towers that have some.
    const auto found = entry.find("Aircraft");
    if (found == entry.end() || found->second.type() != json_spirit::array_type)
        return;
    const json_spirit::mArray& saved = found->second.get_array();
    // Counts the aircraft met so far, not the children, to match the order written by
    // SavedAircraftOf.
    size_t next = 0;
    for (CBaseTower* child : tower.GetChildTowers())
    {
        auto* aircraft = dynamic_cast<CAircraft*>(child);
        // Aircraft beyond the end of the saved list keep the state they were created with.
        if (!aircraft || next >= saved.size())
            continue;
        // The counter advances before the entry is checked, so a malformed entry uses up its
        // aircraft and the later ones stay aligned. With a bad first entry and a good second, the
        // second aircraft still gets the second entry.
        const json_spirit::mValue& value = saved[next++];
        if (value.type() != json_spirit::obj_type)
            continue;
        const json_spirit::mObject& flight = value.get_obj();
        // The counter has already moved on, hence the minus one: the first aircraft of tower 3 is
        // reported under "Towers[3]/Aircraft[0]/".
        const std::string prefix =
            "Towers[" + std::to_string(index) + "]/Aircraft[" + std::to_string(next - 1) + "]/";
        CSaveFieldReader reader(flight, fileName, prefix);
        // Path, patrol state and mode start from the aircraft's present values, so writing them
        // back changes nothing where the reader stores nothing.
        int32_t path = aircraft->GetFlightPathIndex(), state = aircraft->GetPatrolState();
        uint32_t mode = aircraft->GetFlightMode();
        float travelled = 0.0f;
        reader.Field("AceFlightPath", path);
        reader.Field("AceFlightPathDistanceTravelled", travelled, NonNegative);
        reader.Field("HeliFlightMode", mode);
        reader.Field("HeliTargetPatrolState", state, SLimits{.min = 0.0, .max = 1.0});
        aircraft->SetFlightPath(path, true);
        aircraft->SetDistanceTravelled(travelled);
        aircraft->SetFlightMode(mode);
        aircraft->SetPatrolState(state);
        CVec2 point, a = aircraft->GetPatrolPoint(0), b = aircraft->GetPatrolPoint(1);
        // Without a valid saved position the aircraft stays where its tower put it.
        if (GameSavePoint(flight, "HeliPosition", point))
            aircraft->SetXY(point + shift);
        if (GameSavePoint(flight, "HeliTargetPosition", point))
            aircraft->SetHeliTargetPosition(point.x + shift.x, point.y + shift.y);
        // The results are ignored on purpose: a and b already hold the aircraft's own patrol
        // points, and both are set together below.
        GameSavePoint(flight, "HeliPatrolPointA", a);
        GameSavePoint(flight, "HeliPatrolPointB", b);
        aircraft->SetPatrolPoints(a + shift, b + shift);
    }
}

// The enumeration's name under the key, as a value; false, logged, when absent or unknown.
bool ReadGameKind(const json_spirit::mObject& object, const char* key,
                  bool (*fromString)(std::string_view, int32_t&), int32_t& value, const std::string& fileName)
{
    const auto found = object.find(key);
    if (found != object.end() && found->second.type() == json_spirit::str_type &&
        fromString(found->second.get_str(), value))
        return true;
    SKY_LOG("%s: \"%s\" is missing or names no known value; the save is not used", fileName, key);
    return false;
}

// Builds both keys from one prefix: the kind "MixNMatch" reads "MixNMatchEventID" and
// "MixNMatchEventCycle". The cycle may be as low as -1, so that value survives a save and load.
SCycleEventInfo ReadEventSlot(CSaveFieldReader& reader, const std::string& kind)
{
    SCycleEventInfo slot;
    reader.Field(kind + "EventID", slot.eventID);
    reader.Field(kind + "EventCycle", slot.cycle, SLimits{.min = -1.0});
    return slot;
}

// Must build the same two keys as ReadEventSlot, or a saved cycle is not found again.
void WriteEventSlot(json_spirit::mObject& object, const std::string& kind, const SCycleEventInfo& slot)
{
    object[kind + "EventID"] = slot.eventID;
    object[kind + "EventCycle"] = slot.cycle;
}

// The keys every save holds as plain values, listed once for reading and writing.
template <class Self, class V> void PersistGameState(Self& self, V& v)
{
    // Self is a const profile when ToJSON passes a writer, and a mutable one when ReadHeader
    // passes a reader. A field added here is saved and loaded at once; renaming a key means that
    // existing saves no longer supply its value.
    v.Field("MissionId", self.m_MissionId);
    v.Field("MissionLocId", self.m_MissionLocId);
    v.Field("AllowedTowers", self.m_AllowedTowers);
    v.Field("FastTrackEnabled", self.m_FastTrackEnabled);
    v.Field("ReverseEnabled", self.m_ReverseEnabled);
    v.Field("ClassicEnabled", self.m_ClassicEnabled);
    v.Field("Mastery", self.m_Mastery);
    v.Field("MasteryLevel", self.m_MasteryLevel);
    v.Field("CollectibleEventID", self.m_CollectibleEventID);
    v.Field("CollectibleReward", self.m_CollectibleReward, NonNegative);
    v.Field("CollectibleStartDay", self.m_CollectibleStartDay);
    v.Field("PreferredZedezoRewardConditionsMet", self.m_PreferredZedezoRewardConditionsMet);
    v.Field("Health", self.m_Health);
    v.Field("CurrentRound", self.m_CurrentRound, NonNegative);
    v.Field("Cash", self.m_Cash, NonNegative);
    v.Field("TimePlayed", self.m_TimePlayed, NonNegative);
    v.Field("TowerBoostUsed", self.m_TowerBoostUsed);
    v.Field("PuffetScramblerUsed", self.m_PuffetScramblerUsed);
}

// Works on a separate hunt record instead of the profile, because both callers adjust it: ToJSON
// blanks a copy when there is no hunt, and ReadHeader discards what it read when the event ID is
// empty. The rules text is left to the callers, since it is written only with a hunt.
template <class Self, class V> void PersistPuffetHunt(Self& hunt, V& v)
{
    v.Field("PuffetHuntEventID", hunt.EventID);
    v.Field("PuffetHuntType", hunt.Type);
    v.Field("PuffetHuntRound", hunt.Round);
    v.Field("PuffetHuntIndex", hunt.Index, NonNegative);
    v.Field("PuffetHuntMMAward", hunt.MMAward, NonNegative);
    v.Field("PuffetHuntMMRangeX", hunt.MMRangeX, NonNegative);
    v.Field("PuffetHuntMMRangeY", hunt.MMRangeY, NonNegative);
    v.Field("PuffetHuntAgentAward", hunt.AgentAward);
    v.Field("PuffetHuntRespawnTime", hunt.RespawnTime, NonNegative);
}

} // namespace

// Expects the type, mode and difficulty to have names; Save checks this before calling. The
// profile itself is not changed.
json_spirit::mObject CGameProfile::ToJSON() const
{
    json_spirit::mObject object;
    object["SaveFormat"] = SaveFormat;
    object["GameType"] = GameKindName(GameTypeNames, m_GameType);
    object["Mode"] = GameKindName(GameModeNames, m_Mode);
    object["Difficulty"] = GameKindName(GameDifficultyNames, m_Difficulty);
    object["Level"] = m_MapName;
    CSaveFieldWriter writer(object);
    PersistGameState(*this, writer);
    // Without a hunt its numbers are written as 0; a reader takes that as no hunt.
    SGameHuntRecord hunt = m_Hunt;
    if (hunt.EventID.empty())
    {
        // Type and Round are set by hand after the reset, so the zeros written do not depend on
        // the record's own defaults.
        hunt = SGameHuntRecord();
        hunt.Type = 0;
        hunt.Round = 0;
    }
    PersistPuffetHunt(hunt, writer);
    if (!hunt.EventID.empty())
        object["PuffetHuntRulesStr"] = hunt.RulesStr;
    WriteEventSlot(object, "PreferredZedezo", m_PreferredZedezoInfo);
    WriteEventSlot(object, "TheCrucible", m_TheCrucibleInfo);
    WriteEventSlot(object, "MixNMatch", m_MixNMatchInfo);
    WriteEventSlot(object, "ZedezoTeam", m_ZedezoTeamInfo);
    // Tower and aircraft positions are saved as they stand, so the offset they were measured with
    // goes along. RestoreTowers moves them by the difference if the map sits elsewhere at load
    // time.
    object["MapOffset"] = PointToJSON(MapOffset());
    // Keyed by name instead of by tower bit, so the save does not depend on how the bits are
    // numbered. Types without a name and amounts of 0 or less are left out.
    std::map<std::string, int32_t> inventory;
    for (const auto& [type, amount] : m_Inventory)
        if (const char* name = NameOfBit(TowerType::Names, type); name && amount > 0)
            inventory[name] = amount;
    writer.NamedValues("Inventory", "Amount", inventory);
    object["Towers"] = TowersToJSON();
    return object;
}

json_spirit::mArray CGameProfile::TowersToJSON() const
{
    json_spirit::mArray entries;
    // With no tower manager the result is an empty array, so "Towers" is still present in the
    // save.
    const CTowerManager* towers = m_pSystemPointers ? m_pSystemPointers->m_pTowerManager : nullptr;
    if (!towers)
        return entries;
    for (const CBaseTower* tower : towers->GetLiveTowers())
    {
        const char* name = NameOfBit(TowerType::Names, tower->m_TowerType);
        // A tower on its way out must not come back on load, and one without a name could not be
        // created again. Neither takes up an index, so positions in the array can differ from
        // those in the live list.
        if (tower->IsDying() || !name)
            continue;
        // Upgrades are stored as a level per path, which RestoreTower replays. The money spent is
        // kept as well, because it is what the player gets back if the tower no longer fits.
        json_spirit::mObject entry{
            {"Type", name},
            {"Position", PointToJSON(tower->GetXY())},
            {"PopCount", static_cast<int64_t>(tower->GetPopCount())},
            {"Target", static_cast<int64_t>(tower->GetTargetMode())},
            {"UpgradePathA", tower->GetUpgradeLevel(0)},
            {"UpgradePathB", tower->GetUpgradeLevel(1)},
            {"MoneySpent", static_cast<int64_t>(tower->m_MoneySpent)},
            {"CanUpgradeInMenu", tower->m_CanUpgradeInMenu},
            {"TowerHasLimitedTime", tower->HasLifetime()},
            {"TowerLimitedTimeRemaining", static_cast<double>(tower->GetLifetimeLeft())},
            {"Age", tower->m_Age},
            {"TargetPosition", PointToJSON(tower->m_TargetPosition)},
        };
        // This key and the ones below are written only when they differ from what the loader
        // assumes without them: no last path, not in the crucible, no aircraft, white.
        if (tower->m_LastUpgradedPath >= 0)
            entry["LastUpgradedPath"] = tower->m_LastUpgradedPath;
        if (tower->m_IsInCrucible)
            entry["IsInCrucible"] = true;
        if (json_spirit::mArray aircraft = SavedAircraftOf(*tower); !aircraft.empty())
            entry["Aircraft"] = std::move(aircraft);
        if (tower->m_Colour != White)
            entry["TowerColour"] = json_spirit::mArray{int(tower->m_Colour.r), int(tower->m_Colour.g),
                                                       int(tower->m_Colour.b), int(tower->m_Colour.a)};
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool CGameProfile::Save() const
{
    const std::string fileName = GetSaveFileName(m_GameType);
    // This test comes before any file access, so a game that may not be saved leaves an earlier
    // save alone.
    if (!CanSave())
    {
        SKY_LOG("This game (type %d, mode %d%s) is never saved; %s is left as it is", m_GameType, m_Mode,
                m_IsCoop || m_LocalPlayerIndex != 0 ? ", co-op" : "", fileName);
        return false;
    }
    // ToJSON stores these three names unchecked, and ReadSave rejects a save in which one of them
    // is missing, so an unnamed value stops the save here.
    if (!GameKindName(GameTypeNames, m_GameType) || !GameKindName(GameModeNames, m_Mode) ||
        !GameKindName(GameDifficultyNames, m_Difficulty))
    {
        SKY_LOG("Game type %d, mode %d or difficulty %d has no name; %s is not written", m_GameType, m_Mode,
                m_Difficulty, fileName);
        return false;
    }
    // A refused save is turned into a failed result without touching the file, so it is reported
    // below in the same way as a real write error. Otherwise a file that could not be read at load
    // time would be replaced by the new game.
    const SFileIOResult result =
        m_SaveRefused ? SFileIOResult{.status = FILEIO_OPEN_FAILED,
                                      .message = fileName + " could not be read when this game began; "
                                                            "this game is not saved over it"}
                      : CSaveFile(FileIO(), fileName, CSaveFile::eRecovery::BackupWhenDamaged)
                            .Write(json_spirit::mValue(ToJSON()));
    // May be null, in which case success is silent and a failure only reaches the log.
    CPlayerProfileV1* profile = PlayerProfile();
    if (result.status == FILEIO_SUCCESS)
    {
        if (profile)
            profile->ReportSaveSuccess(fileName);
        return true;
    }
    if (profile)
        profile->ReportSaveFailure(fileName, "the game", result.message);
    else
        SKY_LOG("Could not save the game: %s", result.message);
    return false;
}

// Checks everything that identifies the game before it assigns a member, so a rejected save leaves
// the profile unchanged. Both callers still use a separate profile, because ReadHeader has no way
// to report failure.
bool CGameProfile::ReadSave(const json_spirit::mObject& object, const std::string& fileName)
{
    int32_t type = 0, mode = 0, difficulty = 0;
    if (!ReadGameKind(object, "GameType", GameTypeFromString, type, fileName) ||
        !ReadGameKind(object, "Mode", GameModeFromString, mode, fileName) ||
        !ReadGameKind(object, "Difficulty", GameDifficultyFromString, difficulty, fileName))
        return false;
    const auto level = object.find("Level");
    if (level == object.end() || level->second.type() != json_spirit::str_type ||
        level->second.get_str().empty())
    {
        SKY_LOG("%s names no map (\"Level\"); the save is not used", fileName);
        return false;
    }
    // The game type decides the file name, so a save lying under another type's name is refused
    // instead of being loaded as the wrong kind of game.
    if (GetSaveFileName(type) != fileName)
    {
        SKY_LOG("%s holds a game of type \"%s\", which is saved elsewhere; the save is not used", fileName,
                GameTypeNames[type]);
        return false;
    }
    m_GameType = type;
    m_Mode = mode;
    m_Difficulty = difficulty;
    m_MapName = level->second.get_str();
    ReadHeader(object, fileName);
    return true;
}

void CGameProfile::ReadHeader(const json_spirit::mObject& object, const std::string& fileName)
{
    CSaveFieldReader reader(object, fileName);
    PersistGameState(*this, reader);
    // Reading into a fresh record keeps values of an earlier hunt from filling in for missing
    // keys.
    SGameHuntRecord hunt;
    PersistPuffetHunt(hunt, reader);
    reader.Field("PuffetHuntRulesStr", hunt.RulesStr);
    // Without an event ID the numbers read are dropped too, so the zeros ToJSON writes for "no
    // hunt" turn back into the record's defaults.
    m_Hunt = hunt.EventID.empty() ? SGameHuntRecord() : hunt;
    // The managers fill the cycles' data in again.
    const SCycleEventInfo preferred = ReadEventSlot(reader, "PreferredZedezo");
    const SCycleEventInfo crucible = ReadEventSlot(reader, "TheCrucible");
    const SCycleEventInfo mixNMatch = ReadEventSlot(reader, "MixNMatch");
    const SCycleEventInfo team = ReadEventSlot(reader, "ZedezoTeam");
    m_PreferredZedezoInfo = CPreferredZedezoInfo(preferred.eventID, preferred.cycle);
    m_TheCrucibleInfo = CTheCrucibleInfo(crucible.eventID, crucible.cycle);
    m_MixNMatchInfo = CMixNMatchInfo(mixNMatch.eventID, mixNMatch.cycle);
    m_ZedezoTeamInfo = CZedezoTeamInfo(team.eventID, team.cycle);
    // Has to follow the four assignments above, since it works on the profile that now holds the
    // loaded IDs and cycles.
    RotatingEvents::RebuildRecords(*this, m_pSystemPointers);
    std::map<std::string, int32_t> inventory;
    reader.NamedValues("Inventory", "Amount", inventory, NonNegative);
    // Load reads into a copy of the running profile, so the old inventory must go first or its
    // towers would remain beside the saved ones.
    m_Inventory.clear();
    for (const auto& [name, amount] : inventory)
    {
        // BitOfName gives 0 for an unknown name. Such an entry costs only itself; the rest of the
        // inventory is kept.
        const uint64_t type = BitOfName(TowerType::Names, name);
        if (type == 0)
            SKY_LOG("%s: the inventory names \"%s\", which is no tower; left out", fileName, name);
        else if (amount > 0)
            m_Inventory[type] = amount;
    }
}

// Returns false when there is no save, when it is unreadable or when ReadSave rejects it. Only the
// unreadable case blocks later saving. Towers that cannot be restored do not make the load fail.
bool CGameProfile::Load(int32_t gameType, bool restoreObjects)
{
    const std::string fileName = GetSaveFileName(gameType);
    const CSaveFile::SReadResult read =
        CSaveFile(FileIO(), fileName, CSaveFile::eRecovery::BackupWhenDamaged).Read();
    // Kept apart from the "no save" case below: here a file exists and may still hold the player's
    // game, so this profile must not write over it.
    if (read.unreadable)
    {
        m_SaveRefused = true;
        if (CPlayerProfileV1* profile = PlayerProfile())
            profile->ReportUnreadableSave(fileName, read.reason);
        else
            SKY_LOG("%s is there but could not be read (%s); this game is not saved", fileName, read.reason);
        return false;
    }
    if (read.source == CSaveFile::eSource::None)
        return false;
    // The copy carries over what the save does not hold, such as the system pointers, and it takes
    // the damage if the save is rejected halfway.
    CGameProfile loaded(*this);
    if (!loaded.ReadSave(read.object, fileName))
        return false;
    *this = loaded;
    // Runs on the live profile after the assignment, so refunds are added to the loaded cash and
    // are not overwritten by it.
    if (restoreObjects)
        RestoreTowers(read.object, fileName);
    return true;
}

// Applies the same file handling and checks as Load, but to a throwaway profile, so no running
// game changes and no towers are built.
bool CGameProfile::HasValidSave(CBaseFileIO* fileIO, int32_t gameType)
{
    const std::string fileName = GetSaveFileName(gameType);
    const CSaveFile::SReadResult read =
        CSaveFile(fileIO, fileName, CSaveFile::eRecovery::BackupWhenDamaged).Read();
    return read.source != CSaveFile::eSource::None && CGameProfile(nullptr).ReadSave(read.object, fileName);
}

// Null when there are no system pointers or no profile in them; callers test the result.
CPlayerProfileV1* CGameProfile::PlayerProfile() const
{
    return m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
}

// Uses the same file name and recovery setting as Save and Load, so all three address the same
// save.
void CGameProfile::DeleteSave(CBaseFileIO* fileIO, int32_t gameType)
{
    CSaveFile(fileIO, GetSaveFileName(gameType), CSaveFile::eRecovery::BackupWhenDamaged).Delete();
}

void CGameProfile::RestoreTowers(const json_spirit::mObject& object, const std::string& fileName)
{
    const auto found = object.find("Towers");
    if (found == object.end() || found->second.type() != json_spirit::array_type)
        return;
    // Starts as the present offset, so a save without "MapOffset" gives a shift of zero. If the
    // saved offset was (10, 0) and it is now (40, 0), the shift is (30, 0) and a tower saved at
    // (100, 50) is placed at (130, 50).
    CVec2 saved = MapOffset();
    GameSavePoint(object, "MapOffset", saved);
    const CVec2 shift = MapOffset() - saved;
    const json_spirit::mArray& entries = found->second.get_array();
    if (entries.size() > MaxSavedTowers)
        SKY_LOG("%s holds %zu towers; only the first %zu are restored", fileName, entries.size(),
                MaxSavedTowers);
    // A skipped entry still counts, so the index in log messages matches the position in the file.
    for (size_t i = 0; i < entries.size() && i < MaxSavedTowers; ++i)
    {
        if (entries[i].type() == json_spirit::obj_type)
            RestoreTower(entries[i].get_obj(), i, shift, fileName);
        else
            SKY_LOG("%s: tower %zu is not an object; skipped", fileName, i);
    }
    // Sorted once at the end, after every tower has been added.
    if (CTowerManager* towers = m_pSystemPointers ? m_pSystemPointers->m_pTowerManager : nullptr)
        towers->SortTowers();
}

// Works in a fixed order: create the tower, test its place, replay upgrades, set the saved values
// over their results, add it to the manager, and finally restore its aircraft. A tower that fails
// before placement is dropped or refunded without affecting the others.
void CGameProfile::RestoreTower(const json_spirit::mObject& entry, size_t index, const CVec2& shift,
                                const std::string& fileName)
{
    CTowerFactory* factory = m_pSystemPointers ? m_pSystemPointers->m_pTowerFactory : nullptr;
    CTowerManager* towers = m_pSystemPointers ? m_pSystemPointers->m_pTowerManager : nullptr;
    const CMap* map = m_pSystemPointers ? m_pSystemPointers->m_pMap : nullptr;
    const std::string prefix = "Towers[" + std::to_string(index) + "]/";
    CSaveFieldReader reader(entry, fileName, prefix);
    std::string type;
    reader.Field("Type", type);
    CVec2 position;
    // The name must be a known tower type before it is joined into a definition name, so arbitrary
    // text from the save is not used to look one up.
    std::unique_ptr<CBaseTower> tower = factory && towers && BitOfName(TowerType::Names, type) != 0
                                            ? factory->InstantiateByName(type + ".tower", m_LocalPlayerIndex)
                                            : nullptr;
    // Leaving here or at the refund below destroys the tower, because the unique_ptr still owns
    // it.
    if (!tower || !GameSavePoint(entry, "Position", position))
    {
        SKY_LOG("%s: tower %zu (\"%s\") has no tower definition or no [x, y] position; skipped", fileName,
                index, type);
        return;
    }
    // Read ahead of the other fields because the refund needs it before the tower is placed.
    uint32_t moneySpent = 0;
    reader.Field("MoneySpent", moneySpent);
    // The position must be set before the placement test, which is given the tower itself. Towers
    // restored earlier are already in the manager by then.
    tower->SetXY(position + shift);
    // Without a map the place cannot be tested, so the tower is refunded as well.
    if (!map || !map->CanPlaceTower(tower.get(), nullptr))
    {
        // Nothing the player paid for is lost.
        m_Cash += moneySpent;
        SKY_LOG("%s: tower %zu (%s) no longer fits at (%g, %g); its %u are refunded", fileName, index, type,
                static_cast<double>(tower->GetX()), static_cast<double>(tower->GetY()), moneySpent);
        return;
    }
    // The manager's all-towers list holds it from here on.
    CBaseTower* placed = tower.release();
    // Each level is applied as a separate upgrade: with A at 3 and B at 2 that is three calls for
    // path 0, then two for path 1. A refused upgrade ends its own path only.
    for (uint32_t path = 0; path < 2; ++path)
    {
        uint32_t levels = 0;
        reader.Field(path == 0 ? "UpgradePathA" : "UpgradePathB", levels, UpgradeLevels);
        for (uint32_t level = 0; level < levels; ++level)
            if (!towers->UpgradeTower(placed, path, false))
                break;
    }
    // The order of the upgrades above is the loader's, not the player's.
    placed->m_LastUpgradedPath = -1;
    reader.Field("LastUpgradedPath", placed->m_LastUpgradedPath, UpgradePaths);
    // Read after the upgrades, so the fallback is the mode of the upgraded tower.
    uint32_t pops = 0, targetMode = placed->GetTargetMode();
    reader.Field("PopCount", pops);
    reader.Field("Target", targetMode);
    placed->SetPopCount(pops);
    placed->SetTargetMode(targetMode);
    // Set after the upgrades so that the saved sum stands, whatever they did to it.
    placed->m_MoneySpent = moneySpent;
    reader.Field("IsInCrucible", placed->m_IsInCrucible);
    reader.Field("CanUpgradeInMenu", placed->m_CanUpgradeInMenu);
    bool limited = false;
    float remaining = 0.0f;
    reader.Field("TowerHasLimitedTime", limited);
    reader.Field("TowerLimitedTimeRemaining", remaining, NonNegative);
    // The remaining time is ignored unless the tower was saved as limited.
    if (limited)
        placed->SetLifetime(remaining);
    reader.Field("Age", placed->m_Age, NonNegative);
    std::array<uint8_t, 4> colour{255, 255, 255, 255};
    reader.Field("TowerColour", colour);
    placed->m_Colour = CRGBA(colour[0], colour[1], colour[2], colour[3]);
    CVec2 target;
    if (GameSavePoint(entry, "TargetPosition", target))
        placed->SetTargetPosition(target.x + shift.x, target.y + shift.y);
    // A seed of the game's own, the same on every load of the save.
    placed->SeedRandom(static_cast<uint32_t>(index) + 1u +
                       static_cast<uint32_t>(std::fmod(m_TimePlayed, 1e9)));
    towers->Add(placed);
    // The system pointers cannot be null here, because the factory and manager used above were
    // taken from them.
    if (CAircraftManager* aircraft = m_pSystemPointers->m_pAircraftManager)
    {
        // Must come before the next call, which only fills in aircraft already among the tower's
        // children.
        aircraft->AddPlacedTowerAircraft(*placed);
        RestoreSavedAircraft(*placed, entry, shift, fileName, index);
    }
}
