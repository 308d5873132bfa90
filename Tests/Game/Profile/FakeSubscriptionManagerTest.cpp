/*
 * Checks daily-award plans kept in the profile's FakeSubscriptionArray, on a clock the tests move
 * by hand and with a profile saved to a test folder. Each test seeds records directly or through
 * ActivatePlan, then compares the manager's answers with the profile's fields; where saving
 * matters, Profile.save is parsed again as well. Server time in milliseconds decides when an award
 * is due, and NextSecond advances the separate monotonic clock between operations.
 */
#include "Game/Profile/FakeSubscriptionManager.h"
#include "Game/Profile/ProfileEvents.h"
#include "Support/ProfileRegistry.h"
#include "Utilities/JSON/JSONWrapper.h"

#include <gtest/gtest.h>

using namespace json_spirit;

namespace
{
class FakeSubscriptionTest : public ::testing::Test
{
protected:
    CFakeSubscriptionManager& Plans() { return *world.registry.m_pFakeSubscriptions; }
    CPlayerProfileV1& Profile() { return world.Profile(); }

    // The plans "Profile.save" holds.
    mArray SavedPlans() const
    {
        std::string bytes = world.t.folder.Read(world.t.DocumentFolder() + "Profile.save");
        mValue value;
        CJSONWrapper(nullptr).ParseJSONData(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), value, true);
        // A root that is not an object gives an empty array; an object without the key makes at()
        // throw.
        return value.type() == obj_type ? value.get_obj().at("FakeSubscriptionArray").get_array() : mArray();
    }

    void NextSecond() { world.clock.monotonicSeconds += 1.0; }

    ProfileRegistry world;
};
} // namespace

TEST_F(FakeSubscriptionTest, ASaverPlanReplacesTheOldOneAndIsSaved)
{
    // The fields are kind, awards left and last collection in server milliseconds. Activating 2 or
    // 0 must leave kind 1 at 4 awards and write no file.
    Profile().FakeSubscriptionArray = {{0, 3, 500}, {1, 4, 1'700'000'000'000}};
    Plans().ActivatePlan(2);
    Plans().ActivatePlan(0);
    EXPECT_EQ(Plans().GetAwardsRemaining(1), 4);
    EXPECT_FALSE(world.t.folder.Exists(world.t.DocumentFolder() + "Profile.save"));

    Plans().ActivatePlan(1);
    ASSERT_NE(Plans().GetRecord(1), nullptr);
    // Activation resets the record in place: 4 awards become 30 and the collection time goes back
    // to 0, while the array keeps its two entries.
    EXPECT_EQ(*Plans().GetRecord(1), (SFakeSubscription{1, 30, 0}));
    EXPECT_EQ(Profile().FakeSubscriptionArray.size(), 2u);
    const mArray saved = SavedPlans();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1].get_obj().at("FakeSubAwardsRemaining").get_int(), 30);
    EXPECT_EQ(saved[1].get_obj().at("FakeSubLastCollected").get_int(), 0);

    NextSecond();
    Plans().Start(1); // the same operation under the shop's name
    EXPECT_EQ(Profile().FakeSubscriptionArray.size(), 2u);
    EXPECT_EQ(Plans().GetRecord(2), nullptr);
    EXPECT_EQ(Plans().GetAwardsRemaining(2), 0);
}

TEST_F(FakeSubscriptionTest, AnAwardIsDueADayAfterTheLastOne)
{
    const int64_t last = world.clock.serverTimeMs;
    Profile().FakeSubscriptionArray = {{0, 30, 0}, {1, 30, last}};
    struct Case
    {
        int64_t after;
        bool due;
    };
    // A day is 86,400,000 ms and the bound is inclusive: one millisecond short is not due, the
    // exact value is. A clock 5 ms behind the last collection is not due either.
    for (const Case& c : {Case{0, false}, Case{86'399'999, false}, Case{86'400'000, true}, Case{-5, false}})
    {
        world.clock.serverTimeMs = last + c.after;
        EXPECT_EQ(Plans().IsAwardDue(1), c.due) << c.after;
        EXPECT_EQ(Plans().IsAnyAwardDue(), c.due) << c.after;
        EXPECT_EQ(Profile().IsSubscriptionAwardDue(), c.due) << c.after;
        EXPECT_EQ(Plans().GetPendingReward().ZedezoMoney, c.due ? 200 : 0) << c.after;
        EXPECT_FALSE(Plans().IsAwardDue(0)); // kind 0 never pays
    }
    Plans().GetRecord(1)->FakeSubAwardsRemaining = 0;
    EXPECT_FALSE(Plans().IsAwardDue(1));
    Profile().FakeSubscriptionArray.clear();
    EXPECT_FALSE(Plans().IsAnyAwardDue());
    EXPECT_TRUE(Plans().GetPendingReward().IsEmpty());
}

TEST_F(FakeSubscriptionTest, CollectingPaysOneAwardADayUntilThePlanEnds)
{
    // Both receivers exist before the activation, so the single event found later also shows that
    // activating sent none.
    ReceivedEvents<CZedezoMoneyEarned> earned(world.events);
    ReceivedEvents<CZedezoMoneyUpdated> updated(world.events);
    Plans().ActivatePlan(1);

    // Bought a moment ago, the first award is due at once.
    NextSecond();
    Plans().CollectAwards();
    EXPECT_EQ(Profile().ZedezoMoney, 200u);
    EXPECT_EQ(Plans().GetAwardsRemaining(1), 29);
    EXPECT_EQ(Plans().GetRecord(1)->FakeSubLastCollected, world.clock.serverTimeMs);
    EXPECT_EQ(SavedPlans()[0].get_obj().at("FakeSubAwardsRemaining").get_int(), 29);
    ASSERT_EQ(earned.events.size(), 1u);
    EXPECT_EQ(earned.events[0].m_amount, 200u);
    ASSERT_EQ(updated.events.size(), 1u);
    EXPECT_EQ(updated.events[0].m_zedezoMoney, 200);

    // Not again the same day; two days later, one award only.
    NextSecond();
    Plans().CollectAwards();
    EXPECT_EQ(Profile().ZedezoMoney, 200u);
    world.clock.serverTimeMs += 2 * 86'400'000;
    EXPECT_TRUE(Plans().AwardOne(1));
    // The first call moves the last collection to now, so the second missed day is not paid.
    EXPECT_FALSE(Plans().AwardOne(1));
    EXPECT_EQ(Plans().GetAwardsRemaining(1), 28);

    // The last award ends the plan.
    Plans().GetRecord(1)->FakeSubAwardsRemaining = 1;
    world.clock.serverTimeMs += 86'400'000;
    NextSecond();
    Plans().CollectAwards();
    // Three awards of 200: the first, the one after two days, and the last, which takes the count
    // from 1 to 0 and removes the record.
    EXPECT_EQ(Profile().ZedezoMoney, 600u);
    EXPECT_EQ(Plans().GetRecord(1), nullptr);
    EXPECT_TRUE(SavedPlans().empty());
}
