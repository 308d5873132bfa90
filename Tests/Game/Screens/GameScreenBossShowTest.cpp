#include "Game/Screens/GameScreen.h"

#include "BaseApplication/GameTime.h"
#include "Events/EventManager.h"
#include "Game/Events/PuffetEvents.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Managers/BossManager.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Objects/Puffets/Abilities/BossEmitters.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Objects/UI/BossAbilitiesContainer.h"
#include "Game/Objects/UI/BossHealthBar.h"
#include "Game/Screens/Hud/GameHudScreen.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Support/GameScreenWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr float Step = CGameScreen::DefaultTickLength;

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

// Steps of a round held running: the boss's and the hunt's clocks run only while one is played.
void StepHeldRound(CGameScreen& game, CRoundManager& rounds)
{
    rounds.SetRoundRunning(true);
    game.ProcessGame(Step);
}

// The first step at which the test holds, or -1.
struct STimeline
{
    int popIn = -1, cover = -1, intro = -1, spawned = -1, popInAgain = -1, coverGone = -1, smokeStopped = -1;
};

// A round held running, with lives to spare, until half a second after the boss came.
void PlayUntilTheBossCame(GameScreenWorld& world, CGameScreen& game)
{
    game.GetGameProfile()->m_Health = 1000000;
    CRoundManager& rounds = *world.registry->m_pRoundManager;
    game.StartNextRound(false);
    for (int step = 0; step < StepAtLead(-0.5f); ++step)
        StepHeldRound(game, rounds);
}

// How far the effect stands from the puffet it follows.
float DistanceFrom(const CBossTrailEmitter& effect, const CPuffet& puffet)
{
    const CVec3 at = effect.GetAbsolutePosition();
    return (CVec2(at.x, at.y) - puffet.Position()).Length();
}
} // namespace

// A Vortex game on the test pack's map with the shipped boss content: the show plays on the intro
// clock, the boss comes at its end, and its defeat plays the death over the boss's own compound
// until the game is won.
TEST(GameScreenBossShow, AVortexGameShowsItsIntroAndItsDefeatOnTheIntroClock)
{
    GameScreenWorld world;
    ASSERT_TRUE(world.UseShippedSheets({"vortex_sheet", "boss_death"}));
    SGameScreenPacket packet = GameScreenWorld::Packet(BossGame);
    packet.bossType = static_cast<int32_t>(PuffetType::Vortex);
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
    for (int step = 1; step <= StepAtLead(-6.5f); ++step)
    {
        StepHeldRound(game, rounds);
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
        note(seen.smokeStopped, game.m_pBossEffect && !game.m_pBossEffect->IsEmitting());
        if (seen.spawned > 0 && step == seen.spawned + 30)
        {
            SCOPED_TRACE("half a second after the boss came");
            ASSERT_NE(game.m_pBossEffect, nullptr);
            EXPECT_FALSE(game.m_bBossEffectOnTop) << "the smoke goes beneath the puffets";
            EXPECT_FALSE(game.m_pBossEffect->GetLiveParticles().empty());
            EXPECT_NEAR(DistanceFrom(*game.m_pBossEffect, *game.m_pBossPuffet), 70.0f, 0.01f);
        }
    }
    EXPECT_EQ(seen.popIn, StepAtLead(3.0f));
    EXPECT_EQ(seen.cover, StepAtLead(2.85f));
    EXPECT_EQ(seen.intro, StepAtLead(2.85f));
    EXPECT_EQ(seen.spawned, StepAtLead(0.0f));
    EXPECT_EQ(seen.popInAgain, StepAtLead(-3.0f));
    EXPECT_EQ(seen.coverGone, StepAtLead(-3.15f));
    EXPECT_EQ(seen.smokeStopped, StepAtLead(-6.0f));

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

// Each boss comes with its own trail, or none, from its shipped sheet.
TEST(GameScreenBossShow, TheLavaBossTrailsLavaOverItAndTheSwampBossNone)
{
    const struct
    {
        const char* name;
        uint32_t type;
        const char* sheet;
        bool trail;
    } cases[] = {
        {"Vurizodivuzido", PuffetType::Vurizodivuzido, "vurizodivuzido_sheet", true},
        {"Vedezidozav", PuffetType::Vedezidozav, "vedezidozav_sheet", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameScreenWorld world;
        ASSERT_TRUE(world.UseShippedSheets({c.sheet, "boss_death"}));
        SGameScreenPacket packet = GameScreenWorld::Packet(BossGame);
        packet.bossType = static_cast<int32_t>(c.type);
        CGameScreen& game = world.Open(packet);
        PlayUntilTheBossCame(world, game);
        ASSERT_NE(game.m_pBossPuffet, nullptr);
        EXPECT_NE(game.m_pBossCompound, nullptr);
        ASSERT_EQ(game.m_pBossEffect != nullptr, c.trail);
        if (c.trail)
        {
            EXPECT_TRUE(game.m_bBossEffectOnTop);
            EXPECT_FALSE(game.m_pBossEffect->GetLiveParticles().empty());
            EXPECT_NEAR(DistanceFrom(*game.m_pBossEffect, *game.m_pBossPuffet), 0.0f, 0.01f);
        }
        world.Close(game);
    }
}

// The HUD of a boss game holds the boss's health bar, hidden until the boss comes; then it slides
// in and follows the boss's health. Other games have none.
TEST(GameScreenBossShow, TheBossHealthBarComesWithTheBoss)
{
    for (int32_t type : {StandardGame, BossGame})
    {
        SCOPED_TRACE(type);
        GameScreenWorld world;
        ASSERT_TRUE(world.UseShippedSheets({"vortex_sheet", "boss_death", "boss_defeat"}));
        SGameScreenPacket packet = GameScreenWorld::Packet(type);
        packet.bossType = static_cast<int32_t>(PuffetType::Vortex);
        CGameScreen& game = world.Open(packet);
        auto* hud = dynamic_cast<CGameHudScreen_Phone*>(game.GetHud());
        ASSERT_NE(hud, nullptr);
        CBossHealthBar* bar = hud->GetBossHealthBar();
        ASSERT_EQ(bar != nullptr, type == BossGame);
        if (!bar)
        {
            world.Close(game);
            continue;
        }
        GameTime time;
        time.deltaSeconds = Step;
        hud->Process(time);
        EXPECT_FALSE(bar->IsVisible());
        PlayUntilTheBossCame(world, game);
        ASSERT_NE(game.m_pBossPuffet, nullptr);
        EXPECT_TRUE(bar->IsShown());
        game.m_pBossPuffet->Health = game.m_pBossPuffet->Info->InitialHealth / 2.0f;
        world.transitions.Process(0.1f);
        hud->Process(time);
        EXPECT_TRUE(bar->IsVisible());
        EXPECT_FLOAT_EQ(bar->GetHealthFraction(), 0.5f);
        world.Close(game);
    }
}

// The boss abilities come with the bar only when the boss event enables them, and slide in when
// the boss comes. The test pack's host tower carries none of the boss weapons: every ability is off.
TEST(GameScreenBossShow, TheBossAbilitiesComeWithTheBossWhenTheEventEnablesThem)
{
    for (bool enabled : {false, true})
    {
        SCOPED_TRACE(enabled);
        GameScreenWorld world;
        ASSERT_TRUE(world.UseShippedSheets({"vortex_sheet", "boss_death", "boss_defeat"}));
        world.registry->m_pBossManager->bossAbilitiesEnabled = enabled;
        SGameScreenPacket packet = GameScreenWorld::Packet(BossGame);
        packet.bossType = static_cast<int32_t>(PuffetType::Vortex);
        CGameScreen& game = world.Open(packet);
        auto* hud = dynamic_cast<CGameHudScreen_Phone*>(game.GetHud());
        ASSERT_NE(hud, nullptr);
        CBossAbilitiesContainer* abilities = hud->GetBossAbilities();
        ASSERT_EQ(abilities != nullptr, enabled);
        if (!abilities)
        {
            world.Close(game);
            continue;
        }
        GameTime time;
        time.deltaSeconds = Step;
        hud->Process(time);
        EXPECT_FALSE(abilities->IsVisible());
        PlayUntilTheBossCame(world, game);
        EXPECT_TRUE(abilities->IsShown());
        for (auto ability : {CBossAbilitiesContainer::Chill, CBossAbilitiesContainer::Bane,
                             CBossAbilitiesContainer::Blast, CBossAbilitiesContainer::Weaken})
        {
            EXPECT_EQ(abilities->GetWeapon(ability), nullptr);
            EXPECT_TRUE(abilities->GetAbilityButton(ability)->IsDisabled());
        }
        world.Close(game);
    }
}

// A puffet hunt on the test pack's map, its golden puffet a red one: the glow comes with it from
// the shipped sheet, follows it 25 points above, and stops when it pops.
TEST(GameScreenBossShow, TheGoldenPuffetsGlowFollowsIt)
{
    GameScreenWorld world;
    ASSERT_TRUE(world.UseShippedSheets({"puffethunt_sheet"}));
    SGameScreenPacket packet = GameScreenWorld::Packet(StandardGame);
    packet.puffetHuntType = static_cast<int32_t>(PuffetType::Red);
    packet.puffetHuntRound = 0;
    CGameScreen& game = world.Open(packet);
    game.GetGameProfile()->m_Health = 1000000;
    ASSERT_TRUE(game.m_bGoldenHuntActive);
    CRoundManager& rounds = *world.registry->m_pRoundManager;
    game.StartNextRound(false);
    for (int step = 0; step < StepAtLead(-0.5f, CGameScreen::GoldenPuffetDelaySeconds); ++step)
        StepHeldRound(game, rounds);
    CPuffet* golden = game.m_pGoldenPuffet;
    ASSERT_NE(golden, nullptr);
    ASSERT_NE(game.m_pGoldenPuffetEffect, nullptr);
    EXPECT_TRUE(game.m_pGoldenPuffetEffect->IsEmitting());
    EXPECT_FALSE(game.m_pGoldenPuffetEffect->GetLiveParticles().empty());
    EXPECT_NEAR(DistanceFrom(*game.m_pGoldenPuffetEffect, *golden), 25.0f, 0.01f);

    world.events.SendEvent(new CPuffetPoppedEvent(golden, nullptr, true));
    EXPECT_FALSE(game.m_pGoldenPuffetEffect->IsEmitting());
    world.Close(game);
}
