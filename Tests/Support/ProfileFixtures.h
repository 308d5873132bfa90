#pragma once

#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/ProfileClock.h"

#include <ctime>
#include <string>

class TempFolder;

// A clock the test moves by hand, in a time zone a fixed offset away from UTC.
struct FakeProfileClock : IProfileClock
{
    double GetMonotonicSeconds() const override { return monotonicSeconds; }
    int64_t GetServerTimeMs() const override { return serverTimeMs; }
    bool IsServerTimeSynced() const override { return serverTimeSynced; }
    int64_t GetDeviceUtcSeconds() const override { return deviceUtcSeconds; }
    std::tm ToLocalTime(int64_t utcSeconds) const override
    {
        const std::time_t local = static_cast<std::time_t>(utcSeconds + utcOffsetSeconds);
        std::tm calendar{};
        gmtime_r(&local, &calendar);
        return calendar;
    }
    int64_t FromLocalTime(std::tm local) const override { return timegm(&local) - utcOffsetSeconds; }

    double monotonicSeconds = 500.0;
    int64_t serverTimeMs = 1'700'000'123'456;
    bool serverTimeSynced = false;
    int64_t deviceUtcSeconds = 1'700'000'000;
    int64_t utcOffsetSeconds = 0;
};

// The profiles of the test pack's "Profile.save" fixtures, a new player's, one a few games in and
// one that sets every field to something other than its default. Tower entries use the
// vocabulary's names, and the late one also an entry of a tower this version does not know.
void MakeNewProfile(SPlayerProfileData& profile);
void MakeMidProfile(SPlayerProfileData& profile);
void MakeLateProfile(SPlayerProfileData& profile);

// A player of the live events, made at test time: rank 26 (above the events' rank), some way into
// the rank's experience, the first game's four towers unlocked with the first three levels of both
// paths and their fourth levels open, zedezo money and tokens to spend, and every tip seen.
void MakeLiveProfile(SPlayerProfileData& profile);
// The profile saved as the game saves it into the documents of a launcher run in the folder, where
// the run's start-up finds it.
void WriteLaunchProfile(const TempFolder& folder, const SPlayerProfileData& profile);
// The live events' player as the launch profile of a run in the folder.
void WriteLiveLaunchProfile(const TempFolder& folder);

// The built test pack: an asset root, with its data archive, whose rank table is {100, 200, 300}.
std::string TestPackFolder();
// The committed "Profile.save" of a stage: "new", "mid" or "late".
std::string StageProfileBytes(const std::string& stage);
