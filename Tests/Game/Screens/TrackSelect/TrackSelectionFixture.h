#pragma once

#include "Support/ProfileRegistry.h"
#include "Support/TempFolder.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

// The launch's profile in the run's folder: a player of the rank holding these medals (flags of
// SMapProgress) on these maps, and the zedezo money.
inline void WriteTrackProfile(const TempFolder& folder, int32_t rank,
                              std::initializer_list<std::pair<const char*, uint32_t>> medals,
                              uint32_t zedezoMoney = 0)
{
    ProfileRegistry player;
    player.Profile().Rank = rank;
    player.Profile().ZedezoMoney = zedezoMoney;
    for (const auto& [map, flags] : medals)
    {
        SMapProgress& progress = player.Profile().GetOrCreateMapProgress(map);
        progress.HasBronze = flags & SMapProgress::EasyMedal;
        progress.HasSilver = flags & SMapProgress::MediumMedal;
        progress.HasGold = flags & SMapProgress::HardMedal;
        progress.HighestRound = 10;
        progress.DifficultyLevel = 1;
    }
    EXPECT_TRUE(player.Profile().InternalSave(player.t.io.get(), true, true));
    folder.Write("data/skyrally/Documents/Profile.save",
                 player.t.folder.Read(TestFileIO::DocumentFolder() + "Profile.save"));
}
