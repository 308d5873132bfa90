#include "Game/Screens/GameScreen.h"

#include "BaseApplication/GameTime.h"
#include "Events/EventManager.h"
#include "Game/Events/PuffetEvents.h"
#include "Game/Managers/PuffetAbilityManager.h"
#include "Game/Objects/Puffets/Abilities/BossStunProjectile.h"
#include "Game/Objects/Puffets/Abilities/PuffetAbility.h"
#include "Game/Profile/GameKinds.h"
#include "Support/GameScreenWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Notes each drawing pass it is asked for.
class CPassRecordingAbility : public CPuffetAbility
{
public:
    CPassRecordingAbility(CGameSystemPointers* pointers, std::vector<std::string>& passes)
        : CPuffetAbility(pointers, nullptr, 0), m_Passes(passes)
    {
    }
    void Process(const GameTime& /*time*/) override {}
    void DrawEffects() override { m_Passes.push_back("effects"); }
    void Draw() override { m_Passes.push_back("draw"); }

private:
    std::vector<std::string>& m_Passes;
};

void RunGameFor(CGameScreen& game, float seconds)
{
    GameTime time;
    time.deltaSeconds = CGameScreen::DefaultTickLength;
    for (float elapsed = 0.0f; elapsed < seconds; elapsed += time.deltaSeconds)
        game.Process(time);
}
} // namespace

// A boss's volley shows as a fireball from the boss to the tower that flies while the round runs
// and goes once its explosion and trails are over.
TEST(GameScreenBoss, AStunVolleyFliesToItsTowerAndGoesAfterItsSmoke)
{
    GameScreenWorld world;
    CGameScreen& game = world.Open(GameScreenWorld::Packet(StandardGame));
    ASSERT_NE(game.GetMap(), nullptr);
    game.StartNextRound(false);
    world.events.SendEvent(new CPuffetStunProjectileEvent(nullptr, {60.0f, 160.0f}, {200.0f, 100.0f}));
    ASSERT_EQ(game.m_StunProjectiles.size(), 1u);
    const CBossStunProjectile& fireball = *game.m_StunProjectiles.front();
    EXPECT_EQ(fireball.GetFlightPath().GetStart(), CVec2(60.0f, 160.0f));
    EXPECT_EQ(fireball.GetFlightPath().GetEnd(), CVec2(200.0f, 100.0f));

    RunGameFor(game, 0.5f);
    EXPECT_FALSE(fireball.HasExploded());
    EXPECT_NE(fireball.GetX(), 60.0f);
    // It stays until it reports itself finished, and goes at the next step.
    for (int step = 0; step < 600 && !fireball.IsFinished(); ++step)
    {
        RunGameFor(game, CGameScreen::DefaultTickLength);
        ASSERT_EQ(game.m_StunProjectiles.size(), 1u);
    }
    EXPECT_TRUE(fireball.HasExploded());
    RunGameFor(game, 2.0f * CGameScreen::DefaultTickLength);
    EXPECT_TRUE(game.m_StunProjectiles.empty());
    world.Close(game);
}

// The puffet abilities draw in two passes of every frame, their effects first.
TEST(GameScreenBoss, AFrameDrawsTheAbilitiesEffectsThenTheAbilities)
{
    GameScreenWorld world;
    CGameScreen& game = world.Open(GameScreenWorld::Packet(StandardGame));
    ASSERT_NE(game.GetMap(), nullptr);
    std::vector<std::string> passes;
    world.registry->m_pPuffetAbilities->Add(new CPassRecordingAbility(world.registry.get(), passes));
    game.Draw();
    EXPECT_EQ(passes, (std::vector<std::string>{"effects", "draw"}));
    world.Close(game);
}
