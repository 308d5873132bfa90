/*
 * Checks how puffet definitions are read from JSON into puffets, and how a puffet then moves,
 * takes damage, carries status effects and is matched by targeting filters. The tests run on the
 * PuffetWorld fixture: a definition is written to its folder first, and only then is the factory
 * asked for it or a puffet spawned from it. Time passes where a test hands a step to Process, and
 * the expected distances rest on a speed of 9, which the factory makes of the 14 that Define
 * writes. Sound cues come from a shared manager, so recording has to start before the action being
 * checked.
 */
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Objects/Puffets/StatusEffects/GlueStatusEffect.h"
#include "Game/Objects/Puffets/StatusEffects/IceStatusEffect.h"
#include "Game/Objects/Puffets/StatusEffects/LineStatusEffects.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "PuffetWorld.h"

namespace
{
using PuffetTest = PuffetWorld;
} // namespace

// The numbers in the file are not the ones a puffet uses: the BaseSpeed of 14 is held as 9 and the
// HitAddon of 8 as 5. Radius follows Scale, so the same picture gives 13 without the key and 26
// with a scale of 2.
TEST_F(PuffetTest, TheFactoryScalesSpeedAndHitAddon)
{
    Define("Red", 1, "", R"(, "HitAddon": 8)");
    Define("Blue", 2, "", R"(, "Scale": 2)");
    const SPuffetInfo* red = factory.GetInfo("Red.puffet");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->BaseSpeed, 9.0f);
    EXPECT_EQ(red->HitAddon, 5.0f);
    EXPECT_EQ(red->Radius, 13.0f);
    EXPECT_EQ(factory.GetInfo("Blue.puffet")->Radius, 26.0f);
    EXPECT_EQ(factory.GetStopKey(), "");
}

// Keys are read in a fixed order and what was read before the stop is kept, so GetInfo still
// answers with Type, RPE and DamageImmunity filled in. DamageImmunity is a plain string here and a
// list in Define; both forms are accepted.
TEST_F(PuffetTest, ReadingStopsAtTheFirstMissingKeyAndSaysWhere)
{
    files.folder.Write(TestFileIO::AssetFolder() + "Assets/JSON/PuffetDefinitions/Green.puffet",
                       R"({"Type": "Green", "StatusImmunity": [], "DamageImmunity": "Piercing", "RPE": 3})");
    const SPuffetInfo* green = factory.GetInfo("Green.puffet");
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(green->Type, uint32_t(PuffetType::Green));
    EXPECT_EQ(green->RPE, 3u);
    EXPECT_EQ(green->Prototype->DamageImmunity, uint32_t(DamageType::Piercing));
    EXPECT_EQ(factory.GetStopKey(), "InitialHealth");
    EXPECT_TRUE(log.Contains("Green.puffet"));
    EXPECT_TRUE(log.Contains("InitialHealth"));
}

// A puffet read half way would stand still with no health and keep its round from ending: a
// definition whose reading stops, or a file that is not there, makes no puffet, with a line.
TEST_F(PuffetTest, AHalfReadOrMissingDefinitionMakesNoPuffet)
{
    files.folder.Write(TestFileIO::AssetFolder() + "Assets/JSON/PuffetDefinitions/Green.puffet",
                       R"({"Type": "Green", "StatusImmunity": [], "DamageImmunity": [], "RPE": 3})");
    EXPECT_EQ(factory.InstantiateByName("Green.puffet", 0), nullptr);
    EXPECT_TRUE(log.Contains("Green.puffet: reading stops at \"InitialHealth\""));
    EXPECT_TRUE(log.Contains("no puffet is made from it"));
    EXPECT_EQ(factory.InstantiateByName("Yellow.puffet", 0), nullptr);
    EXPECT_TRUE(log.Contains("Yellow.puffet: no definition; no puffet is made from it"));
    // A complete definition after the two refusals shows that a failed reading does not carry over
    // to the next name asked for.
    Define("Red", 1, "");
    EXPECT_NE(factory.InstantiateByName("Red.puffet", 0), nullptr);
}

// A puffet standing for more puffets than a game could hold stands for the bound; a negative
// count fits no field and stops the reading there.
TEST_F(PuffetTest, AnRpeBeyondItsBoundIsReplacedAndANegativeOneRefused)
{
    // 4294967295 is the largest value a 32-bit unsigned field can hold, so it is read as a number
    // and then brought down to 1000000 by the bound, whereas the -3 below cannot be read into the
    // field and leaves it at 0.
    files.folder.Write(TestFileIO::AssetFolder() + "Assets/JSON/PuffetDefinitions/Red.puffet",
                       R"({"Type": "Red", "StatusImmunity": [], "DamageImmunity": [], "RPE": 4294967295})");
    EXPECT_EQ(factory.GetInfo("Red.puffet")->RPE, 1000000u);
    EXPECT_TRUE(log.Contains("Red.puffet: \"RPE\" is 4294967295, beyond 1 to 1000000; 1000000 is used"));
    Define("Blue", -3, "");
    EXPECT_EQ(factory.GetInfo("Blue.puffet")->RPE, 0u);
    EXPECT_EQ(factory.GetStopKey(), "RPE");
}

// Children that lead back to their parent, directly or through others, would pop into it for
// ever: the definition reached again keeps no children; the rest of the line keeps its own.
TEST_F(PuffetTest, ChildrenThatLeadBackToTheirParentAreDropped)
{
    Define("Red", 1, R"("Red.puffet")");
    Define("Blue", 2, R"("Green.puffet", "Red.puffet")");
    Define("Green", 3, R"("Blue.puffet")");
    Define("Yellow", 4, R"("Green.puffet")");
    EXPECT_TRUE(factory.GetInfo("Red.puffet")->ChildPuffets.empty());
    EXPECT_TRUE(log.Contains("Assets/JSON/PuffetDefinitions/Red.puffet: \"ChildPuffets\" lead back to Red.puffet"));
    // The order of asking decides where a loop is cut. Reading Yellow goes to Green, then Blue,
    // then Green again, so Green loses its children while Yellow keeps one and Blue two. Asking
    // for Blue first would reach Blue again through Green and cut the loop at Blue instead.
    EXPECT_TRUE(factory.GetInfo("Yellow.puffet")->ChildPuffets.size() == 1) << "Yellow is not reached again";
    EXPECT_TRUE(factory.GetInfo("Green.puffet")->ChildPuffets.empty());
    EXPECT_TRUE(log.Contains("Green.puffet: \"ChildPuffets\" lead back to Green.puffet"));
    EXPECT_EQ(factory.GetInfo("Blue.puffet")->ChildPuffets.size(), 2u) << "the loop is broken at Green";
    CPuffet* blue = Spawn("Blue");
    std::vector<CPuffet*> children;
    factory.CreateChildren(blue, children);
    EXPECT_EQ(children.size(), 2u);
    // These children were not handed to the manager as Spawn does with its puffet, so the test has
    // to delete them itself.
    for (CPuffet* child : children)
        delete child;
}

// A pop into a million children would fill the game at once: a puffet pops into the most
// children a puffet may have.
TEST_F(PuffetTest, ChildrenBeyondTheirBoundAreLeftOff)
{
    Define("Red", 1, "");
    std::string children = R"("Red.puffet")";
    // The string already holds one name, so counting from 1 gives 5000 names in all, the count
    // expected in the log.
    for (int i = 1; i < 5000; ++i)
        children += R"(, "Red.puffet")";
    Define("Blue", 2, children);
    EXPECT_EQ(factory.GetInfo("Blue.puffet")->ChildPuffets.size(), 100u);
    EXPECT_TRUE(log.Contains("Blue.puffet: \"ChildPuffets\" names 5000 puffets, beyond 0 to 100; the first 100 "
                             "are used"));
    EXPECT_EQ(factory.GetStopKey(), "");
}

// An empty list would leave no picture to pick from. It is logged and dropped, and the puffet
// falls back on the SpriteFile that Define also writes, which is why it still has a compound.
TEST_F(PuffetTest, AnEmptyDamageLevelListCountsAsAbsent)
{
    Define("Red", 1, "", R"(, "SpriteFilesAtDamageLevels": [])");
    std::unique_ptr<CPuffet> red = factory.InstantiateByName("Red.puffet", 0);
    ASSERT_NE(red, nullptr);
    EXPECT_TRUE(red->Info->DamageSprites.empty());
    EXPECT_NE(red->GetCompound(), nullptr);
    EXPECT_TRUE(log.Contains("SpriteFilesAtDamageLevels"));
}

TEST_F(PuffetTest, GlueCorrodesOnItsIntervalCarryingTheRemainder)
{
    Define("Red", 1, "", R"(, "InitialHealth": 10)");
    CPuffet* red = Spawn("Red", 100.0f);
    red->AddStatusEffect(new CGlueStatusEffect(&textures, 1, 10.0f, 0.5f, 0.75f, 0.0f), false);
    std::vector<float> hitsAt;
    float health = red->Health;
    for (int frame = 1; frame <= 6; ++frame)
    {
        red->Process(Step(0.5f));
        if (red->Health < health)
            hitsAt.push_back(0.5f * float(frame));
        health = red->Health;
    }
    EXPECT_EQ(hitsAt, (std::vector<float>{1.0f, 1.5f, 2.5f, 3.0f}));
    // The picture depends on the corrosion interval: 0.75 still counts as the fast kind, 0.8 does
    // not, and a negative interval, which means no corrosion, gets the plain picture as well.
    EXPECT_STREQ(CGlueStatusEffect::FrameName(0.75f, false), "glue_effect_02");
    EXPECT_STREQ(CGlueStatusEffect::FrameName(0.8f, false), "glue_effect_01");
    EXPECT_STREQ(CGlueStatusEffect::FrameName(-1.0f, false), "glue_effect_01");
}

// Corrosion credits its tower with the pops it causes, never with one another tower's hit made
// a step earlier.
TEST_F(PuffetTest, GlueCreditsOnlyThePopsItsCorrosionCauses)
{
    Define("Red", 1, "", R"(, "InitialHealth": 1)");
    for (const bool poppedBefore : {false, true})
    {
        SCOPED_TRACE(poppedBefore ? "popped by another tower first" : "popped by the corrosion");
        CBaseTower glueTower(0);
        CPuffet* red = Spawn("Red", 100.0f);
        auto* glue = new CGlueStatusEffect(&textures, 1, 10.0f, 0.5f, 0.5f, 0.0f);
        glue->SetTower(&glueTower);
        red->AddStatusEffect(glue, false);
        if (poppedBefore)
            red->ApplyDamage(DamageType::Piercing, false, 1.0f);
        // The step is as long as the corrosion interval, so the glue is due exactly one hit,
        // enough for a health of 1. When the puffet was popped beforehand, Popped is already set
        // and the glue must not count that pop as its own.
        red->Process(Step(0.5f));
        EXPECT_TRUE(red->Popped);
        EXPECT_EQ(glueTower.GetPopCount(), poppedBefore ? 0u : 1u);
        // The glue was given the address of glueTower, which ends with this pass of the loop,
        // while the puffet stays with the manager. Removing the glue here keeps it from outliving
        // its tower.
        red->RemoveStatusEffects(StatusEffect::Glue);
    }
}

TEST_F(PuffetTest, GlueSlowsTheFrameItExpiresIn)
{
    DefineLine();
    CPuffet* red = Spawn("Red", 100.0f);
    red->AddStatusEffect(new CGlueStatusEffect(&textures, 1, 2.0f, 0.5f, -1.0f, 0.0f), false);
    for (int frame = 0; frame < 4; ++frame)
        red->Process(Step(0.5f));
    EXPECT_FLOAT_EQ(red->GetDistance(), 100.0f + 4 * 0.5f * 9.0f * 0.5f);
    EXPECT_FALSE(red->HasStatusEffect(StatusEffect::Glue));
    EXPECT_EQ(red->Health, 1.0f);
}

// The ice lasts two steps of 0.5. After the first, the puffet has not moved and a piercing hit
// does nothing; after the second, the ice is gone and its shield with it. Lead is immune to
// piercing by definition, so the thaw must take away only what the ice added: Red drops to 9, Lead
// stays at 10.
TEST_F(PuffetTest, IceHoldsAndShieldsFromPiercingOnlyWhileFrozen)
{
    Define("Red", 1, "", R"(, "InitialHealth": 10)");
    Define("Lead", 23, "", R"(, "InitialHealth": 10, "DamageImmunity": "Piercing")");
    for (const char* type : {"Red", "Lead"})
    {
        SCOPED_TRACE(type);
        CPuffet* puffet = Spawn(type, 100.0f);
        const bool immuneAlready = std::string(type) == "Lead";
        puffet->AddStatusEffect(new CIceStatusEffect(&textures, 1, 1.0f), false);
        puffet->Process(Step(0.5f));
        EXPECT_EQ(puffet->GetDistance(), 100.0f);
        puffet->ApplyDamage(DamageType::Piercing, false, 1.0f);
        EXPECT_EQ(puffet->Health, 10.0f);
        puffet->Process(Step(0.5f));
        EXPECT_FALSE(puffet->HasStatusEffect(StatusEffect::Ice));
        puffet->ApplyDamage(DamageType::Piercing, false, 1.0f);
        EXPECT_EQ(puffet->Health, immuneAlready ? 10.0f : 9.0f);
    }
}

TEST_F(PuffetTest, EffectsChainInTypeOrderAndOneOfATypeIsKept)
{
    DefineLine();
    CPuffet* red = Spawn("Red", 100.0f);
    auto* first = new CModifySpeedStatusEffect(StatusEffect::Slow, 1, 0.5f, -1.0f);
    red->AddStatusEffect(first, false);
    // A second effect of a type already held is refused even when forced. Had this one replaced
    // the first, its factor of 0 would hold the puffet at 100. Slow and glue multiply instead, 0.5
    // * 0.5 = 0.25, so one second covers 2.25.
    red->AddStatusEffect(new CModifySpeedStatusEffect(StatusEffect::Slow, 1, 0.0f, -1.0f), true);
    red->AddStatusEffect(new CGlueStatusEffect(&textures, 1, 5.0f, 0.5f, -1.0f, 0.0f), false);
    EXPECT_EQ(red->GetStatusEffect(StatusEffect::Slow), first);
    red->Process(Step(1.0f));
    EXPECT_FLOAT_EQ(red->GetDistance(), 100.0f + 9.0f * 0.25f);

    // The last argument of AddStatusEffect overrides StatusImmunity: the same effect is refused
    // with false and taken with true. A signal flare then strips the camo, however it was put on.
    red->StatusImmunity = StatusEffect::Camo;
    red->AddStatusEffect(new CCamoStatusEffect(), false);
    EXPECT_FALSE(red->HasStatusEffect(StatusEffect::Camo));
    red->AddStatusEffect(new CCamoStatusEffect(), true);
    EXPECT_TRUE(red->HasStatusEffect(StatusEffect::Camo));
    red->AddStatusEffect(new CSignalFlareStatusEffect(), false);
    EXPECT_FALSE(red->HasStatusEffect(StatusEffect::Camo));
}

// An effect that removes the next effect and adds another while the puffet walks its effects.
namespace
{
class CMeddlingEffect : public CModifySpeedStatusEffect
{
public:
    CMeddlingEffect() : CModifySpeedStatusEffect(StatusEffect::Napalm, -1, 1.0f, -1.0f) {}
    // Owner is in the middle of walking its effects when this runs, so both calls change the list
    // under the walk. The base Process is not called, and the speed factor of 1 leaves the
    // distance to the other effects.
    void Process(const GameTime&) override
    {
        Owner->RemoveStatusEffects(StatusEffect::Stun);
        Owner->AddStatusEffect(new CModifySpeedStatusEffect(StatusEffect::Slow, 1, 0.5f, -1.0f), false);
    }
};
} // namespace

TEST_F(PuffetTest, EffectsMayChangeTheEffectListWhileItIsWalked)
{
    DefineLine();
    CPuffet* red = Spawn("Red", 100.0f);
    red->AddStatusEffect(new CMeddlingEffect(), false);
    red->AddStatusEffect(new CModifySpeedStatusEffect(StatusEffect::Stun, 1, 0.0f, -1.0f), false);
    // Both changes count within the same step: the removed Stun, with its factor of 0, no longer
    // holds the puffet, and the Slow just added already halves the move, giving 104.5.
    red->Process(Step(1.0f));
    EXPECT_EQ(red->ActiveEffects, uint32_t(StatusEffect::Napalm | StatusEffect::Slow));
    EXPECT_FLOAT_EQ(red->GetDistance(), 100.0f + 9.0f * 0.5f);
}

TEST_F(PuffetTest, TheTargetingFilterTable)
{
    DefineLine();
    CPuffet* blue = Spawn("Blue", 100.0f);
    CPuffet* green = Spawn("Green", 100.0f);
    CPuffet* camoBlue = Spawn("Blue", 100.0f);
    camoBlue->AddStatusEffect(new CCamoStatusEffect(), false);

    CPuffetTargetingFilter filter;
    EXPECT_TRUE(filter.Passes(green)) << "an empty filter passes everything";
    // A flag rule holds a category, a mask of bits and a flag. With flag 0 the object must share a
    // bit with the mask to pass, so Green is turned away here; with flag 1, as for Camo below,
    // sharing a bit excludes it.
    filter.AddRule(CTargetingFilter::FLAG_RULES,
                   {CPuffetTargetingFilter::TYPE, PuffetType::Red | PuffetType::Blue, 0});
    EXPECT_TRUE(filter.Passes(blue));
    EXPECT_FALSE(filter.Passes(green));
    filter.AddRule(CTargetingFilter::FLAG_RULES,
                   {CPuffetTargetingFilter::STATUS_EFFECTS, StatusEffect::Camo, 1});
    EXPECT_TRUE(filter.Passes(blue));
    EXPECT_FALSE(filter.Passes(camoBlue));

    CPuffetTargetingFilter exact;
    exact.AddRule(CTargetingFilter::EXACT_RULES,
                  {CPuffetTargetingFilter::IDENTITY, uint64_t(uintptr_t(blue)), 0});
    EXPECT_TRUE(exact.Passes(blue)) << "an exact rule with flag 0 excludes nothing";
    exact.AddRule(CTargetingFilter::EXACT_RULES,
                  {CPuffetTargetingFilter::IDENTITY, uint64_t(uintptr_t(blue)), 1});
    exact.AddRule(CTargetingFilter::EXACT_RULES,
                  {CPuffetTargetingFilter::IDENTITY, uint64_t(uintptr_t(blue)), 1});
    EXPECT_FALSE(exact.Passes(blue));
    // The filter holds one rule with flag 0 and two equal ones with flag 1. RemoveRule takes out a
    // single match, so two rules are left and blue is still excluded; rules added twice have to be
    // removed twice.
    exact.RemoveRule(CTargetingFilter::EXACT_RULES,
                     {CPuffetTargetingFilter::IDENTITY, uint64_t(uintptr_t(blue)), 1});
    EXPECT_EQ(exact.GetRules(CTargetingFilter::EXACT_RULES).size(), 2u);
    EXPECT_FALSE(exact.Passes(blue)) << "only the first of two equal rules goes";

    CEnabledSubtaskFilter subtasks;
    // Bit 3 of the mask stands for index 3, so that index is excluded and index 2 passes.
    subtasks.AddRule(CTargetingFilter::FLAG_RULES, {1, uint64_t(1) << 3, 1});
    EXPECT_TRUE(subtasks.Passes(CEnabledSubtaskFilter::IndexObject(2)));
    EXPECT_FALSE(subtasks.Passes(CEnabledSubtaskFilter::IndexObject(3)));
}

// The exclusions of a category are merged, and the rules are walked one by one only when one of
// another kind is held: every way of reaching the merged form answers as the rules do.
TEST_F(PuffetTest, MergedExclusionsAnswerAsTheRulesOneByOne)
{
    DefineLine();
    CPuffet* blue = Spawn("Blue", 100.0f);
    CPuffet* camoGreen = Spawn("Green", 100.0f);
    camoGreen->AddStatusEffect(new CCamoStatusEffect(), false);
    using tFilter = CPuffetTargetingFilter;
    const STargetingRule noCamo{tFilter::STATUS_EFFECTS, StatusEffect::Camo, 1};
    const STargetingRule noBlue{tFilter::TYPE, PuffetType::Blue, 1};
    const STargetingRule noGreen{tFilter::TYPE, PuffetType::Green, 1};
    const STargetingRule isBlue{tFilter::IDENTITY, uint64_t(uintptr_t(blue)), 1};
    const STargetingRule isCamoGreen{tFilter::IDENTITY, uint64_t(uintptr_t(camoGreen)), 1};
    // Neither this serial nor the identity of 1 below belongs to one of the two puffets. They fill
    // places ahead of isBlue, so blue is refused only if the third exact rule is looked at too.
    const STargetingRule isCamoGreenSerial{tFilter::SERIAL, camoGreen->GetId() + 1000u, 1};
    const STargetingRule isNothing{tFilter::IDENTITY, 1, 1};
    // Each row adds its rules, takes out those in removed and states the answer for both puffets.
    // An exclusion matches only on a shared bit, so an empty mask or a category in which puffets
    // have no bits excludes nothing. An inclusion in such a category is the opposite: nothing can
    // match it, and both puffets are refused.
    const struct
    {
        const char* name;
        std::vector<STargetingRule> flagRules;
        std::vector<STargetingRule> removed;
        bool bluePasses, camoGreenPasses;
        // It stands last with a default so that rows without exact rules can leave it out.
        std::vector<STargetingRule> exactRules = {};
    } cases[] = {
        {"two exclusions of one category", {noBlue, noGreen}, {}, false, false},
        {"one of them removed", {noBlue, noGreen}, {noGreen}, false, true},
        {"exclusions of two categories", {noBlue, noCamo}, {}, false, false},
        {"an exclusion of nothing", {{tFilter::TYPE, 0, 1}}, {}, true, true},
        {"an exclusion in a category past the merged ones", {{512, ~uint64_t(0), 1}}, {}, true, true},
        {"an inclusion in a category past the merged ones", {{512, ~uint64_t(0), 0}}, {}, false, false},
        {"an inclusion beside an exclusion", {noCamo, {tFilter::TYPE, PuffetType::Green, 0}}, {}, false, false},
        {"any flag but 0 excludes", {{tFilter::TYPE, PuffetType::Blue, 2}}, {}, false, true},
        {"two exact exclusions held apart", {}, {}, false, false, {isBlue, isCamoGreen}},
        {"an exact exclusion past those held apart", {}, {}, false, true, {isCamoGreenSerial, isNothing, isBlue}},
        {"an exact rule with flag 0 beside one held", {}, {}, true, false, {{tFilter::IDENTITY, 0, 0}, isCamoGreen}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        tFilter filter;
        for (const STargetingRule& rule : c.flagRules)
            filter.AddRule(CTargetingFilter::FLAG_RULES, rule);
        for (const STargetingRule& rule : c.exactRules)
            filter.AddRule(CTargetingFilter::EXACT_RULES, rule);
        for (const STargetingRule& rule : c.removed)
            filter.RemoveRule(CTargetingFilter::FLAG_RULES, rule);
        // The copy is taken after the rules were added and removed, so it shows whether the merged
        // form travels with the rules. PassesPuffet and the general Passes have to agree on both
        // filters.
        const tFilter copy = filter;
        for (const tFilter* tested : {static_cast<const tFilter*>(&filter), &copy})
        {
            EXPECT_EQ(tested->PassesPuffet(blue), c.bluePasses);
            EXPECT_EQ(tested->PassesPuffet(camoGreen), c.camoGreenPasses);
            EXPECT_EQ(tested->Passes(blue), c.bluePasses);
        }
        filter.Clear();
        EXPECT_TRUE(filter.PassesPuffet(blue) && filter.PassesPuffet(camoGreen)) << "cleared";
    }
}

// Each pair is a picture time and the least health it is shown for. Health 14 reaches 12 and gets
// 0.0; 14 - 3 = 11 misses 12 but reaches 9 and gets 0.05.
TEST_F(PuffetTest, DamagePicksThePictureOfTheHealthLeftAndItsLook)
{
    Define(
        "Ceramic", 107, "",
        R"(, "InitialHealth": 14, "GraphicsAtDamageLevels": [[0.0, 12], [0.05, 9], [0.1, 6], [0.15, 3], [0.2, 0]])");
    C_GameSFXManager::GetInstance()->StartRecording();
    CPuffet* ceramic = Spawn("Ceramic", 100.0f);
    EXPECT_EQ(ceramic->GetGraphicFrameForHealth(14), 0.0f);
    EXPECT_EQ(ceramic->GetGraphicFrameForHealth(11), 0.05f);
    EXPECT_EQ(ceramic->GetGraphicFrameForHealth(-5), 0.2f) << "below every level: the smallest level's";

    ceramic->ApplyDamage(0, false, 3.0f);
    EXPECT_FLOAT_EQ(ceramic->GetAnimation()->GetTime(), 0.05f);
    ceramic->SetSkin(CPuffet::SKIN_REGROW); // four looks of five damage frames each
    // A look takes up five frames of 0.05, and regrow is two looks in, so the time becomes 0.05 +
    // 0.5 = 0.55. The offset is added to the damage frame, so changing the skin keeps the damage
    // visible.
    EXPECT_FLOAT_EQ(ceramic->GetAnimation()->GetTime(), 0.05f + 0.05f * 5 * 2);
    ceramic->ApplyDamage(0, false, 0.0f);
    // Recording began before the spawn, so the single cue shows that only the hit of 3 was heard,
    // and neither the spawn nor the hit of 0.
    EXPECT_EQ(C_GameSFXManager::GetInstance()->TakeRecordedCues(),
              std::vector<int32_t>{SoundCue::CERAMIC_HIT})
        << "a hit of no damage makes no sound";
}

// The round's health multiplier goes through the damage rules at a spawn, which is no hit: a
// VAZI-class puffet enters in silence and sounds its hit cue only when hit.
TEST_F(PuffetTest, ASpawnIsNoHitAndPlaysNoCue)
{
    Define(
        "VAZI", 20, "",
        R"(, "InitialHealth": 200, "SpriteFilesAtDamageLevels": [["vazi_a.json", 100], ["vazi_b.json", 0]])");
    C_GameSFXManager::GetInstance()->StartRecording();
    CPuffet* vazi = Spawn("VAZI", 100.0f);
    EXPECT_TRUE(C_GameSFXManager::GetInstance()->TakeRecordedCues().empty());
    // A fresh recording separates the hit from the spawn, so the cue can only come from the
    // ApplyDamage below.
    C_GameSFXManager::GetInstance()->StartRecording();
    vazi->ApplyDamage(0, false, 1.0f);
    EXPECT_EQ(C_GameSFXManager::GetInstance()->TakeRecordedCues(), std::vector<int32_t>{SoundCue::VAZI_HIT});
}
