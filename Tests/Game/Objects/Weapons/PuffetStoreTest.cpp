#include "Game/Objects/Weapons/PuffetStore.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Objects/Puffets/StatusEffects/ShredPuffet.h"
#include "Game/Objects/Weapons/WeaponTasks/PuffetTaskWorld.h"
#include "Graphics/Objects/CompoundSprite.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Counts the puffets thrown back out of a store.
struct LeftStoreNews : CObserver<CPuffetLeftStoreEvent>
{
    explicit LeftStoreNews(CEventManager* manager) { Subscribe(manager); }
    void HandleEvent(CPuffetLeftStoreEvent* event) override { released.push_back(event->Puffet); }
    std::vector<CPuffet*> released;
};

// A tower with a store weapon (firing delay 0.5 s, cooldown 1 s) whose shots are recorded, and
// the puffets it captures: Reds, Ceramics, Goldens and VAZI-class puffets on the line.
class PuffetStoreTest : public PuffetTaskWorld
{
protected:
    PuffetStoreTest()
    {
        Define("Ceramic", 11, "");
        Define("Golden", 1, "");
        Define("VAZI", 40, R"("Ceramic.puffet", "Ceramic.puffet")");
        Define("DOZ", 100, R"("VAZI.puffet")");
    }
    // The shred effects hold the tower: their puffets go first.
    ~PuffetStoreTest() override { manager.Clear(); }

    CPuffetStore& ArmStore()
    {
        CWeapon& weapon = AddTestWeapon(weapons, tower, "store" + std::to_string(++armed),
                                        R"("UsePuffetStore": true)", std::string("[") + RecordedChild + "]");
        auto* store = dynamic_cast<CPuffetStore*>(&weapon);
        EXPECT_NE(store, nullptr);
        return *store;
    }

    // Aims at the puffet and runs the firing delay; true when the store fired (and took it).
    static bool Capture(CPuffetStore& store, CPuffet* puffet)
    {
        store.CurrentTarget = puffet;
        store.TryFireAt(puffet);
        return store.Process(Step(0.5f));
    }

    // A puffet on the line with the health given and a shred effect of the tower on it.
    CShredPuffet& Shredded(const std::string& type, float health, float duration, float rate,
                           bool withTower = true)
    {
        CPuffet* puffet = Spawn(type, 300.0f);
        puffet->Health = health;
        auto* shred = new CShredPuffet(5, false, duration, rate);
        if (withTower)
            shred->SetTower(&tower);
        puffet->AddStatusEffect(shred, false);
        EXPECT_EQ(shred->Owner, puffet);
        return *shred;
    }

    // Steps the puffets in tenths of a second until the puffet leaves the store (alive or
    // popped) or ten seconds pass; the times of the health changes are kept.
    float RunShredding(CPuffet* puffet, std::vector<float>& shredTimes)
    {
        float health = puffet->Health;
        for (int step = 1; step <= 100; ++step)
        {
            manager.Process(Step(0.1f));
            const float now = 0.1f * static_cast<float>(step);
            if (puffet->Health != health)
                shredTimes.push_back(now);
            health = puffet->Health;
            if (puffet->Popped || !puffet->HasStatusEffect(StatusEffect::ShredPuffet))
                return now;
        }
        return -1.0f;
    }

    LeftStoreNews leftStore{&events};
};

std::vector<std::string> Repeat(const std::string& type, size_t count)
{
    return std::vector<std::string>(count, type);
}
} // namespace

// The load rule: Ceramic and Golden weigh 3, anything from VAZI up fills the store alone; the
// tower turns to its target only while there is room.
TEST_F(PuffetStoreTest, TheLoadOfTheHeldPuffetsDecidesTheRoom)
{
    struct
    {
        const char* name;
        std::vector<std::string> held;
        uint32_t capacity;
        bool room;
    } cases[] = {
        {"nine of ten", Repeat("Red", 9), 10, true},
        {"ten of ten", Repeat("Red", 10), 10, false},
        {"a Ceramic and seven Reds", {"Ceramic", "Red", "Red", "Red", "Red", "Red", "Red", "Red"}, 10, false},
        {"a Golden and six Reds", {"Golden", "Red", "Red", "Red", "Red", "Red", "Red"}, 10, true},
        {"a VAZI in a store of 100", {"VAZI"}, 100, false},
        {"a DOZ in a store of 100", {"DOZ"}, 100, false},
        {"twelve Reds after a larger store", Repeat("Red", 12), 13, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPuffetStore& store = ArmStore();
        store.SetCapacity(c.capacity);
        for (const std::string& type : c.held)
            ASSERT_TRUE(Capture(store, Spawn(type, 300.0f)));
        EXPECT_EQ(store.GetHeldPuffets().size(), c.held.size());
        EXPECT_EQ(store.HasRoom(), c.room);
        store.Process(Step(0.0f));
        EXPECT_EQ(tower.m_Properties.RotatesToTarget, c.room);
    }
}

TEST_F(PuffetStoreTest, AFullStoreWaitsInItsFiringDelayUntilAPuffetLeaves)
{
    CPuffetStore& store = ArmStore();
    std::vector<CPuffet*> held;
    for (int i = 0; i < 10; ++i)
    {
        held.push_back(Spawn("Red", 300.0f + static_cast<float>(i)));
        ASSERT_TRUE(Capture(store, held.back()));
    }
    const size_t shots = Shots().size();
    CPuffet* waiting = Spawn("Red", 200.0f);
    EXPECT_FALSE(Capture(store, waiting));
    EXPECT_FALSE(store.Process(Step(1.0f)));
    EXPECT_EQ(store.GetState(), CWeapon::STATE_FIRING_DELAY);
    EXPECT_FLOAT_EQ(store.GetTimer(), 1.5f);
    EXPECT_EQ(Shots().size(), shots);

    PopInPlay(held[3]);
    ASSERT_EQ(store.GetHeldPuffets().size(), 9u);
    store.CurrentTarget = waiting;
    EXPECT_TRUE(store.Process(Step(0.1f)));
    EXPECT_EQ(store.GetHeldPuffets().back(), waiting);
    EXPECT_EQ(Shots().size(), shots + 1);
}

// A store fires with its target gone all the same; it only keeps no record of it.
TEST_F(PuffetStoreTest, AGoneTargetIsNotRecordedButTheStoreFires)
{
    CPuffetStore& store = ArmStore();
    CPuffet* puffet = Spawn("Red", 300.0f);
    store.CurrentTarget = puffet;
    store.TryFireAt(puffet);
    store.CurrentTarget = nullptr;
    EXPECT_TRUE(store.Process(Step(0.5f)));
    EXPECT_TRUE(store.GetHeldPuffets().empty());
    EXPECT_EQ(Shots().size(), 1u);
}

TEST_F(PuffetStoreTest, DefinitionsMakeStoresAndUpgradesSetTheirCapacity)
{
    CPuffetStore& store = ArmStore();
    ASSERT_NE(store.GetSprite(), nullptr);
    EXPECT_EQ(store.GetSprite()->GetCompound(), nullptr);
    EXPECT_EQ(store.GetCapacity(), CPuffetStore::DefaultCapacity);
    EXPECT_TRUE(weapons.ApplyUpgrade(&store, ParseJsonObject(R"({"Replace": {"PuffetStoreCap": 4}})"), 0));
    EXPECT_EQ(store.GetCapacity(), 4u);
    EXPECT_TRUE(weapons.ApplyUpgrade(&store, ParseJsonObject(R"({"Adjust": {"PuffetStoreCap": 3}})"), 1));
    EXPECT_EQ(store.GetCapacity(), 7u);

    ASSERT_TRUE(Capture(store, Spawn("Red", 300.0f)));
    store.Settings.ShowRange = false;
    store.PayoutPool = 50;
    std::unique_ptr<CWeapon> clone = store.Clone();
    auto* cloned = dynamic_cast<CPuffetStore*>(clone.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->GetCapacity(), CPuffetStore::DefaultCapacity);
    EXPECT_TRUE(cloned->GetHeldPuffets().empty());
    EXPECT_TRUE(cloned->Settings.ShowRange);
    EXPECT_EQ(cloned->PayoutPool, 0u);
    EXPECT_FLOAT_EQ(cloned->Settings.TargetRange, store.Settings.TargetRange);
}

// Ceramics lose one point per shred, VAZI-class puffets 100 per shred at least 0.8 s apart, any
// other puffet takes one shred; a duration shorter than one interval shreds nothing. A survivor
// is thrown out once its time is up, and its store hears of it.
TEST_F(PuffetStoreTest, TheShredPlanFollowsThePuffetsType)
{
    struct
    {
        const char* name;
        const char* type;
        float health, duration, rate;
        std::vector<float> shredTimes;
        uint32_t damage;
        float timeLeft;
    } cases[] = {
        {"Ceramic 7.9", "Ceramic", 7.9f, 10.0f, 0.5f, {0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f}, 1, 3.5f},
        {"VAZI at a short rate", "VAZI", 1000.0f, 0.5f, 0.5f, {0.8f, 1.6f}, 100, 1.6f},
        {"VAZI at a long rate", "VAZI", 1000.0f, 1.5f, 1.5f, {1.5f, 3.0f}, 100, 3.0f},
        {"DOZ", "DOZ", 1000.0f, 1.0f, 1.0f, {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}, 100, 6.0f},
        {"Red", "Red", 20.0f, 4.0f, 0.5f, {0.5f}, 5, 0.5f},
        {"duration below the rate", "Red", 20.0f, 0.3f, 0.5f, {}, 5, 0.3f},
        {"a negative rate", "Red", 20.0f, 2.0f, -1.0f, {}, 5, 2.0f},
        {"a negative rate on a VAZI", "VAZI", 1000.0f, 2.0f, -1.0f, {}, 5, 2.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CShredPuffet& shred = Shredded(c.type, c.health, c.duration, c.rate);
        CPuffet* puffet = shred.Owner;
        EXPECT_EQ(shred.GetShredsLeft(), c.shredTimes.size());
        EXPECT_EQ(shred.GetShredDamage(), c.damage);
        EXPECT_NEAR(shred.TimeRemaining, c.timeLeft, 1e-4f);
        EXPECT_FALSE(puffet->IsVisible());
        EXPECT_FALSE(puffet->Targetable);
        EXPECT_TRUE(puffet->Held);
        EXPECT_EQ(puffet->GetXY(), tower.GetXY());
        const float health = puffet->Health;

        std::vector<float> shredTimes;
        const float released = RunShredding(puffet, shredTimes);
        ASSERT_EQ(shredTimes.size(), c.shredTimes.size());
        for (size_t i = 0; i < shredTimes.size(); ++i)
            EXPECT_NEAR(shredTimes[i], c.shredTimes[i], 0.01f) << "shred " << i;
        EXPECT_FLOAT_EQ(puffet->Health, health - static_cast<float>(c.damage * c.shredTimes.size()));
        EXPECT_GE(released, c.timeLeft - 0.01f);
        EXPECT_LE(released, c.timeLeft + 0.11f);
        EXPECT_TRUE(puffet->IsVisible());
        EXPECT_TRUE(puffet->Targetable);
        EXPECT_TRUE(puffet->HasStatusEffect(StatusEffect::MoveOnCurve));
        ASSERT_FALSE(leftStore.released.empty());
        EXPECT_EQ(leftStore.released.back(), puffet);
    }
}

// The shred that pops a VAZI ends the plan: one pop for the tower, no release of the VAZI, and
// its children, holding the plan's time left of 0, are thrown out at their next step.
TEST_F(PuffetStoreTest, AVaziThatPopsOnTheFirstShredEndsItsPlan)
{
    CShredPuffet& shred = Shredded("VAZI", 100.0f, 2.0f, 0.5f);
    CPuffet* vazi = shred.Owner;
    std::vector<float> shredTimes;
    EXPECT_NEAR(RunShredding(vazi, shredTimes), 0.8f, 0.01f);
    EXPECT_EQ(shredTimes.size(), 1u);
    EXPECT_EQ(tower.GetPopCount(), 1u);
    EXPECT_TRUE(leftStore.released.empty());

    Run(0.1f, 2);
    ASSERT_EQ(leftStore.released.size(), 2u);
    for (CPuffet* child : leftStore.released)
    {
        EXPECT_EQ(child->GetType(), PuffetType::Ceramic);
        EXPECT_TRUE(child->HasStatusEffect(StatusEffect::MoveOnCurve));
        EXPECT_FALSE(child->HasStatusEffect(StatusEffect::ShredPuffet));
    }
}

// The destruction picture is only a show: without its file the shreds go on, and without a tower
// the release sends no news.
TEST_F(PuffetStoreTest, TheDestructionPictureAndTheTowerAreOptional)
{
    files.folder.Write(
        TestFileIO::AssetFolder() + "Assets/JSON/WeaponSprites/vazi_destruction.json",
        R"({"stageOptions": {"Version": 1, "StageLength": 1, "SpriteInfo": [{"SpriteInfo": "box30",)"
        R"( "Texture": "InGame"}]}, "actors": [{"uid": 0, "sprite": "box30", "Position": [0, 0],)"
        R"( "Scale": [1, 1], "Alignment": [0, 0], "Alpha": 1}], "timelines": [], "events": []})");
    EXPECT_NE(Shredded("VAZI", 1000.0f, 1.0f, 1.0f).GetDestructionSprite(), nullptr);

    CShredPuffet& doz = Shredded("DOZ", 1000.0f, 1.0f, 1.0f);
    EXPECT_EQ(doz.GetDestructionSprite(), nullptr);
    EXPECT_TRUE(log.Contains("doz_destruction.json"));
    std::vector<float> shredTimes;
    RunShredding(doz.Owner, shredTimes);
    EXPECT_EQ(shredTimes.size(), 6u);

    leftStore.released.clear();
    CShredPuffet& alone = Shredded("Red", 20.0f, 1.0f, 0.5f, false);
    CPuffet* puffet = alone.Owner;
    EXPECT_EQ(puffet->GetXY(), CVec2(200.0f, 160.0f)) << "no tower to be taken to";
    RunShredding(puffet, shredTimes);
    EXPECT_TRUE(puffet->IsVisible());
    EXPECT_TRUE(leftStore.released.empty());
}

// Held puffets are kept by address: one that regrows is followed to its new form, and a reset
// empties the list, so the store never reads a deleted puffet (the sanitizer checks).
TEST_F(PuffetStoreTest, TheHeldListFollowsRegrowthAndEmptiesOnReset)
{
    CPuffetStore& store = ArmStore();
    CPuffet* red = Spawn("Red", 300.0f);
    ASSERT_TRUE(Capture(store, red));
    ASSERT_TRUE(Capture(store, Spawn("Red", 310.0f)));
    red->UpgradeToType = PuffetType::Ceramic;
    Run(0.01f, 2);
    ASSERT_EQ(news.upgradedTo.size(), 1u);
    CPuffet* regrown = news.upgradedTo.front();
    ASSERT_EQ(store.GetHeldPuffets().size(), 2u);
    EXPECT_EQ(store.GetHeldPuffets().front(), regrown);
    EXPECT_TRUE(store.HasRoom());
    store.Process(Step(0.1f));

    manager.Clear();
    EXPECT_TRUE(store.GetHeldPuffets().empty());
    EXPECT_TRUE(store.HasRoom());
    store.Process(Step(0.1f));
}

// With "ShredsMultipleLayers" a shred's overflow goes on into the children (each pop credited);
// without it the child takes nothing, inherits the spent plan and is thrown out.
TEST_F(PuffetStoreTest, MultipleLayerShredsCarryTheirOverflowIntoTheChildren)
{
    for (const bool layers : {true, false})
    {
        SCOPED_TRACE(layers ? "multiple layers" : "one layer");
        tower.SetPopCount(0);
        leftStore.released.clear();
        CPuffet* blue = Spawn("Blue", 300.0f);
        auto* shred = new CShredPuffet(5, layers, 2.0f, 0.5f);
        shred->SetTower(&tower);
        blue->AddStatusEffect(shred, false);
        std::vector<float> shredTimes;
        EXPECT_NEAR(RunShredding(blue, shredTimes), 0.5f, 0.01f);
        Run(0.1f, 2);
        EXPECT_EQ(tower.GetPopCount(), layers ? 2u : 1u);
        EXPECT_EQ(news.popped.back(), layers ? PuffetType::Red : PuffetType::Blue);
        EXPECT_EQ(leftStore.released.size(), layers ? 0u : 1u);
    }
}
