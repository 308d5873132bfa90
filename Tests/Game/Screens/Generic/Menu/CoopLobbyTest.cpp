/*
 * Checks the co-op lobby's rules without any network or screen. Two players' choice masks and
 * tower masks go into the track and difficulty choice, the result goes into a game packet, and the
 * partner's record is then added as the ally's loadout. The second half covers the matchmaking
 * status texts and the time-out, which is fed state changes through OnState and elapsed seconds
 * through Tick. Random choices use fixed seeds, so each run draws the same values.
 */
#include "Game/Screens/Generic/Menu/CoopLobby.h"

#include "Game/Factories/TrackList.h"
#include "Game/Screens/GameScreenPacket.h"
#include "Math/RandomNumberGenerator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr uint32_t Medium = GameDifficultyChoiceBit(1);
// One mask holds both choices: the game difficulties in the low four bits and the map difficulties
// in four bits from bit 16.
constexpr uint32_t AllGame = 0xFu;
constexpr uint32_t AllMaps = 0xFu << 16;

STrack LobbyTrack(int32_t group, const std::string& id, std::vector<std::string> towers = {})
{
    STrack track;
    track.Difficulty = group;
    track.ID = id;
    track.RequiredTowers = std::move(towers);
    return track;
}

// Towers by bit: Dart 1, Bomb 2; anything else is unknown (0).
uint64_t LobbyTowerBit(const std::string& name)
{
    // 0 needs care by the caller of this lookup: a plain "are all these bits set" test would let
    // it pass with any mask, while an unknown tower has to rule the track out.
    return name == "Dart" ? 1u : name == "Bomb" ? 2u : 0u;
}
} // namespace

// The host's choice from both players' masks, and the packet it starts: the difficulty's file
// third, the track's last.
TEST(CoopLobby, TheHostChoosesFromWhatBothAccept)
{
    // Each track is there for one rule: no required tower, a known one, an unknown one, and a
    // group outside 0 to 3.
    const std::vector<STrack> tracks = {
        LobbyTrack(0, "easy_map"),
        LobbyTrack(1, "needs_bomb", {"Bomb"}),
        LobbyTrack(2, "needs_unknown", {"Laser"}),
        LobbyTrack(7, "odd_group"),
    };
    const struct
    {
        const char* name;
        uint32_t own, partner;
        // Tower masks use the bits of LobbyTowerBit: 3 is Dart and Bomb, 1 only Dart, 2 only Bomb.
        uint64_t ownTowers, partnerTowers;
        int32_t difficulty;
        const char* difficultyFile;
        // Null where more than one track may be drawn, so that the name is not checked. With all
        // maps accepted and both towers owned, easy_map and needs_bomb both qualify.
        const char* track;
    } cases[] = {
        {"only medium on both sides", Medium | MapDifficultyChoiceBit(0), Medium | AllMaps, 3, 3, 1,
         "Difficulty/Medium.mode", "easy_map"},
        {"no common difficulty: easy", GameDifficultyChoiceBit(2) | AllMaps, GameDifficultyChoiceBit(3) | AllMaps,
         3, 3, 0, "Difficulty/Easy.mode", nullptr},
        {"no common map difficulty: z_factor", Medium | MapDifficultyChoiceBit(0), Medium | MapDifficultyChoiceBit(1),
         3, 3, 1, "Difficulty/Medium.mode", "z_factor"},
        {"the partner lacks the bomb", Medium | MapDifficultyChoiceBit(1), Medium | AllMaps, 3, 1, 1,
         "Difficulty/Medium.mode", "z_factor"},
        {"both have the bomb", Medium | MapDifficultyChoiceBit(1), Medium | AllMaps, 2, 2, 1,
         "Difficulty/Medium.mode", "needs_bomb"},
        {"an unknown tower never passes", Medium | MapDifficultyChoiceBit(2), AllGame | AllMaps, 3, 3, 1,
         "Difficulty/Medium.mode", "z_factor"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh generator for each case keeps its draws independent of the cases before it.
        CRandomNumberGenerator random(7);
        const SCoopTowerCheck towers{c.ownTowers, c.partnerTowers, &LobbyTowerBit};
        const std::string track = ChooseCoopTrack(tracks, c.own, c.partner, towers, random);
        if (c.track)
        {
            EXPECT_EQ(track, c.track);
        }
        // Drawn from the same generator after the track, so swapping the two calls could change
        // what is drawn.
        const int32_t difficulty = ChooseCoopDifficulty(c.own, c.partner, random);
        EXPECT_EQ(difficulty, c.difficulty);
        const auto packet = MakeCoopGamePacket(track, difficulty);
        // ASSERT, because the four entries are indexed below.
        ASSERT_EQ(packet->modeFiles.size(), 4u);
        EXPECT_EQ(packet->modeFiles[0], "Default/Default.mode");
        EXPECT_EQ(packet->modeFiles[1], "Modes/Coop.mode");
        EXPECT_EQ(packet->modeFiles[2], c.difficultyFile);
        // Built from the drawn track, so it also holds for the case that leaves the name open.
        EXPECT_EQ(packet->modeFiles[3], "Maps/" + track + ".mode");
        EXPECT_TRUE(packet->isCoop);
    }
}

// Both accepted difficulties turn up over many draws, and only they.
TEST(CoopLobby, TheChoiceIsEvenOverTheCandidates)
{
    CRandomNumberGenerator random(3);
    std::vector<int> seen(4, 0);
    // 1011 and 1110 share 1010, that is bits 1 and 3, so only difficulties 1 and 3 may be counted.
    for (int i = 0; i < 200; ++i)
        ++seen[static_cast<size_t>(ChooseCoopDifficulty(0b1011u, 0b1110u, random))];
    EXPECT_EQ(seen[0], 0);
    EXPECT_EQ(seen[2], 0);
    // An even draw gives about 100 of 200 to each; 50 leaves room for chance while still catching
    // a strong bias.
    EXPECT_GT(seen[1], 50);
    EXPECT_GT(seen[3], 50);
}

// The joiner plays what the host sent: a difficulty outside 0 to 3 is played on Medium's file,
// and the partner's loadout goes to the ally.
TEST(CoopLobby, TheJoinersPacketTakesTheHostsRecord)
{
    SSendingPlayerInfo host;
    host.PlayerName = "HOST";
    // The three lists run in parallel: entry 0 of each belongs to "Mill", here at level 2 with 40
    // XP.
    host.SpecialtyBuildings = {"Mill"};
    host.SpecialtyLevels = {2};
    host.LabXp = {40};
    host.SpecialItems = 1;
    // One value far above the range, one below it and the first one past its end.
    for (int32_t difficulty : {7, -1, 4})
    {
        const auto packet = MakeCoopGamePacket("z_factor", difficulty);
        AddPartnerLoadout(*packet, host);
        EXPECT_EQ(packet->modeFiles[2], "Difficulty/Medium.mode") << difficulty;
        EXPECT_EQ(packet->allyName, "HOST");
        EXPECT_EQ(packet->allySpecialties, std::vector<std::string>{"Mill"});
        EXPECT_EQ(packet->allySpecialtyLevels, std::vector<int32_t>{2});
        EXPECT_EQ(packet->allyLabXP, std::vector<int32_t>{40});
        EXPECT_EQ(packet->allyItemFlags, 1u);
    }
    // 3 is the last difficulty with a file of its own.
    EXPECT_EQ(MakeCoopGamePacket("z_factor", 3)->modeFiles[2], "Difficulty/Zarodazeze.mode");
}

// The status line's text by state.
TEST(CoopLobby, EachStateHasItsText)
{
    EXPECT_EQ(MatchmakingStateText(0), 451u);
    // The ids follow the state, 451 + 16 = 467; a state outside the known ones, even a negative
    // one, gets 468.
    EXPECT_EQ(MatchmakingStateText(16), 467u);
    EXPECT_EQ(MatchmakingStateText(17), 468u);
    EXPECT_EQ(MatchmakingStateText(-1), 468u);
}

// Time-outs start on a change into 2, 6, 9, 12 (5 s) and 7 (60 s), survive a change into 8,
// restart on the way back to 7, and stop on any other change.
TEST(CoopLobby, TimeoutsFollowTheStateChanges)
{
    const struct
    {
        const char* name;
        std::vector<int32_t> states;
        // Seconds left after the last state; -1 means that no time-out is running.
        float left;
    } cases[] = {
        {"server unreachable", {1, 2}, 5.0f},
        {"request failed", {3, 7, 9}, 5.0f},
        {"partner link failed", {10, 11, 12}, 5.0f},
        {"searching", {3, 7}, 60.0f},
        {"connecting stops it", {3, 7, 10}, -1.0f},
        {"the same state again changes nothing", {0, 0}, -1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMatchmakingTimeout timeout;
        // The states are fed in order, since the result depends on the change and not only on the
        // last state: 3, 7, 9 first starts 60 s and then replaces them with 5 s.
        for (int32_t state : c.states)
            timeout.OnState(state);
        EXPECT_FLOAT_EQ(timeout.GetSecondsLeft(), c.left);
    }

    CMatchmakingTimeout search;
    search.OnState(7);
    EXPECT_FALSE(search.Tick(40.0f));
    search.OnState(8); // waiting to send again keeps the running time-out
    // 60 - 40 = 20: state 8 neither stops nor restarts the count.
    EXPECT_FLOAT_EQ(search.GetSecondsLeft(), 20.0f);
    search.OnState(7); // sent again: a fresh 60 s
    EXPECT_FALSE(search.Tick(59.0f));
    // 59 + 1 reaches exactly 60, and reaching zero already counts as expired.
    EXPECT_TRUE(search.Tick(1.0f));
    // Firing stops the time-out, so a caller that ticks every frame gets true a single time.
    EXPECT_FALSE(search.IsRunning());
    EXPECT_FALSE(search.Tick(1.0f)) << "it fires once";

    CMatchmakingTimeout link;
    link.OnState(12);
    EXPECT_FALSE(link.Tick(4.9f));
    // As floats, 5 - 4.9 leaves slightly less than 0.1, so this tick is enough to expire.
    EXPECT_TRUE(link.Tick(0.1f));

    // A private match's request waits 20 s, kept through 8 and fresh on each re-send.
    CMatchmakingTimeout request(CMatchmakingTimeout::PrivateRequestSeconds);
    // The constructor's value takes the place of the 60 s that state 7 starts by default.
    request.OnState(7);
    EXPECT_FLOAT_EQ(request.GetSecondsLeft(), 20.0f);
    EXPECT_FALSE(request.Tick(15.0f));
    request.OnState(8);
    // 20 - 15 = 5 carried over into state 8.
    EXPECT_FLOAT_EQ(request.GetSecondsLeft(), 5.0f);
    request.OnState(9);
    EXPECT_FLOAT_EQ(request.GetSecondsLeft(), 5.0f);
    // State 3 starts no time-out and is not 8, so the change into it stops the running one.
    request.OnState(3);
    EXPECT_FALSE(request.IsRunning());
}
