/*
 * Picks the map and difficulty for a quick play by filtering the track list against the player's
 * profile. The list is first cut into runs of equal track difficulty, then walked once per medal
 * difficulty, and the random generator is drawn from only after a candidate set has turned out not
 * to be empty. Profile and list are only read, so the same inputs and generator state give the
 * same game.
 */
#include "Game/Screens/GameSelect/QuickPlayChoice.h"

#include "Game/Factories/TrackList.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Math/RandomNumberGenerator.h"
#include "Utilities/Logger.h"

#include <vector>

namespace
{
// A track's medal of each difficulty, in difficulty order.
constexpr uint32_t QuickPlayMedals[] = {SMapProgress::EasyMedal, SMapProgress::MediumMedal,
                                        SMapProgress::HardMedal, SMapProgress::ZarodazezeMedal};

using TrackGroup = std::vector<const STrack*>;

// A difficulty that comes back later in the list opens a new group: 0, 0, 1, 0 gives three groups.
// The groups point into the list, so they must not outlive it.
std::vector<TrackGroup> GroupTracksInListOrder(const CTrackList& tracks)
{
    std::vector<TrackGroup> groups;
    for (const auto& [id, track] : tracks.Tracks)
    {
        if (groups.empty() || groups.back().front()->Difficulty != track.Difficulty)
            groups.emplace_back();
        groups.back().push_back(&track);
    }
    return groups;
}

SQuickPlayGame PickOne(const TrackGroup& candidates, int32_t difficulty, CRandomNumberGenerator& random)
{
    // The candidates must not be empty, since the modulo would divide by zero; both callers test
    // this first.
    const STrack* track = candidates[random.Next() % candidates.size()];
    return SQuickPlayGame::OnMap(track->ID, difficulty);
}
} // namespace

SQuickPlayGame ChooseQuickPlayGame(const CTrackList& tracks, const CPlayerProfileV1& profile,
                                   CRandomNumberGenerator& random)
{
    const SQuickPlayGame first = SQuickPlayGame::OnMap(FirstQuickPlayMap, EasyDifficulty);
    if (!profile.UsedQuickPlay && (profile.GetMapMedals(FirstQuickPlayMap) & SMapProgress::EasyMedal) == 0)
        return first;
    auto rankAllows = [&profile](const STrack& track)
    { return profile.UnlockAll || profile.Rank >= track.RankRequirement; };
    const std::vector<TrackGroup> groups = GroupTracksInListOrder(tracks);
    TrackGroup candidates;
    // The difficulty is also the index into QuickPlayMedals, so its constants must match that
    // array's order.
    for (int32_t difficulty = EasyDifficulty; difficulty <= ZarodazezeDifficulty; ++difficulty)
        for (const TrackGroup& group : groups)
        {
            candidates.clear();
            for (const STrack* track : group)
                if (rankAllows(*track) &&
                    (profile.GetMapMedals(track->ID) & QuickPlayMedals[difficulty]) == 0)
                    candidates.push_back(track);
            if (!candidates.empty())
                return PickOne(candidates, difficulty, random);
        }
    candidates.clear();
    for (const TrackGroup& group : groups)
        for (const STrack* track : group)
            if (rankAllows(*track))
                candidates.push_back(track);
    if (!candidates.empty())
        return PickOne(candidates, HardDifficulty, random);
    SKY_LOG("Quick play: the player's rank allows no track of the list; playing %s on Easy",
            FirstQuickPlayMap);
    return first;
}
