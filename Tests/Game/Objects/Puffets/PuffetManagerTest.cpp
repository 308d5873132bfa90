/*
 * Checks how puffets pop into children, hand on damage and effects, escape, regrow, are found by
 * range queries and leave their memory to later ones. A test usually defines types, spawns puffets
 * at distances along the path, changes them directly and steps the manager, which carries out the
 * pops and reports them through news. Range queries rely on a grid brought up to date by a step or
 * by RebuildSpatialLists, so a spawn has to be followed by one of them before it can be found.
 */
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Objects/PopEffectPool.h"
#include "Game/Objects/Puffets/StatusEffects/LineStatusEffects.h"
#include "Game/Objects/Puffets/StatusEffects/ModifySpeedStatusEffect.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "PuffetWorld.h"

#include <algorithm>
#include <array>
#include <limits>
#include <random>

namespace
{
using PuffetManagerTest = PuffetWorld;

std::vector<float> Distances(const std::vector<CPuffet*>& puffets)
{
    std::vector<float> distances;
    for (const CPuffet* puffet : puffets)
        distances.push_back(puffet->GetDistance());
    return distances;
}
} // namespace

// The spacing is 15 for the small sprite and stops at 20 for the wide one. The first child stands
// behind the parent by the spacing times half the count, rounded down: four at 20 start at 500 −
// 40 = 460, while two at 15 start at 485 and the second stands at the parent's own distance.
TEST_F(PuffetManagerTest, ChildrenAreSpacedByHalfTheParentsWidthAtMostTwenty)
{
    Define("Red", 1, "");
    const struct
    {
        const char* type;
        const char* children;
        const char* sprite;
        std::vector<float> expected;
    } cases[] = {
        {"Blue", R"("Red.puffet", "Red.puffet")", "small", {485.0f, 500.0f}},
        {"Green", R"("Red.puffet", "Red.puffet", "Red.puffet")", "small", {485.0f, 500.0f, 515.0f}},
        {"Yellow",
         R"("Red.puffet", "Red.puffet", "Red.puffet", "Red.puffet")",
         "wide",
         {460.0f, 480.0f, 500.0f, 520.0f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        Define(c.type, 2, c.children, "", c.sprite);
        CPuffet* parent = Spawn(c.type, 500.0f);
        std::vector<CPuffet*> children;
        // Children from a direct PopPuffet belong to the caller, so the test deletes them.
        manager.PopPuffet(parent, children, false);
        EXPECT_EQ(Distances(children), c.expected);
        for (CPuffet* child : children)
            delete child;
    }
}

// Distance 1000 is the end of the path. The damage marks the puffet as popped at once, but the pop
// itself waits for the step, where the escape is settled first; so no pop is reported and no child
// appears.
TEST_F(PuffetManagerTest, AnEscapeBeatsAPopInTheSameStep)
{
    DefineLine();
    CPuffet* puffet = Spawn("Blue", 1000.0f);
    puffet->ApplyDamage(0, false, 5.0f);
    ASSERT_TRUE(puffet->Popped);
    manager.Process(Step(1.0f / 60.0f));
    EXPECT_EQ(news.escaped, 1);
    EXPECT_TRUE(news.popped.empty());
    EXPECT_TRUE(manager.GetObjects().empty());
}

// Four points of damage pop four generations at one point each and leave nothing for the Red. The
// damage effect is spent by then, so the Red does not carry it on.
TEST_F(PuffetManagerTest, OverkillPopsGenerationsInOneStepWithOnePopEffect)
{
    DefineLine();
    CPuffet* pink = Spawn("Pink", 300.0f);
    pink->ApplyDamage(0, false, 4.0f);
    // The effect can follow the damage because it is read when the manager works out the pop, not
    // when the hit lands.
    pink->AddStatusEffect(new CMultiLayerDamageEffect(false), false);
    manager.Process(Step(0.0f));

    const std::vector<uint32_t> popped = {PuffetType::Pink, PuffetType::Yellow, PuffetType::Green,
                                          PuffetType::Blue};
    EXPECT_EQ(news.popped, popped);
    ASSERT_EQ(manager.GetObjects().size(), 1u);
    const CPuffet* red = manager.GetObjects()[0];
    EXPECT_EQ(red->GetType(), PuffetType::Red);
    EXPECT_FALSE(red->HasStatusEffect(StatusEffect::MultiLayerDamage));
    EXPECT_EQ(manager.GetPopEffects()->CountActivePops(), 1u);
}

TEST_F(PuffetManagerTest, KillDestroysWholeOnlyWhenTheOverflowExceedsTheStrength)
{
    DefineLine();
    // Damage 3 leaves an overflow of 2, equal to the Blue's RPE, and the Blue still pops into
    // children; 3.5 leaves 2.5, which exceeds it, and no children come.
    const struct
    {
        float damage;
        bool destroyed;
    } cases[] = {{3.0f, false}, {3.5f, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.damage);
        news.destroyedOutright.clear();
        CPuffet* blue = Spawn("Blue", 300.0f); // RPE 2, health 1: the overflow is damage − 1
        blue->ApplyDamage(0, false, c.damage);
        blue->AddStatusEffect(new CMultiLayerDamageEffect(true), false);
        std::vector<CPuffet*> children;
        manager.PopPuffet(blue, children, false);
        EXPECT_EQ(news.destroyedOutright, std::vector<bool>{c.destroyed});
        EXPECT_EQ(children.empty(), c.destroyed);
        for (CPuffet* child : children)
            delete child;
    }
}

// A pop takes one layer off each limited effect, and the child receives it only while a layer is
// left. Slow starts at 1 and ends with the Green; Permafrost starts at 2, reaches the Blue with 1
// and stops there. A count of −1 sets no limit, so Sabotage goes on to the Red.
TEST_F(PuffetManagerTest, LayerCountsDecideWhichEffectsReachTheChildren)
{
    DefineLine();
    CPuffet* green = Spawn("Green", 300.0f);
    green->AddStatusEffect(new CModifySpeedStatusEffect(StatusEffect::Slow, 1, 0.5f, -1.0f), false);
    green->AddStatusEffect(new CModifySpeedStatusEffect(StatusEffect::Sabotage, -1, 0.5f, -1.0f), false);
    green->AddStatusEffect(new CModifySpeedStatusEffect(StatusEffect::Permafrost, 2, 0.5f, -1.0f), false);
    green->ApplyDamage(0, false, 1.0f);
    manager.Process(Step(0.0f));
    ASSERT_EQ(manager.GetObjects().size(), 1u);
    CPuffet* blue = manager.GetObjects()[0];
    EXPECT_EQ(blue->ActiveEffects, uint32_t(StatusEffect::Sabotage | StatusEffect::Permafrost));
    EXPECT_EQ(blue->GetStatusEffect(StatusEffect::Permafrost)->LayersRemaining, 1);

    blue->ApplyDamage(0, false, 1.0f);
    manager.Process(Step(0.0f));
    ASSERT_EQ(manager.GetObjects().size(), 1u);
    EXPECT_EQ(manager.GetObjects()[0]->ActiveEffects, uint32_t(StatusEffect::Sabotage));
}

// The regrow timer has to reach 3 s, and the time counted before the pop is not lost. The Yellow
// out of a paying Pink still pays, but the Pink it grows back into does not, so the same layer is
// not paid for twice.
TEST_F(PuffetManagerTest, ARegrownPinkPaysNoCash)
{
    DefineLine();
    CPuffet* pink = Spawn("Pink", 300.0f);
    pink->AddStatusEffect(new CRegenStatusEffect(), false);
    manager.Process(Step(1.0f)); // the Pink's timer reaches 1 s
    pink->ApplyDamage(0, false, 1.0f);
    manager.Process(Step(0.5f));
    ASSERT_EQ(manager.GetObjects().size(), 1u);
    CPuffet* yellow = manager.GetObjects()[0];
    EXPECT_EQ(yellow->GetType(), PuffetType::Yellow);
    EXPECT_TRUE(yellow->GivesCash);

    Run(0.5f, 3); // the first child goes on with its parent's timer: 1.5 s + 1.5 s
    ASSERT_EQ(news.upgradedTo.size(), 1u);
    ASSERT_EQ(manager.GetObjects().size(), 1u);
    CPuffet* regrown = manager.GetObjects()[0];
    EXPECT_EQ(regrown, news.upgradedTo[0]);
    EXPECT_EQ(regrown->GetType(), PuffetType::Pink);
    EXPECT_FALSE(regrown->GivesCash);
    EXPECT_TRUE(regrown->HasStatusEffect(StatusEffect::Regen));
    EXPECT_EQ(regrown->Skin & CPuffet::SKIN_REGROW, CPuffet::SKIN_REGROW);
}

// A game that nothing draws leaves the pictures where they stand and plays exactly as one that does.
TEST_F(PuffetManagerTest, PuffetsPlayAlikeWhetherOrNotTheirPicturesAnimate)
{
    DefineLine();
    const struct
    {
        bool animated;
        float secondsPlayed;
    } cases[] = {{true, 0.5f}, {false, 0.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.animated ? "animated" : "not animated");
        manager.SetSpritesAnimated(c.animated);
        // The Blue gives each case a pop to report, so that more than movement is compared.
        CPuffet* blue = Spawn("Blue", 100.0f);
        blue->ApplyDamage(0, false, 1.0f);
        CPuffet* green = Spawn("Green", 200.0f);
        ASSERT_NE(green->GetAnimation(), nullptr);
        // Starting at 0.25 s instead of 0 tells a picture that stands still from one that was set
        // back.
        green->PlayLooping(0.25f);
        // Thirty steps make half a second: the animated picture ends at 0.75 s, the still one
        // stays at 0.25 s.
        Run(1.0f / 60.0f, 30);
        EXPECT_NEAR(green->GetAnimation()->GetTime(), 0.25f + c.secondsPlayed, 1e-4f);
        EXPECT_NEAR(green->GetDistance(), 204.5f, 1e-3f) << "half a second at 9 a second";
        EXPECT_EQ(news.popped, std::vector<uint32_t>{PuffetType::Blue});
        // Both cases share one manager and one set of news, so each has to leave them empty for
        // the next.
        manager.Clear();
        news.popped.clear();
    }
}

namespace
{
// What play reads of a puffet's picture: its extent, at spawn and at a damage level, and the
// spacing of the children it pops into.
struct SPictureExtent
{
    std::array<float, 6> Bounds{}; // min x, max x, min y, max y, width, height
    // Compared by address: both games must refer to the very same compound, not to an equal one.
    SCompoundSprite* Compound = nullptr;
    std::vector<float> ChildDistances;
    // Floats are compared exactly, so a tiny difference between the drawn and the undrawn game
    // already fails.
    bool operator==(const SPictureExtent&) const = default;
};

std::array<float, 6> PictureBoundsOf(const CPuffet& puffet)
{
    return {puffet.GetMinX(), puffet.GetMaxX(), puffet.GetMinY(),
            puffet.GetMaxY(), puffet.GetW(),    puffet.GetH()};
}
} // namespace

// A game that nothing draws gives its puffets outlines without actors, and they play as drawn ones.
TEST_F(PuffetManagerTest, UndrawnPuffetsCarryTheExtentOfTheirPicturesWithoutActors)
{
    Define("Red", 1, "", "", "wide");
    Define("Blue", 2, R"("Red.puffet", "Red.puffet", "Red.puffet")", "", "wide");
    Define("VAZI", 20, "",
           R"(, "InitialHealth": 200, "SpriteFilesAtDamageLevels": [["small.json", 100], ["wide.json", 0]])");
    std::vector<SPictureExtent> seen;
    for (const bool drawn : {true, false})
    {
        SCOPED_TRACE(drawn ? "drawn" : "not drawn");
        // Set before the spawns, so that the puffets of this pass and their children are made in
        // the same mode.
        manager.SetSpritesDrawn(drawn);
        SPictureExtent extent;
        CPuffet* vazi = Spawn("VAZI", 300.0f);
        EXPECT_EQ(vazi->GetActorCount() > 0, drawn);
        EXPECT_EQ(vazi->GetAnimation() != nullptr, drawn);
        const std::array<float, 6> atSpawn = PictureBoundsOf(*vazi);
        // Of 200 health 50 is left, which is below the 100 of the small level.
        vazi->ApplyDamage(0, false, 150.0f); // the wide level
        // If the damage left the bounds alone, comparing the two passes would not show that an
        // undrawn puffet follows its damage levels.
        EXPECT_NE(PictureBoundsOf(*vazi), atSpawn);
        extent.Bounds = PictureBoundsOf(*vazi);
        extent.Compound = vazi->GetCompound();
        EXPECT_EQ(vazi->GetActorCount() > 0, drawn);

        CPuffet* blue = Spawn("Blue", 500.0f);
        std::vector<CPuffet*> children;
        manager.PopPuffet(blue, children, false);
        extent.ChildDistances = Distances(children);
        for (CPuffet* child : children)
        {
            EXPECT_EQ(child->GetActorCount() > 0, drawn);
            delete child;
        }
        seen.push_back(extent);
        manager.Clear();
    }
    // Without fixed values two passes with the same wrong spacing would still agree.
    EXPECT_EQ(seen[0].ChildDistances, (std::vector<float>{480.0f, 500.0f, 520.0f}));
    EXPECT_EQ(seen[1], seen[0]);
}

TEST_F(PuffetManagerTest, QueriesSeeTheGridOfTheLastStep)
{
    DefineLine();
    CPuffet* red = Spawn("Red", 300.0f); // at (200, 160)
    EXPECT_EQ(manager.FindFirstInRange(200.0f, 160.0f, 50.0f), nullptr) << "found before the rebuild";
    manager.RebuildSpatialLists();
    EXPECT_EQ(manager.FindFirstInRange(200.0f, 160.0f, 50.0f), red);

    // Exactly on the boundary: the squared distance equals the squared reach.
    EXPECT_EQ(manager.FindClosestInRange(203.0f, 164.0f, 5.0f), red);
    // The offsets of 3 and 4 make a distance of exactly 5, so a reach of 5 still meets the puffet
    // and 4.99 falls short.
    EXPECT_EQ(manager.FindClosestInRange(203.0f, 164.0f, 4.99f), nullptr);

    CPuffet* offScreen = Spawn("Blue"); // the path starts at x −100
    manager.RebuildSpatialLists();
    EXPECT_LT(offScreen->GetX(), 0.0f);
    // The column is held to the grid, so a puffet left of the screen lands in the edge column
    // instead of dropping out of the queries.
    EXPECT_EQ(manager.ColumnOf(offScreen->GetX()), 0);
    const auto& column0 = manager.GetCellByDistance(0, manager.RowOf(offScreen->GetY()));
    ASSERT_FALSE(column0.empty());
    EXPECT_EQ(column0.front().Puffet, offScreen);
    EXPECT_EQ(manager.FindFirstInRange(-100.0f, 160.0f, 10.0f), offScreen);
}

// First means furthest along the path, last the least far, strongest the highest RPE. On this
// stretch x is the distance minus 100, so the puffets stand at 210, 220 and 190; seen from 211 the
// Red is 1 away, the Blue 9 and the Pink 21.
TEST_F(PuffetManagerTest, QueriesOrderByDistanceAndStrength)
{
    DefineLine();
    CPuffet* nearRed = Spawn("Red", 310.0f);
    CPuffet* farBlue = Spawn("Blue", 320.0f);
    CPuffet* backPink = Spawn("Pink", 290.0f);
    manager.RebuildSpatialLists();
    EXPECT_EQ(manager.FindFirstInRange(210.0f, 160.0f, 40.0f), farBlue);
    EXPECT_EQ(manager.FindLastInRange(210.0f, 160.0f, 40.0f), backPink);
    EXPECT_EQ(manager.FindStrongestInRange(210.0f, 160.0f, 40.0f), backPink);
    EXPECT_EQ(manager.FindClosestInRange(211.0f, 160.0f, 40.0f), nearRed);
    std::vector<CPuffet*> all;
    manager.FindAllInRange(all, 210.0f, 160.0f, 40.0f);
    EXPECT_EQ(all.size(), 3u);

    CPuffetTargetingFilter onlyRed;
    // The Blue is ahead, so getting the Red shows the filter at work. A last value of 0 takes the
    // type; the rules further down use 1 to turn one away.
    onlyRed.AddRule(CTargetingFilter::FLAG_RULES, {CPuffetTargetingFilter::TYPE, PuffetType::Red, 0});
    manager.SetFilter(&onlyRed);
    EXPECT_EQ(manager.FindFirst(), nearRed);
    // The manager is given the address of a local filter, so the filter has to be taken out again
    // before the test ends.
    manager.SetFilter(nullptr);
    EXPECT_EQ(manager.FindStrongest(), backPink);

    // A definition's range is a float with no bound of its own: the largest one, from on the map
    // or far off it, reaches every puffet and walks no more than the grid's cells.
    const float enormous = std::numeric_limits<float>::max();
    for (const CVec2 from : {CVec2(210.0f, 160.0f), CVec2(-100.0f, 1000.0f), CVec2(5000.0f, -5000.0f)})
    {
        SCOPED_TRACE(testing::Message() << from.x << ", " << from.y);
        EXPECT_EQ(manager.FindFirstInRange(from.x, from.y, enormous), farBlue);
        EXPECT_EQ(manager.FindLastInRange(from.x, from.y, enormous), backPink);
        EXPECT_EQ(manager.FindStrongestInRange(from.x, from.y, enormous), backPink);
        // Which puffet is closest changes with the three places, so here only the presence of an
        // answer is checked.
        EXPECT_NE(manager.FindClosestInRange(from.x, from.y, enormous), nullptr);
        all.clear();
        manager.FindAllInRange(all, from.x, from.y, enormous);
        EXPECT_EQ(all.size(), 3u);
    }
    EXPECT_EQ(manager.FindClosestInRange(211.0f, 160.0f, enormous), nearRed);
}

// The grid's copies pass over the cells a query cannot reach; the puffets' own lists walk every
// cell. Over a scattered crowd of mixed sizes, some off the screen, both give every answer alike.
TEST_F(PuffetManagerTest, QueriesAnswerAlikeFromTheCopiesAndFromThePuffets)
{
    Define("Red", 1, "", R"(, "Radius": 7)");
    Define("Blue", 2, "", R"(, "Radius": 9, "HitAddon": 3)");
    Define("DOZ", 3, "", R"(, "Radius": 28, "HitAddon": 12.8)", "wide");
    // The fixed seed repeats the same crowd on every run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(53);
    std::uniform_real_distribution<float> across(-150.0f, 1200.0f);
    std::uniform_real_distribution<float> down(-150.0f, 900.0f);
    std::uniform_real_distribution<float> along(1.0f, 999.0f);
    for (int i = 0; i < 300; ++i)
    {
        CPuffet* puffet = Spawn(i % 7 == 0 ? "DOZ" : i % 2 ? "Blue" : "Red", along(random));
        // This moves the puffet off the path but leaves its distance along it, so the order by
        // distance has nothing to do with where it stands.
        puffet->SetXY(across(random), down(random));
    }
    struct SAnswers
    {
        std::vector<CPuffet*> best;
        std::vector<CPuffet*> inRange, near;
        bool operator==(const SAnswers&) const = default;
    };
    std::uniform_real_distribution<float> reach(0.0f, 400.0f);
    std::vector<std::array<float, 3>> queries;
    // One query in ten has no reach of its own and can meet a puffet only through the puffet's own
    // size.
    for (int i = 0; i < 200; ++i)
        queries.push_back({across(random), down(random), i % 10 == 0 ? 0.0f : reach(random)});
    const auto answer = [&](const std::array<float, 3>& q)
    {
        SAnswers a;
        a.best = {manager.FindFirstInRange(q[0], q[1], q[2]), manager.FindLastInRange(q[0], q[1], q[2]),
                  manager.FindStrongestInRange(q[0], q[1], q[2]),
                  manager.FindClosestInRange(q[0], q[1], q[2])};
        manager.FindAllInRange(a.inRange, q[0], q[1], q[2]);
        manager.GetPuffetsNear(a.near, q[0], q[1], q[2]);
        return a;
    };
    manager.RebuildSpatialLists();
    std::vector<SAnswers> fromCopies;
    for (const auto& q : queries)
        fromCopies.push_back(answer(q));
    CPuffet* first = manager.GetObjects().front();
    // Putting the puffet where it already stands changes no answer, but the call alone makes the
    // copies outdated and sends the queries to the puffets' own lists.
    first->SetXY(first->GetX(), first->GetY()); // the copies are no longer current
    size_t found = 0;
    for (size_t i = 0; i < queries.size(); ++i)
    {
        SCOPED_TRACE(testing::Message()
                     << queries[i][0] << ", " << queries[i][1] << " within " << queries[i][2]);
        const SAnswers fromPuffets = answer(queries[i]);
        EXPECT_TRUE(fromPuffets == fromCopies[i]);
        found += fromPuffets.inRange.size();
    }
    EXPECT_GT(found, 1000u) << "the queries meet the crowd";
}

// Over current copies the first-by-distance query takes the cells' leading entries best first;
// over the puffets it walks the cells one by one. With equal distances in many cells, and leaders
// a filter turns away, both give every answer alike.
TEST_F(PuffetManagerTest, FirstQueriesAnswerAlikeBestFirstAndCellByCell)
{
    DefineLine();
    std::mt19937 random(71);
    std::uniform_real_distribution<float> across(-40.0f, 520.0f);
    std::uniform_real_distribution<float> down(-40.0f, 360.0f);
    std::uniform_int_distribution<int> stop(1, 6);
    const char* kinds[] = {"Red", "Blue", "Green"};
    for (int i = 0; i < 240; ++i)
    {
        // There are only six distances for 240 puffets, so many are equal, and both searches have
        // to settle a tie on the same puffet.
        CPuffet* puffet = Spawn(kinds[i % 3], 100.0f * static_cast<float>(stop(random)));
        puffet->SetXY(across(random), down(random));
    }
    CPuffetTargetingFilter noBlue;
    noBlue.AddRule(CTargetingFilter::FLAG_RULES, {CPuffetTargetingFilter::TYPE, PuffetType::Blue, 1});
    std::uniform_real_distribution<float> reach(0.0f, 160.0f);
    std::vector<std::array<float, 3>> queries;
    for (int i = 0; i < 150; ++i)
        queries.push_back({across(random), down(random), reach(random)});
    const auto answer = [&]
    {
        std::vector<CPuffet*> found;
        // The list needs one common type, which nullptr and the address of a filter do not give by
        // themselves; hence the cast.
        for (CPuffetTargetingFilter* filter : {static_cast<CPuffetTargetingFilter*>(nullptr), &noBlue})
        {
            manager.SetFilter(filter);
            for (const auto& q : queries)
                found.push_back(manager.FindFirstInRange(q[0], q[1], q[2]));
            found.push_back(manager.FindFirst());
        }
        manager.SetFilter(nullptr);
        return found;
    };
    manager.RebuildSpatialLists();
    const std::vector<CPuffet*> bestFirst = answer();
    CPuffet* first = manager.GetObjects().front();
    first->SetXY(first->GetX(), first->GetY()); // the copies are no longer current
    EXPECT_EQ(answer(), bestFirst);
    EXPECT_GT(std::count(bestFirst.begin(), bestFirst.end(), nullptr), 10) << "some queries find nothing";
    EXPECT_GT(std::count_if(bestFirst.begin(), bestFirst.end(), [](const CPuffet* p) { return p; }), 150)
        << "most find a puffet";
}

// The candidates near a point are the near puffets before the filter: those the filter takes
// are the near puffets in their order, and each carries its puffet's place, distance and rank,
// from current copies and once a puffet has moved since the rebuild.
TEST_F(PuffetManagerTest, CandidatesNearAreTheNearPuffetsBeforeTheFilter)
{
    DefineLine();
    std::mt19937 random(29);
    std::uniform_real_distribution<float> across(-40.0f, 520.0f);
    std::uniform_real_distribution<float> down(-40.0f, 360.0f);
    const char* kinds[] = {"Red", "Blue", "Green"};
    for (int i = 0; i < 180; ++i)
        Spawn(kinds[i % 3], 10.0f * static_cast<float>(i % 40) + 1.0f)->SetXY(across(random), down(random));
    CPuffetTargetingFilter noBlue;
    noBlue.AddRule(CTargetingFilter::FLAG_RULES, {CPuffetTargetingFilter::TYPE, PuffetType::Blue, 1});
    std::uniform_real_distribution<float> reach(0.0f, 160.0f);
    std::vector<std::array<float, 3>> queries;
    for (int i = 0; i < 100; ++i)
        queries.push_back({across(random), down(random), reach(random)});
    const auto check = [&]
    {
        size_t turnedAway = 0;
        for (const auto& q : queries)
        {
            SCOPED_TRACE(testing::Message() << q[0] << ", " << q[1] << " within " << q[2]);
            std::vector<CPuffet*> near;
            manager.GetPuffetsNear(near, q[0], q[1], q[2]);
            std::vector<CPuffetGridIndex::SEntry> candidates;
            manager.GetCandidatesNear(candidates, q[0], q[1], q[2]);
            std::vector<CPuffet*> taken;
            for (const CPuffetGridIndex::SEntry& candidate : candidates)
            {
                const CPuffet& puffet = *candidate.Puffet;
                EXPECT_EQ(candidate.Position, puffet.Position());
                EXPECT_EQ(candidate.Distance, puffet.GetDistance());
                EXPECT_EQ(candidate.RPE, puffet.GetRPE());
                // Filtering the candidates by hand has to give the near puffets in the same order,
                // not merely the same set.
                if (manager.IsAcceptable(puffet))
                    taken.push_back(candidate.Puffet);
            }
            EXPECT_EQ(taken, near);
            turnedAway += candidates.size() - near.size();
        }
        EXPECT_GT(turnedAway, 50u) << "the filter turns candidates away";
    };
    manager.SetFilter(&noBlue);
    manager.RebuildSpatialLists();
    check();
    // This move really changes the place, so an entry that still held the position copied at the
    // rebuild would no longer match its puffet.
    manager.GetObjects().front()->SetXY(240.0f, 160.0f); // the copies are no longer current
    check();
    manager.SetFilter(nullptr);
}

// Popping every puffet at once retires them all: no query meets them, before the next step
// deletes them or after.
TEST_F(PuffetManagerTest, NoQueryMeetsThePuffetsPoppedAllAtOnce)
{
    DefineLine();
    Spawn("Red", 300.0f); // at (200, 160)
    Spawn("Blue", 320.0f);
    manager.RebuildSpatialLists();
    ASSERT_NE(manager.FindFirstInRange(200.0f, 160.0f, 50.0f), nullptr);
    // No rebuild follows, so the grid still dates from before the pops, and the queries have to
    // pass over the popped puffets themselves.
    manager.PopAll();
    EXPECT_EQ(manager.FindFirstInRange(200.0f, 160.0f, 50.0f), nullptr);
    EXPECT_EQ(manager.FindFirst(), nullptr);
    manager.Process(Step(0.0f));
    EXPECT_EQ(manager.FindFirstInRange(200.0f, 160.0f, 50.0f), nullptr);
    std::vector<CPuffet*> near;
    manager.GetPuffetsNear(near, 200.0f, 160.0f, 50.0f);
    // A Blue popped by damage leaves a Red about where it stood, so the empty list also shows that
    // PopAll lets no child out.
    EXPECT_TRUE(near.empty());
}

// A blast meets a puffet's body: the circle of its radius, not the targeting reach of its
// definition, which for the large puffets is far smaller than the puffet.
TEST_F(PuffetManagerTest, NearQueriesMeetTheBodyWhereRangeQueriesMeetTheReach)
{
    Define("Red", 1, "", R"(, "Radius": 7)");
    Define("DOZ", 1, "", R"(, "Radius": 28, "HitAddon": 12.8)", "wide");
    CPuffet* large = Spawn("DOZ", 300.0f); // at (200, 160); reach 8 after the definition's scale
    CPuffet* red = Spawn("Red", 500.0f);   // at (400, 160)
    // With a blast of 20 the large puffet's body is met up to 28 + 20 = 48 from its centre, its
    // targeting reach up to 8 + 20 = 28. So 33 meets only the body, 28 both, 48 just touches the
    // body and 48.1 misses. The Red's body is met up to 7 + 20 = 27: 25 away hits, 28 away misses.
    const struct
    {
        CVec2 blast;
        float radius;
        std::vector<CPuffet*> near;
        std::vector<CPuffet*> inRange;
    } cases[] = {
        {{233.0f, 160.0f}, 20.0f, {large}, {}},      // a shell bursting on the puffet's rim
        {{228.0f, 160.0f}, 20.0f, {large}, {large}}, // exactly the reach: both
        {{248.0f, 160.0f}, 20.0f, {large}, {}},      // exactly touching the body
        {{248.1f, 160.0f}, 20.0f, {}, {}},
        {{400.0f, 185.0f}, 20.0f, {red}, {}}, // a small puffet in its grid cell
        {{400.0f, 188.0f}, 20.0f, {}, {}},
    };
    manager.RebuildSpatialLists();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.blast.x << ", " << c.blast.y);
        std::vector<CPuffet*> near;
        manager.GetPuffetsNear(near, c.blast.x, c.blast.y, c.radius);
        EXPECT_EQ(near, c.near);
        std::vector<CPuffet*> inRange;
        manager.FindAllInRange(inRange, c.blast.x, c.blast.y, c.radius);
        EXPECT_EQ(inRange, c.inRange);
    }
}

// Spawn still returns a puffet, already marked as popped, but it is neither reported as spawned
// nor listed. The pointer can be read here because no step has run since.
TEST_F(PuffetManagerTest, AddingWithoutAPathRetiresQuietly)
{
    DefineLine();
    manager.SetSpawnPath(nullptr);
    CPuffet* red = Spawn("Red");
    EXPECT_TRUE(red->Popped);
    EXPECT_EQ(news.spawned, 0);
    EXPECT_TRUE(manager.GetObjects().empty());
    EXPECT_TRUE(log.Contains("no path"));
}

TEST_F(PuffetManagerTest, FortyPopsShowPerFrameAndTheFortyFirstIsDropped)
{
    CPopEffectPool& pool = *manager.GetPopEffects();
    // The pool holds 40 pops between two draws; one more is dropped without displacing an earlier
    // one, and Draw empties the pool for the next frame.
    for (int i = 0; i < 41; ++i)
        pool.AddPop(CVec2(float(i), 0.0f));
    EXPECT_EQ(pool.CountActivePops(), 40u);
    pool.Draw();
    EXPECT_EQ(pool.CountActivePops(), 0u);

    pool.AddLeadSpark(CVec2(0.0f, 0.0f));
    pool.Process(Step(0.04f));
    pool.ClearPops();
    EXPECT_EQ(pool.CountActiveLeadSparks(), 1u) << "sparks run out by themselves";
    pool.AddLeadSpark(CVec2(0.0f, 0.0f));
    // The first spark is now 0.09 s old and the second 0.05 s, and both are gone; with the check
    // above, a spark lasts more than 0.04 s and at most 0.05 s.
    pool.Process(Step(0.05f));
    EXPECT_EQ(pool.CountActiveLeadSparks(), 0u);
}

// The memory of retired puffets (with their sprites and effects) serves the later ones, which
// start as new puffets do.
TEST_F(PuffetManagerTest, RetiredPuffetsLeaveTheirBlocksToLaterOnesWhichStartFresh)
{
    DefineLine();
    CPuffet* blue = Spawn("Blue", 300.0f);
    blue->AddStatusEffect(new CRegenStatusEffect(), false);
    // The hit id, the damage and the effect leave marks on this puffet; a later one that took over
    // its memory without a reset would show them in the checks at the end.
    blue->HitByIds.Push(7);
    blue->ApplyDamage(0, false, 5.0f);
    manager.Process(Step(0.0f));
    ASSERT_EQ(manager.GetObjects().size(), 1u);
    CPuffet* red = manager.GetObjects()[0];
    const uint32_t redId = red->GetId();
    red->ApplyDamage(0, false, 5.0f);
    // The first step pops the Red and the second deletes it, which gives its blocks back to the
    // pool.
    Run(0.0f, 2);
    ASSERT_TRUE(manager.GetObjects().empty());
    CBlockPool& pool = manager.GetPool();
    EXPECT_EQ(pool.BlocksInUse(), 0u);
    const size_t free = pool.FreeBlocks();
    ASSERT_GT(free, 0u);

    const CPuffet* again = Spawn("Blue", 300.0f);
    EXPECT_GT(pool.BlocksInUse(), 0u);
    // The free count falls by just the blocks now in use, so the new puffet was built from
    // returned blocks and the pool did not grow.
    EXPECT_EQ(pool.FreeBlocks(), free - pool.BlocksInUse());
    // The memory is used again but the id is not, so an id kept from a retired puffet does not
    // match the newcomer.
    EXPECT_GT(again->GetId(), redId);
    EXPECT_EQ(again->Health, 1.0f);
    EXPECT_FALSE(again->Popped);
    EXPECT_TRUE(again->GetStatusEffects().empty());
    EXPECT_EQ(again->HitByIds.Count, 0u);
    EXPECT_EQ(again->AncestorIds.Count, 0u);
}

// A puffet's holder faces along the segment it is on, the heading worked out again at each turn
// of the path, forward or back.
TEST_F(PuffetManagerTest, APuffetFacesTheSegmentItIsOnAtEveryTurn)
{
    DefineLine();
    CSparseGraph bentGraph;
    SGraphNode bent;
    // Three segments of 100 each head along 0, 90 and 180 degrees. The cases go forward over both
    // turns, 50 to 150 to 250, and back over both, 160 to 60, so a heading left over from the
    // segment before would show.
    bent.points = {CVec2(0.0f, 0.0f), CVec2(100.0f, 0.0f), CVec2(100.0f, 100.0f), CVec2(0.0f, 100.0f)};
    bentGraph.AddNode(bent);
    CPath bentPath{&bentGraph};
    bentPath.SetNodes({0});
    CPuffet* red = Spawn("Red");
    const struct
    {
        float distance;
        float heading;
    } cases[] = {{50.0f, 0.0f}, {150.0f, 90.0f}, {250.0f, 180.0f}, {160.0f, 90.0f}, {60.0f, 0.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.distance);
        red->PlaceOnPath(&bentPath, c.distance);
        EXPECT_FLOAT_EQ(red->GetHolder()->GetAngle(), c.heading);
    }
}
