#include "Game/Factories/SpecialtyFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Profile/GameProfile.h"
#include "Support/ProfileRegistry.h"
#include "TestPaths.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace
{
// The test pack's training building, owned at a level, and a game to give its agents to.
struct SpecialtyGame : ProfileRegistry
{
    explicit SpecialtyGame(int32_t level)
    {
        std::ifstream source(SKYRALLY_TEST_DATA_DIR "/pack/JSON/SpecialtyDefinitions/TestTowerTraining.json");
        t.folder.Write(TestFileIO::AssetFolder() + CSpecialtyFactory::SpecialtyFolder + Building,
                       std::string(std::istreambuf_iterator<char>(source), {}));
        registry.m_pSpecialtyFactory = new CSpecialtyFactory();
        registry.DistributeSystemPointers();
        registry.m_pGameProfile = &game;
        Profile().Specialties[Building] = level;
        Profile().ActiveSpecialties = {Building};
    }
    ~SpecialtyGame() { registry.m_pGameProfile = nullptr; }

    int32_t TestTowers() { return game.m_Inventory[TowerType::TestTower]; }

    static constexpr const char* Building = "TestTowerTraining.json";
    CGameProfile game{&registry, 0};
    CRoundManager rounds{&registry};
};
} // namespace

TEST(SpecialtyRoundBonus, AnOwnedTiersAgentsComeAtTheStartAndEveryPeriod)
{
    // Level 4 makes the tier with the bonus active (one agent at a new game's start, one every
    // second round); at level 3 that tier is not active yet.
    const struct
    {
        int32_t level;
        bool newGame;
        int32_t atStart;
        int32_t byRound4;
    } cases[] = {{4, true, 1, 4}, {4, false, 0, 3}, {3, true, 0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "level " << c.level << (c.newGame ? ", new game" : ", loaded game"));
        SpecialtyGame world(c.level);
        world.rounds.ResetRoundBonuses(c.newGame);
        EXPECT_EQ(world.TestTowers(), c.atStart);
        for (uint32_t round = 0; round <= 4; ++round)
            world.rounds.ApplyPeriodicBonuses(round);
        EXPECT_EQ(world.TestTowers(), c.byRound4);
    }
}
