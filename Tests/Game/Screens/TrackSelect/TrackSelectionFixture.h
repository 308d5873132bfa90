#pragma once

#include "Support/ProfileRegistry.h"
#include "Support/TempFolder.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// The launch's profile in the run's folder: a player of the rank holding these medals (flags of
// SMapProgress) on these maps, with the zedezo money, who has been shown the unlocks of the viewed
// maps.
inline void WriteTrackProfile(const TempFolder& folder, int32_t rank,
                              std::initializer_list<std::pair<const char*, uint32_t>> medals,
                              uint32_t zedezoMoney = 0, std::vector<std::string> viewedUnlocks = {})
{
    ProfileRegistry player;
    player.Profile().Rank = rank;
    player.Profile().ZedezoMoney = zedezoMoney;
    player.Profile().ViewedMapUnlocks = std::move(viewedUnlocks);
    for (const auto& [map, flags] : medals)
    {
        SMapProgress& progress = player.Profile().GetOrCreateMapProgress(map);
        progress.SetMedals(flags);
        progress.HighestRound = 10;
        progress.DifficultyLevel = 1;
    }
    EXPECT_TRUE(player.Profile().InternalSave(player.t.io.get(), true, true));
    folder.Write("data/skyrally/Documents/Profile.save",
                 player.t.folder.Read(TestFileIO::DocumentFolder() + "Profile.save"));
}
