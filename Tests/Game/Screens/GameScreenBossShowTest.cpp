#include "Game/Screens/GameScreen.h"

#include "Events/EventManager.h"
#include "Game/Events/PuffetEvents.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "IO/File/FilePolicy.h"
#include "Support/GameScreenWorld.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr float Step = CGameScreen::DefaultTickLength;
constexpr uint32_t Vortex = 0x40000;

bool Shown(const std::unique_ptr<CCompoundSprite>& sprite)
{
    return sprite && sprite->IsVisible();
}

bool Playing(const CCompoundSprite* sprite)
{
    return sprite && sprite->GetAnimation() && sprite->GetAnimation()->GetState() != ANIMATION_PAUSED;
}

// The step at which a clock counting down by the game's step from the start reaches the lead.
int StepAtLead(float lead, float start = CGameScreen::BossIntroSeconds)
{
    float timer = start;
    int step = 0;
    while (timer > lead)
    {
        timer -= Step;
        ++step;
    }
    return step;
}

// The first step at which the test holds, or -1.
struct STimeline
{
    int popIn = -1, cover = -1, intro = -1, spawned = -1, popInAgain = -1, coverGone = -1;
};
} // namespace

// A Vortex game on the test pack's map with the shipped boss content: the show plays on the intro
// clock, the boss comes at its end, and its defeat plays the death over the boss's own compound
// until the game is won.
TEST(GameScreenBossShow, AVortexGameShowsItsIntroAndItsDefeatOnTheIntroClock)
{
    GameScreenWorld world;
    CFilePolicy assets("Asset");
    assets.AddPath(CFilePolicy::ENTRY_DIRECTORY, std::string(SKYRALLY_ASSET_ROOT) + "/");
    assets.AddLocation(eFileLocation::Asset);
    world.io->AssetPolicy = assets;
    for (const char* sheet : {"vortex_sheet", "boss_death"})
        ASSERT_TRUE(
            world.textures->LoadTextureXMLFile(std::string("Assets/Textures/Low/") + sheet + ".xml", false));
    SGameScreenPacket packet = GameScreenWorld::Packet(BossGame);
    packet.bossType = static_cast<int32_t>(Vortex);
    CGameScreen& game = world.Open(packet);
    game.GetGameProfile()->m_Health = 1000000;
    for (const auto* sprite :
         {&game.m_pBossIntroCover, &game.m_pBossIntro, &game.m_pBossCompound, &game.m_pBossPopIn})
    {
        ASSERT_NE(*sprite, nullptr);
        EXPECT_FALSE((*sprite)->IsVisible());
    }

    CRoundManager& rounds = *world.registry->m_pRoundManager;
    game.StartNextRound(false);
    STimeline seen;
    bool popInWasIdle = false;
    for (int step = 1; step <= StepAtLead(-4.0f); ++step)
    {
        // The round is held running: the boss's clock runs only while one is played.
        rounds.SetRoundRunning(true);
        game.ProcessGame(Step);
        auto note = [step](int& at, bool now)
        {
            if (at < 0 && now)
                at = step;
        };
        note(seen.popIn, Shown(game.m_pBossPopIn));
        note(seen.cover, Shown(game.m_pBossIntroCover));
        note(seen.intro, Shown(game.m_pBossIntro));
        note(seen.spawned, game.m_pBossPuffet != nullptr);
        if (seen.popIn > 0 && !Playing(game.m_pBossPopIn.get()))
            popInWasIdle = true;
        note(seen.popInAgain, popInWasIdle && Playing(game.m_pBossPopIn.get()));
        note(seen.coverGone, seen.cover > 0 && !Shown(game.m_pBossIntroCover));
    }
    EXPECT_EQ(seen.popIn, StepAtLead(3.0f));
    EXPECT_EQ(seen.cover, StepAtLead(2.85f));
    EXPECT_EQ(seen.intro, StepAtLead(2.85f));
    EXPECT_EQ(seen.spawned, StepAtLead(0.0f));
    EXPECT_EQ(seen.popInAgain, StepAtLead(-3.0f));
    EXPECT_EQ(seen.coverGone, StepAtLead(-3.15f));

    CPuffet* boss = game.m_pBossPuffet;
    ASSERT_NE(boss, nullptr);
    ASSERT_TRUE(boss->IsBoss);
    world.events.SendEvent(new CPuffetPoppedEvent(boss, nullptr, true));
    EXPECT_TRUE(Shown(game.m_pBossCompound)) << "the boss's compound stands where it was popped";
    EXPECT_TRUE(Shown(game.m_pBossIntroCover)) << "the death plays over it";
    int compoundHidden = -1, won = -1;
    for (int step = 1; step <= 240 && won < 0; ++step)
    {
        game.ProcessGame(Step);
        if (compoundHidden < 0 && !Shown(game.m_pBossCompound))
            compoundHidden = step;
        if (game.m_fBossOutroTimer < 0.0f)
            won = step;
    }
    // The death hides the compound after 2.16 s; the boss's end comes 3 s after the defeat.
    EXPECT_EQ(compoundHidden, 130);
    EXPECT_EQ(won, StepAtLead(0.0f, CGameScreen::BossOutroSeconds));
    world.Close(game);
}
