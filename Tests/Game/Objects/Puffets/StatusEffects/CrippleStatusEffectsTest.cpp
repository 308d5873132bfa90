#include "Game/Objects/Puffets/StatusEffects/CrippleStatusEffects.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Objects/Puffets/StatusEffects/GlueStatusEffect.h"
#include "Game/Objects/Puffets/StatusEffects/IceStatusEffect.h"
#include "Game/Objects/Puffets/StatusEffects/SpeedStatusEffects.h"
#include "Graphics/Particles/ParticleEmitter.h"
#include "TowerEffectWorld.h"

namespace
{
// The large puffet types and a boss, and a "boss_death" sheet with the snowflake frame that the
// tower's registry reaches.
class CrippleStatusEffectsTest : public TowerEffectWorld
{
protected:
    CrippleStatusEffectsTest()
    {
        sheets.Image("Low/boss_death.png", 16, 16, CRGBA(255, 255, 255, 255));
        sheets.Sheet("Low", "boss_death", "png", 16, 16,
                     R"(<Cell name="chill_fx_snowflake" x="0" y="0" w="8" h="8"/>)");
        sheets.Xml("BossSprites.xml",
                   R"(<SpriteInformation><SpriteInfoXml name="boss_death"/></SpriteInformation>)");
        textures.LoadTextureXMLFile("Assets/Textures/BossSprites.xml", false);
        for (const char* type : {"VAZI", "DOZ", "DADE", "Vedezidozav"})
            Define(type, 1, "");
        manager.SetBossPath(&path);
    }

    static constexpr float Frame = 0.25f;
};
} // namespace

// A 4 s cripple holds a VAZI for 4 s, a DOZ for 2 s and a DADE for 0.5 s; it is taken off in the
// frame its time runs out, and the puffet moves on in that frame.
TEST_F(CrippleStatusEffectsTest, ACrippleHoldsBiggerPuffetsForShorterTimes)
{
    const struct
    {
        const char* type;
        float held;
    } rows[] = {{"VAZI", 4.0f}, {"DOZ", 2.0f}, {"DADE", 0.5f}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.type);
        manager.Clear();
        CPuffet* puffet = Spawn(row.type, 300.0f);
        ASSERT_NE(Apply(puffet, new CCrippleVAZIEffect(4.0f)), nullptr);
        Run(Frame, static_cast<int>(row.held / Frame) - 1);
        EXPECT_FLOAT_EQ(puffet->GetDistance(), 300.0f);
        EXPECT_TRUE(puffet->HasStatusEffect(StatusEffect::CrippleVAZI));
        Run(Frame, 1);
        EXPECT_FALSE(puffet->HasStatusEffect(StatusEffect::CrippleVAZI));
        EXPECT_NEAR(puffet->GetDistance(), 300.0f + puffet->GetSpeed() * Frame, 1e-3f);
    }
}

// A boss is not held but stands at speed 0; with a tower its hit shows snowflakes, without one
// it stands all the same and shows none.
TEST_F(CrippleStatusEffectsTest, ACrippledBossStandsAndShowsSnowflakesOnlyThroughATower)
{
    for (const bool withTower : {true, false})
    {
        SCOPED_TRACE(withTower ? "with a tower" : "without a tower");
        manager.Clear();
        CPuffet* boss = Spawn("Vedezidozav", 300.0f);
        CCrippleVAZIEffect* cripple = Apply(boss, new CCrippleVAZIEffect(10.0f), withTower);
        ASSERT_NE(cripple, nullptr);
        EXPECT_FALSE(cripple->HoldsInPlace);
        Run(Frame, 4);
        EXPECT_FLOAT_EQ(boss->GetDistance(), 300.0f);
        const PARTICLES::CParticleEmitter* snowflakes = cripple->GetEmitter();
        EXPECT_EQ(snowflakes != nullptr, withTower);
        EXPECT_EQ(snowflakes && snowflakes->HasLiveParticles(), withTower);
    }
}

// The boss slow comes after the cripple in the speed pass and sets the boss's speed outright.
TEST_F(CrippleStatusEffectsTest, ACrippledBossUnderABossSlowMovesAtTheSlowsSpeed)
{
    CPuffet* boss = Spawn("Vedezidozav", 300.0f);
    Apply(boss, new CCrippleVAZIEffect(10.0f));
    Apply(boss, new CBossModifySpeedStatusEffect(StatusEffect::Slow, -1, 20.0f, 10.0f));
    Run(Frame, 4);
    EXPECT_NEAR(boss->GetDistance(), 320.0f, 1e-3f);
}

// Pushed back to half its distance, from x 300 to x 100 at its own speed: ice, glue and stun go
// at the start, glue put on during the slide stays and does not slow it, and the puffet flies over the
// path's middle layer until it lands and walks on.
TEST_F(CrippleStatusEffectsTest, APushBackStripsHoldsAndSlidesToTheChosenPathPoint)
{
    CPuffet* puffet = Spawn("Blue", 400.0f);
    puffet->AddStatusEffect(new CIceStatusEffect(&textures, -1, 100.0f), true);
    puffet->AddStatusEffect(new CGlueStatusEffect(&textures, -1, 100.0f, 0.5f, -1.0f, 0.0f), true);
    puffet->AddStatusEffect(new CStunStatusEffect(&textures, files.io.get(), -1, 100.0f), true);
    ASSERT_NE(Apply(puffet, new CMoveToPathStatusEffect(
                                StatusEffect::Ice | StatusEffect::Glue | StatusEffect::Stun, 0.5f, 0.5f)),
              nullptr);
    EXPECT_FALSE(puffet->HasStatusEffect(StatusEffect::Ice | StatusEffect::Glue | StatusEffect::Stun));
    EXPECT_FLOAT_EQ(puffet->GetDistance(), 200.0f);
    EXPECT_EQ(puffet->DrawLayer, 2u);
    puffet->AddStatusEffect(new CGlueStatusEffect(&textures, -1, 100.0f, 0.5f, -1.0f, 0.0f), true);

    const float speed = puffet->GetSpeed();
    const int slidingFrames = static_cast<int>(200.0f / speed / Frame) - 1;
    Run(Frame, slidingFrames);
    EXPECT_NEAR(puffet->Position().x, 300.0f - speed * Frame * static_cast<float>(slidingFrames), 1e-2f);
    EXPECT_FLOAT_EQ(puffet->Position().y, 160.0f);
    EXPECT_TRUE(puffet->HasStatusEffect(StatusEffect::MoveToPath | StatusEffect::Glue));
    Run(Frame, 2);
    EXPECT_FALSE(puffet->HasStatusEffect(StatusEffect::MoveToPath));
    EXPECT_TRUE(puffet->HasStatusEffect(StatusEffect::Glue));
    EXPECT_EQ(puffet->DrawLayer, 1u);
    EXPECT_GT(puffet->GetDistance(), 200.0f);
    EXPECT_LT(puffet->GetDistance(), 200.0f + speed * Frame);
}

// The children of a puffet popped while it slides go on from its place to the same path point.
TEST_F(CrippleStatusEffectsTest, ThePushedBackPuffetsChildrenSlideOnFromItsPlace)
{
    CPuffet* blue = Spawn("Blue", 400.0f);
    Apply(blue, new CMoveToPathStatusEffect(StatusEffect::Ice, 0.5f, 0.5f));
    Run(Frame, 8);
    blue->ApplyDamage(0, true, blue->Health);
    Run(Frame, 1);
    const CVec2 poppedAt = blue->Position();
    ASSERT_LT(poppedAt.x, 300.0f);
    CPuffet* red = FindLive(PuffetType::Red);
    ASSERT_NE(red, nullptr);
    ASSERT_TRUE(red->HasStatusEffect(StatusEffect::MoveToPath));
    EXPECT_EQ(red->Position(), poppedAt);
    EXPECT_EQ(red->DrawLayer, 2u);
    const auto* slide =
        static_cast<const CMoveToPathStatusEffect*>(red->GetStatusEffect(StatusEffect::MoveToPath));
    EXPECT_EQ(slide->GetTarget(), CVec2(100.0f, 160.0f));
    Run(Frame, 1);
    EXPECT_LT(red->Position().x, poppedAt.x);
}

// Foam strips camo and regrow, and its copies strip them from the children, whose own definition
// gives them both.
TEST_F(CrippleStatusEffectsTest, FoamClearsCamoAndRegrowFromTheWholeLine)
{
    Define("Pink", 5, R"("Red.puffet")",
           R"(, "ApplyStatus": ["Camo", "Regen"], "ApplyChildStatus": ["Camo", "Regen"])");
    CPuffet* pink = Spawn("Pink", 300.0f);
    ASSERT_TRUE(pink->HasStatusEffect(StatusEffect::Camo));
    ASSERT_TRUE(pink->HasStatusEffect(StatusEffect::Regen));
    Apply(pink, new CFoamStatusEffect());
    EXPECT_FALSE(pink->HasStatusEffect(StatusEffect::Camo | StatusEffect::Regen));
    pink->ApplyDamage(0, true, pink->Health);
    Run(Frame, 1);
    CPuffet* red = FindLive(PuffetType::Red);
    ASSERT_NE(red, nullptr);
    EXPECT_TRUE(red->HasStatusEffect(StatusEffect::Foam));
    EXPECT_FALSE(red->HasStatusEffect(StatusEffect::Camo | StatusEffect::Regen));
}
