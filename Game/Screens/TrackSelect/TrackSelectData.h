#pragma once

#include "BaseApplication/ScreenData.h"

#include <cstdint>
#include <string>
#include <vector>

// "TrackSelectionScreen" for one player: the map to centre and celebrate, and what was just won.
struct CTrackSelectData : public IScreenData
{
    std::string TargetMap;          // empty: none
    std::vector<int32_t> NewMedals; // medal flags just earned on the target map
    int32_t CollectiblesWon = 0;
    bool PuffetHuntWon = false;
    bool ReopenInvasion = false;
    bool ShowPreferredZedezo = false;
    bool ShowZedezoTeam = false;
    bool FromCrucibleOffer = false;
    bool FromMixNMatchOffer = false;
};

// "TrackSelectionScreen" in co-op: with the choice locked the partner chooses, and taps on the
// tiles do nothing.
struct SCoopTrackSelectData : public IScreenData
{
    bool ChoiceLocked = false;
};
