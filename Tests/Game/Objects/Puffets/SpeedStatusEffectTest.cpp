#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Objects/Puffets/StatusEffects/GlueStatusEffect.h"
#include "Game/Objects/Puffets/StatusEffects/IceStatusEffect.h"
#include "Game/Objects/Puffets/StatusEffects/SpeedStatusEffects.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Graphics/Render/RenderBatch.h"
#include "Graphics/Render/RenderCommands.h"
#include "Graphics/Render/RenderManager.h"
#include "Graphics/Render/RenderQueue.h"
#include "PuffetWorld.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Puffets on the test path with a tower in the registry (the boss slow finds its pictures through
// it), blast pictures that play for half a second and a confused picture.
class SpeedStatusEffectTest : public PuffetWorld
{
protected:
    static constexpr float BlastSeconds = 0.5f;

    SpeedStatusEffectTest()
    {
        DefineLine();
        Define("Vedezidozav", 1, "");
        manager.SetBossPath(&path);
        for (const char* name : CBossModifySpeedStatusEffect::BlastCompoundNames)
            Stage(CBossModifySpeedStatusEffect::BlastFolder, name, BlastSeconds);
        Stage(CConfusedStatusEffect::CompoundFolder, CConfusedStatusEffect::CompoundName, 1.0f);
        tower.SetSystemPointers(registry.get());
    }
    // Effects hold the tower: the puffets go first.
    ~SpeedStatusEffectTest() override
    {
        children.clear();
        manager.Clear();
    }

    void Stage(const std::string& folder, const std::string& name, float seconds)
    {
        files.folder.Write(
            TestFileIO::AssetFolder() + folder + name,
            R"({"stageOptions": {"Version": 1, "StageLength": )" + std::to_string(seconds) +
                R"(, "SpriteInfo": [{"SpriteInfo": "pop", "Texture": "InGame"}]}, "actors": [{"uid": 0, "sprite": "pop",)"
                R"( "Position": [0, 0], "Scale": [1, 1], "Alignment": [0, 0], "Alpha": 1}], "timelines": [], "events": []})");
    }

    CStunStatusEffect* Stun(float seconds, int32_t layers = 1)
    {
        return new CStunStatusEffect(&textures, files.io.get(), layers, seconds);
    }
    CDazeStatusEffect* Daze(float seconds, int32_t layers = 1)
    {
        return new CDazeStatusEffect(&textures, files.io.get(), layers, seconds);
    }
    CBossModifySpeedStatusEffect* BossSlow(float targetSpeed, float seconds)
    {
        auto* slow = new CBossModifySpeedStatusEffect(StatusEffect::Slow, 1, targetSpeed, seconds);
        slow->SetTower(&tower);
        return slow;
    }

    // The distance the puffet covers in one step of the given length.
    static float Moved(CPuffet* puffet, float seconds)
    {
        const float before = puffet->GetDistance();
        puffet->Process(Step(seconds));
        return puffet->GetDistance() - before;
    }

    // The children of a pop, kept by the test.
    std::vector<CPuffet*> Pop(CPuffet* puffet)
    {
        std::vector<CPuffet*> made;
        manager.PopPuffet(puffet, made, false);
        for (CPuffet* child : made)
            children.emplace_back(child);
        return made;
    }

    CBaseTower tower{0};
    std::vector<std::unique_ptr<CPuffet>> children;
};

TEST_F(SpeedStatusEffectTest, ASecondStunIsDiscardedAndTheFirstRunsOut)
{
    CPuffet* red = Spawn("Red", 100.0f);
    CStunStatusEffect* first = Stun(2.0f);
    red->AddStatusEffect(first, false);
    EXPECT_EQ(Moved(red, 0.5f), 0.0f);
    red->AddStatusEffect(Stun(5.0f), false);
    EXPECT_EQ(red->GetStatusEffect(StatusEffect::Stun), first);
    EXPECT_FLOAT_EQ(first->TimeRemaining, 1.5f);
    EXPECT_EQ(Moved(red, 1.5f), 0.0f);
    EXPECT_FALSE(red->HasStatusEffect(StatusEffect::Stun));
    EXPECT_GT(Moved(red, 0.5f), 0.0f);
}

// A Blue stunned and dazed for 2 s pops after 0.5 s.
TEST_F(SpeedStatusEffectTest, PopsPassAStunsRemainingTimeButAFreshDaze)
{
    CPuffet* blue = Spawn("Blue", 100.0f);
    blue->AddStatusEffect(Stun(2.0f, 2), false);
    blue->AddStatusEffect(Daze(2.0f, 2), false);
    blue->Process(Step(0.5f));
    const std::vector<CPuffet*> children = Pop(blue);
    ASSERT_EQ(children.size(), 1u);
    const CStatusEffect* stun = children[0]->GetStatusEffect(StatusEffect::Stun);
    const CStatusEffect* daze = children[0]->GetStatusEffect(StatusEffect::DazeEffect);
    ASSERT_NE(stun, nullptr);
    ASSERT_NE(daze, nullptr);
    EXPECT_FLOAT_EQ(stun->TimeRemaining, 1.5f);
    EXPECT_FLOAT_EQ(daze->TimeRemaining, 2.0f);
    EXPECT_EQ(stun->LayersRemaining, 1);
}

// A boss slowed to 8 units a second, alone and with lower and higher effects.
TEST_F(SpeedStatusEffectTest, ABossSlowSetsTheSpeedUnderLowerEffectsAndDazeHalvesIt)
{
    const struct
    {
        const char* name;
        bool stun, permafrost, daze;
        float speed;
    } cases[] = {
        {"alone", false, false, false, 8.0f},
        {"stunned", true, false, false, 8.0f},
        {"under permafrost", false, true, false, 8.0f},
        {"dazed", false, false, true, 4.0f},
        {"stunned, frozen and dazed", true, true, true, 4.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPuffet* boss = Spawn("Vedezidozav", 100.0f);
        ASSERT_TRUE(boss->IsBoss);
        boss->AddStatusEffect(BossSlow(8.0f, 10.0f), false);
        if (c.stun)
            boss->AddStatusEffect(Stun(10.0f), false);
        if (c.permafrost)
            boss->AddStatusEffect(new CModifySpeedStatusEffect(StatusEffect::Permafrost, 1, 0.25f, -1.0f),
                                  false);
        if (c.daze)
            boss->AddStatusEffect(Daze(10.0f), false);
        EXPECT_FLOAT_EQ(Moved(boss, 0.25f), c.speed * 0.25f);
    }
}

// A 0.25 s boss slow in steps of 0.125 s: particles spawn while it is active, the boss is back at
// its own speed the frame it runs out, and the effect goes only once its last particle finished.
TEST_F(SpeedStatusEffectTest, ARunOutBossSlowWaitsForItsParticlesAtNormalSpeed)
{
    CPuffet* boss = Spawn("Vedezidozav", 100.0f);
    const float ownStep = boss->GetSpeed() * 0.125f;
    auto* slow = BossSlow(8.0f, 0.25f);
    boss->AddStatusEffect(slow, false);
    EXPECT_FLOAT_EQ(Moved(boss, 0.125f), 1.0f);
    EXPECT_EQ(slow->GetLiveParticleCount(), CBossModifySpeedStatusEffect::BlastCompoundCount);
    EXPECT_FLOAT_EQ(Moved(boss, 0.125f), ownStep);
    const size_t pool = slow->GetPoolSize();
    int frames = 0;
    while (boss->HasStatusEffect(StatusEffect::Slow) && frames < 20)
    {
        EXPECT_FLOAT_EQ(Moved(boss, 0.125f), ownStep);
        ++frames;
    }
    EXPECT_FALSE(boss->HasStatusEffect(StatusEffect::Slow));
    // Launched in the first frame, the particles play from the second to the fifth; the effect
    // goes in the sixth.
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(pool, CBossModifySpeedStatusEffect::BlastCompoundCount);
}

// Over a long slow the pool stops growing once retired particles come back into use, and the
// particles stream out behind the boss within the spread of its position.
TEST_F(SpeedStatusEffectTest, BossParticlesAreReusedAndLeaveBehindTheBoss)
{
    CPuffet* boss = Spawn("Vedezidozav", 300.0f);
    auto* slow = BossSlow(0.0f, 100.0f);
    boss->AddStatusEffect(slow, false);
    Moved(boss, 0.075f);
    const CVec2 spawnedAt = slow->GetParticle(0)->GetXY();
    EXPECT_LE(std::abs(spawnedAt.x - boss->Position().x), CBossModifySpeedStatusEffect::ParticleSpread);
    EXPECT_LE(std::abs(spawnedAt.y - boss->Position().y), CBossModifySpeedStatusEffect::ParticleSpread);
    Moved(boss, 0.01f);
    const CVec2 drifted = slow->GetParticle(0)->GetXY() - spawnedAt;
    EXPECT_NEAR(drifted.x, -CBossModifySpeedStatusEffect::ParticleSpeed * 0.01f, 1e-4f);
    EXPECT_NEAR(drifted.y, 0.0f, 1e-4f);
    for (int i = 0; i < 40; ++i)
        Moved(boss, 0.05f);
    const size_t warm = slow->GetPoolSize();
    for (int i = 0; i < 200; ++i)
        Moved(boss, 0.05f);
    EXPECT_EQ(slow->GetPoolSize(), warm);
}

TEST_F(SpeedStatusEffectTest, ABossSlowWithoutATowerSlowsWithoutParticles)
{
    CPuffet* boss = Spawn("Vedezidozav", 100.0f);
    boss->AddStatusEffect(new CBossModifySpeedStatusEffect(StatusEffect::Slow, 1, 8.0f, 1.0f), false);
    EXPECT_FLOAT_EQ(Moved(boss, 0.5f), 4.0f);
    auto* slow = static_cast<CBossModifySpeedStatusEffect*>(boss->GetStatusEffect(StatusEffect::Slow));
    EXPECT_EQ(slow->GetPoolSize(), 0u);
}

// Layers 0 and -1 survive every pop, layers 1 goes with the first; endless effects never end by
// time.
TEST_F(SpeedStatusEffectTest, LayersAcrossPopsAndEndlessEffects)
{
    const struct
    {
        const char* name;
        uint32_t type;
        int32_t layers;
        float duration;
        bool onGrandchild;
    } cases[] = {
        {"permafrost, layers 0", StatusEffect::Permafrost, 0, -1.0f, true},
        {"absolute-zero permafrost, layers -1", StatusEffect::AbsoluteZeroPermafrost, -1, -1.0f, true},
        {"slow, layers 1", StatusEffect::Slow, 1, 500.0f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPuffet* green = Spawn("Green", 100.0f);
        green->AddStatusEffect(new CModifySpeedStatusEffect(c.type, c.layers, 0.5f, c.duration), false);
        for (int i = 0; i < 100; ++i)
            green->Process(Step(1.0f));
        EXPECT_TRUE(green->HasStatusEffect(c.type));
        std::vector<CPuffet*> children = Pop(green);
        ASSERT_EQ(children.size(), 1u);
        children = Pop(children[0]);
        ASSERT_EQ(children.size(), 1u);
        EXPECT_EQ(children[0]->HasStatusEffect(c.type), c.onGrandchild);
    }
}

// The confused picture sits half the puffet's height over its centre when the picture and the
// files are there; either missing, the stun and daze act with no picture.
TEST_F(SpeedStatusEffectTest, StunAndDazeShowTheConfusedPictureOnlyWithTexturesAndFiles)
{
    CPuffet* red = Spawn("Red", 100.0f);
    CStunStatusEffect* stun = Stun(1.0f);
    red->AddStatusEffect(stun, false);
    ASSERT_NE(stun->GetCompound(), nullptr);
    EXPECT_EQ(stun->GetParent(), red);
    EXPECT_FLOAT_EQ(stun->GetXY().y, -0.5f * (red->GetMaxY() - red->GetMinY()));
    CDazeStatusEffect* daze = Daze(1.0f);
    red->AddStatusEffect(daze, false);
    EXPECT_EQ(daze->GetCompound(), stun->GetCompound());

    const struct
    {
        const char* name;
        bool textures, files;
    } cases[] = {{"no textures", false, true}, {"no files", true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPuffet* blue = Spawn("Blue", 200.0f);
        auto* bare = new CStunStatusEffect(c.textures ? &textures : nullptr,
                                           c.files ? files.io.get() : nullptr, 1, 1.0f);
        blue->AddStatusEffect(bare, false);
        EXPECT_EQ(bare->GetCompound(), nullptr);
        EXPECT_EQ(Moved(blue, 0.5f), 0.0f);
    }
}

namespace
{
// The vertices the puffet and its effects record in one draw.
uint32_t VerticesDrawn(CPuffet& puffet)
{
    CRenderManager::GetInstance()->Reset();
    CRenderQueue::GetInstance()->Reset();
    puffet.DrawWithEffects();
    CRenderManager::GetInstance()->Flush();
    uint32_t vertices = 0;
    for (const SRenderCommand& command : CRenderQueue::GetInstance()->GetRecordingQueue())
        if (command.type == RC_DRAW_BATCH)
            vertices += static_cast<const IRenderBatch*>(command.payload)->GetVertexCount();
    CRenderManager::GetInstance()->Reset();
    CRenderQueue::GetInstance()->Reset();
    return vertices;
}
} // namespace

// An effect's picture hangs on its puffet in the scene and is drawn with it, once a frame: the
// puffet's box and the picture's, six vertices each.
TEST_F(SpeedStatusEffectTest, AnEffectsPictureIsDrawnOnceAFrame)
{
    const struct
    {
        const char* name;
        std::function<CStatusEffect*()> make;
    } cases[] = {
        {"stunned", [this] { return Stun(5.0f); }},
        {"dazed", [this] { return Daze(5.0f); }},
        {"glued", [this] { return new CGlueStatusEffect(&textures, 1, 5.0f, 0.5f, -1.0f, 0.0f); }},
        {"frozen", [this] { return new CIceStatusEffect(&textures, 1, 5.0f); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPuffet* red = Spawn("Red", 100.0f);
        EXPECT_EQ(VerticesDrawn(*red), 6u);
        red->AddStatusEffect(c.make(), false);
        EXPECT_EQ(VerticesDrawn(*red), 12u);
        manager.Clear();
    }
}
