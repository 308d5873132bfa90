/*
 * Keeps the player's saved data moving between memory, the profile file and the local copy of the
 * cloud document. Load and LoadCloudProfile fill the fields through ApplyJSON, and ToJSON builds
 * the object that is written. InternalSave, ProcessPendingSave, Flush and LoadCloudProfile all end
 * in WritePending, which shares the pending flags and the time of the last write with them. The
 * rank table is kept apart from the saved data, so each change of table or data is followed by
 * RefreshRankLevel. Save troubles of this and other files are gathered in one failure log and
 * shown to the player through one notice.
 */
#include "Game/Profile/PlayerProfileV1.h"

#include "Game/Managers/DailyQuestManager.h"
#include "Game/Managers/OdysseyManager.h"

#include "Events/EventManager.h"
#include "Game/Profile/ProfileClock.h"
#include "Game/Profile/ProfileEvents.h"
#include "Game/Registry/GameSystemPointers.h"
#include "IO/File/BaseFileIO.h"
#include "Loc/Loc.h"
#include "Networking/CloudSave/CloudSaveSystem.h"
#include "Platform/Core.h"
#include "Utilities/Assert.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/JSON/SaveFile.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr int64_t SecondsPerDay = 86400;

// One clock shared by every profile that was given none. As a function static it is built on first
// use and lives until the program ends, so the raw pointer a profile keeps stays valid.
const CSystemProfileClock& SystemClock()
{
    static const CSystemProfileClock clock;
    return clock;
}

// Words for the reports in Load. Every source other than Temporary reads as "backup".
const char* SourceName(CSaveFile::eSource source)
{
    return source == CSaveFile::eSource::Temporary ? "temporary copy" : "backup";
}
} // namespace

// With no rank table yet, the refresh sets the level's end to RankXPBeyondTable.
CPlayerProfileV1::CPlayerProfileV1() : m_clock(&SystemClock())
{
    RefreshRankLevel();
}

void CPlayerProfileV1::SetClock(const IProfileClock* clock)
{
    m_clock = clock ? clock : &SystemClock();
}

// Assigning only the base part resets all saved fields in one step and leaves the class's own
// members alone, among them the pending-save flags and the refusal to save. The version fields
// belong to the base, so they are carried around the assignment by hand.
void CPlayerProfileV1::Reset()
{
    const int32_t major = VersionMajor, minor = VersionMinor, patch = VersionPatch;
    static_cast<SPlayerProfileData&>(*this) = SPlayerProfileData();
    VersionMajor = major;
    VersionMinor = minor;
    VersionPatch = patch;
    m_unknownKeys.clear();
    m_bFreshProfile = false;
    RefreshRankLevel();
}

// Starts from the unknown keys and writes the known ones into the same object, so a key present in
// both ends with the current value.
json_spirit::mObject CPlayerProfileV1::ToJSON() const
{
    json_spirit::mObject object = m_unknownKeys;
    CSaveFieldWriter writer(object);
    Persist(static_cast<const SPlayerProfileData&>(*this), writer);
    return object;
}

void CPlayerProfileV1::ApplyJSON(const json_spirit::mObject& object)
{
    CSaveFieldReader reader(object, m_fileName);
    Persist(static_cast<SPlayerProfileData&>(*this), reader);
    // Must follow Persist, since a key counts as unknown only when the reader was not asked for
    // it. The set is replaced, not merged with that of an earlier load.
    m_unknownKeys = reader.UnvisitedKeys();
    RefreshRankLevel();
}

bool CPlayerProfileV1::LoadRankGateways(CBaseFileIO* fileIO)
{
    m_rankGateways.clear();
    json_spirit::mObject table = CJSONWrapper(fileIO).ReadObject(RankGatewaysFile, false);
    auto entries = table.find("RankXP");
    bool read = entries != table.end() && entries->second.type() == json_spirit::array_type;
    if (read)
    {
        for (const json_spirit::mValue& entry : entries->second.get_array())
        {
            // A bad entry is replaced instead of skipped, because skipping it would shift the
            // thresholds of all later ranks by one.
            bool number = entry.type() == json_spirit::int_type || entry.type() == json_spirit::real_type;
            double xp = number ? entry.get_real() : 1.0;
            // Every step costs something, so that adding experience always ends.
            m_rankGateways.push_back(std::isfinite(xp) && xp >= 1.0 ? xp : 1.0);
        }
    }
    else
        SKY_LOG("The rank table %s has no \"RankXP\" list: the rank will not rise", RankGatewaysFile);
    RefreshRankLevel();
    return read;
}

// With three entries, rank 1 reads entry 0, rank 3 reads entry 2, and rank 4 gets
// RankXPBeyondTable.
double CPlayerProfileV1::GetRankXPNeeded(int32_t rank) const
{
    if (rank < 1 || static_cast<size_t>(rank) > m_rankGateways.size())
        return RankXPBeyondTable;
    return m_rankGateways[static_cast<size_t>(rank) - 1];
}

// Call after anything that changes Rank, the progress or the table. Stored experience above the
// level's end is cut, not carried over: 150 in a level of 100 becomes 100, and the next experience
// added then raises the rank. The end is at least 1, so the clamp's bounds stay in order.
void CPlayerProfileV1::RefreshRankLevel()
{
    RankProgress.levelStart = 0.0;
    RankProgress.levelEnd = GetRankXPNeeded(Rank);
    RankProgress.value = std::clamp(RankProgress.value, 0.0, RankProgress.levelEnd);
}

// Fills the current level and carries the rest upward. With a table of 100 and 200, rank 1 at 90
// and 150 gained, the level fills to 100 and 140 is left over; rank 2 starts at 0, takes the 140
// and stays below 200, so the loop ends. Reaching a level's end exactly also raises the rank, with
// nothing to carry.
bool CPlayerProfileV1::AddRankXPAcrossLevels(float xp)
{
    if (!std::isfinite(xp) || xp <= 0.0f)
        return false;
    const int32_t previousRank = Rank;
    double overflow = RankProgress.AddClamped(xp);
    // Beyond the table the rank stays, and the experience stops at the level's end.
    while (static_cast<size_t>(Rank) <= m_rankGateways.size() &&
           (overflow > 0.0 || RankProgress.value >= RankProgress.levelEnd))
    {
        ++Rank;
        RankProgress.value = 0.0;
        RankProgress.levelEnd = GetRankXPNeeded(Rank);
        overflow = RankProgress.AddClamped(overflow);
    }
    return Rank > previousRank;
}

// Without reset, the keys found in the file are read over the values already in memory.
bool CPlayerProfileV1::Load(CBaseFileIO* fileIO, bool reset)
{
    if (reset)
        Reset();
    CSaveFile::SReadResult read = CSaveFile(fileIO, m_fileName).Read();
    const bool loaded = read.source != CSaveFile::eSource::None;
    if (loaded)
        ApplyJSON(read.object);
    m_bFreshProfile = !loaded;
    // Has to be set before the Flush below, as WritePending refuses to write while it is true. A
    // later load of a readable file lifts the refusal.
    m_bSavingRefused = read.unreadable;
    RefreshRankLevel();
    if (read.unreadable)
    {
        std::string report = StringHelper::Format(
            "%s is there but could not be read (%s); the profile %s, and nothing is saved in this run",
            m_fileName, read.reason,
            loaded ? "was taken from its " + std::string(SourceName(read.source))
                   : std::string("starts fresh"));
        SKY_ASSERT(false, report.c_str());
        ReportUnreadableSave(m_fileName, read.reason);
    }
    else if (read.source == CSaveFile::eSource::Temporary || read.source == CSaveFile::eSource::Backup)
    {
        std::string report =
            StringHelper::Format("%s was %s; the profile was recovered from its %s", m_fileName,
                                 read.damaged ? std::string("damaged") : std::string("missing"),
                                 std::string(SourceName(read.source)));
        SKY_ASSERT(false, report.c_str());
        // A good file again, before anything else can go wrong.
        Flush(fileIO);
    }
    else if (!loaded && read.damaged)
    {
        std::string report = read.keptAs.empty()
                                 ? "The profile was damaged beyond recovery and could not be moved aside; a "
                                   "new one was begun, "
                                   "and it is not saved over the damaged file"
                                 : "The profile was damaged beyond recovery; it was kept aside as " +
                                       read.keptAs + " and a new one begun";
        SKY_ASSERT(false, report.c_str());
    }
    SendEvent(new SProfileRefreshedEvent());
    return loaded;
}

void CPlayerProfileV1::ReportSaveFailure(const std::string& fileName, const std::string& what,
                                         const std::string& reason)
{
    m_saveFailures.Fail(fileName,
                        StringHelper::Format("Could not save %s (%s); it will be tried again", what, reason));
    TellSavingTrouble(SavingFailsText);
}

void CPlayerProfileV1::ReportSaveSuccess(const std::string& fileName)
{
    m_saveFailures.Succeed(fileName);
}

void CPlayerProfileV1::ReportUnreadableSave(const std::string& fileName, const std::string& reason)
{
    m_saveFailures.Fail(fileName, StringHelper::Format("%s is there but could not be read (%s); it is not "
                                                       "written over in this run",
                                                       fileName, reason));
    TellSavingTrouble(SaveUnreadableText);
}

// The exchange sets the mark and returns its old value, so whichever trouble comes first chooses
// the text and later ones, for any file, show nothing. Without a localisation object the text ids
// themselves are shown.
void CPlayerProfileV1::TellSavingTrouble(const char* textId)
{
    if (std::exchange(m_bToldSavingTrouble, true))
        return;
    CLoc* loc = m_pSystemPointers ? m_pSystemPointers->m_pLoc : nullptr;
    CCore::ShowAlert(loc ? loc->GetText(textId) : std::string(textId),
                     loc ? loc->GetText(SavingTroubleTitle) : std::string(SavingTroubleTitle));
}

// False before the first write. A negative elapsed time, from a clock that went back or was
// exchanged, also counts as outside the spacing, so a waiting save cannot get stuck.
bool CPlayerProfileV1::WroteWithinSpacing() const
{
    double elapsed = m_clock->GetMonotonicSeconds() - m_lastWriteTime;
    return m_hasWritten && elapsed >= 0.0 && elapsed < SaveSpacingSeconds;
}

bool CPlayerProfileV1::InternalSave(CBaseFileIO* fileIO, bool stampTime, bool writeQuests)
{
    // Flags of waiting requests are combined, so a plain request cannot cancel the stamp or the
    // quest records an earlier one asked for.
    m_pendingStampTime = m_pendingStampTime || stampTime;
    m_pendingWriteQuests = m_pendingWriteQuests || writeQuests;
    if (WroteWithinSpacing())
    {
        m_savePending = true;
        return false;
    }
    return WritePending(fileIO);
}

bool CPlayerProfileV1::ProcessPendingSave(CBaseFileIO* fileIO)
{
    if (m_savePending && !WroteWithinSpacing())
        WritePending(fileIO);
    return !m_savePending;
}

bool CPlayerProfileV1::Flush(CBaseFileIO* fileIO)
{
    m_pendingStampTime = true;
    m_pendingWriteQuests = true;
    return WritePending(fileIO);
}

// The one place that writes the profile file, without looking at the spacing. Quest records and
// the time go into the fields first, because ToJSON takes its picture of them afterwards.
bool CPlayerProfileV1::WritePending(CBaseFileIO* fileIO)
{
    if (m_pendingWriteQuests && m_pSystemPointers && m_pSystemPointers->m_pDailyQuestManager)
        m_pSystemPointers->m_pDailyQuestManager->WriteQuestsToProfile();
    // Cleared even if the write fails, since the records are then already in the profile. The
    // stamp flag stays set until a write succeeds, so a retry carries its own time.
    m_pendingWriteQuests = false;
    if (m_pendingStampTime)
        DateTime = m_clock->IsServerTimeSynced() ? m_clock->GetServerTimeMs() / 1000
                                                 : m_clock->GetDeviceUtcSeconds();
    // Noted before the attempt, so failed writes are spaced out like good ones and a broken disk
    // is not tried every frame.
    m_hasWritten = true;
    m_lastWriteTime = m_clock->GetMonotonicSeconds();
    if (m_bSavingRefused)
    {
        // What is in memory did not come from the file: it may never replace it.
        m_saveFailures.Fail(m_fileName, StringHelper::Format("%s could not be read when the game started; "
                                                             "the profile is not saved in this run",
                                                             m_fileName));
        // Nothing is left waiting, so ProcessPendingSave does not retry and reports true although
        // no file was written.
        m_savePending = false;
        return false;
    }
    SFileIOResult result = CSaveFile(fileIO, m_fileName).Write(json_spirit::mValue(ToJSON()));
    m_savePending = result.status != FILEIO_SUCCESS;
    if (!m_savePending)
    {
        m_pendingStampTime = false;
        ++m_savedWrites;
        ReportSaveSuccess(m_fileName);
        return true;
    }
    ReportSaveFailure(m_fileName, "the profile", result.message);
    return false;
}

// Takes over the event: it goes to the event manager or, without one, is deleted here. Callers
// must not touch it afterwards.
void CPlayerProfileV1::SendEvent(IEvent* event) const
{
    if (m_pSystemPointers && m_pSystemPointers->m_pEventManager)
        m_pSystemPointers->m_pEventManager->SendEvent(event);
    else
        delete event;
}

CBaseFileIO* CPlayerProfileV1::FileIO() const
{
    return m_pSystemPointers ? m_pSystemPointers->m_pFileIO : nullptr;
}

// A result that is not null also means that the registry and the file access exist, which the
// callers rely on when they use them unchecked.
CCloudSaveSystem* CPlayerProfileV1::UsableCloud() const
{
    CCloudSaveSystem* cloud = m_pSystemPointers ? m_pSystemPointers->m_pCloudSave : nullptr;
    return cloud && cloud->IsUsable() && FileIO() ? cloud : nullptr;
}

bool CPlayerProfileV1::ReadCloudCopy(json_spirit::mObject& copy)
{
    CCloudSaveSystem* cloud = UsableCloud();
    return cloud && CSaveFile(FileIO(), cloud->GetName()).Peek(copy);
}

bool CPlayerProfileV1::LoadCloudProfile(bool makeCurrent)
{
    CCloudSaveSystem* cloud = UsableCloud();
    if (!cloud || !cloud->GetLastResult() ||
        !FileIO()->FileExists(cloud->GetName(), FileIO()->DocumentPolicy))
        return false;
    json_spirit::mObject copy;
    // Any readable object would pass the first test. Requiring "Rank" keeps one that is no profile
    // from replacing the player's data with defaults.
    if (!ReadCloudCopy(copy) || !copy.contains("Rank"))
    {
        SKY_LOG("The cloud copy %s is not a readable profile; the profile stays as it was", cloud->GetName());
        return false;
    }
    CDailyQuestManager* quests = m_pSystemPointers ? m_pSystemPointers->m_pDailyQuestManager : nullptr;
    if (makeCurrent && quests)
        quests->ClearActiveQuests();
    Reset();
    ApplyJSON(copy);
    if (makeCurrent)
    {
        // The file being replaced becomes the backup. The cleared quests write nothing: the cloud
        // copy's quest records stay for the quests' next update to restore.
        m_pendingStampTime = true;
        m_pendingWriteQuests = false;
        WritePending(FileIO());
        SendEvent(new SProfileRefreshedEvent());
    }
    if (COdysseyManager* odyssey = m_pSystemPointers ? m_pSystemPointers->m_pOdysseyManager : nullptr)
        odyssey->LoadOdysseyFromProfile();
    return true;
}

// The flush comes first because the cloud is handed the file, not the memory. In a run that
// refuses saving it fails, so nothing is uploaded either.
bool CPlayerProfileV1::SaveToCloud()
{
    CBaseFileIO* fileIO = FileIO();
    if (!Flush(fileIO))
    {
        SKY_LOG("The profile could not be written, so nothing went to the cloud");
        return false;
    }
    CCloudSaveSystem* cloud = UsableCloud();
    if (!cloud)
        return false;
    cloud->ImportFile(m_fileName);
    return true;
}

int64_t CPlayerProfileV1::ReadCloudFileDateTime()
{
    json_spirit::mObject copy;
    int64_t dateTime = 0;
    if (ReadCloudCopy(copy))
        CSaveFieldReader(copy, m_pSystemPointers->m_pCloudSave->GetName())
            .Field("DateTime", dateTime, NonNegative);
    return dateTime;
}

bool CPlayerProfileV1::ShouldShowCloudPrompt(int32_t minimumRank, int32_t days, const std::string& id)
{
    if (!UsableCloud() || Rank < minimumRank)
        return false;
    // Widened before multiplying, as 32 bits would overflow from 24856 days on. Negative days
    // count as 0.
    const int64_t period = static_cast<int64_t>(std::max(days, 0)) * SecondsPerDay;
    bool neverShown = LastCloudSavePromptTime == 0 || !HasViewedScreenHelp(id);
    bool shownLongAgo = GetGameClockSeconds() - LastCloudSavePromptTime > period;
    // The prompt's age is measured on the game clock and the copy's on the device's UTC time, so
    // the two are never mixed. A missing copy has time 0 and so counts as old; with 3 days, a copy
    // must be more than 259200 seconds old.
    bool cloudCopyOld = m_clock->GetDeviceUtcSeconds() - ReadCloudFileDateTime() > period;
    return (neverShown || shownLongAgo) && cloudCopyOld;
}
