/*
 * Checks the profile's record of purchases, specialty buildings, lab and mastery, viewed items,
 * control scheme, language and promotions. The tests call the setters with repeated, empty and
 * out-of-range values, then read the result through the getters or the public fields. The control
 * scheme also depends on the input object in the registry, and a language change is seen through
 * an AnalyticsRecorder. The last test loads and writes JSON and needs no registry.
 */
#include "BaseApplication/Input.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Support/AnalyticsRecorder.h"
#include "Support/ProfileRegistry.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ProfileProducts, ProductsAreRecordedOnceAndUpgradesSwitchOnAndOff)
{
    ProfileRegistry world;
    CPlayerProfileV1& profile = world.Profile();
    // Registering a product also switches on the upgrade of the same name. The repeat and the
    // empty name add nothing to either list.
    profile.RegisterPremiumProduct("zlt5doublecashmode");
    profile.RegisterPremiumProduct("zlt5doublecashmode");
    profile.RegisterPremiumProduct("");
    EXPECT_TRUE(profile.HasRegisteredPremiumProduct("zlt5doublecashmode"));
    EXPECT_EQ(profile.PremiumProducts, std::vector<std::string>{"zlt5doublecashmode"});
    EXPECT_EQ(profile.GetPremiumUpgrades(), std::vector<std::string>{"zlt5doublecashmode"});

    // Switched off, the upgrade goes (every copy an old file held) and the purchase stays.
    profile.PremiumUpgrades.push_back("zlt5doublecashmode");
    profile.AddPremiumUpgrade("zlt5doublecashmode", false);
    EXPECT_FALSE(profile.HasPremiumUpgrade("zlt5doublecashmode"));
    EXPECT_TRUE(profile.HasRegisteredPremiumProduct("zlt5doublecashmode"));
    profile.AddPremiumUpgrade("zlt5healthybananas", true);
    EXPECT_TRUE(profile.HasPremiumUpgrade("zlt5healthybananas"));

    // Expiry times come in unsigned and are read back signed, so the largest unsigned value is
    // limited to INT64_MAX instead of turning negative. An unknown subscription reads as 0.
    profile.SetSubscriptions({{"zlt5doublecash_sub", 1'700'500'000'000}, {"huge", ~uint64_t(0)}});
    EXPECT_EQ(profile.GetSubscriptionExpiry("zlt5doublecash_sub"), 1'700'500'000'000);
    EXPECT_EQ(profile.GetSubscriptionExpiry("huge"), INT64_MAX);
    EXPECT_EQ(profile.GetSubscriptionExpiry("zlt5zedezomoneybooster_sub"), 0);
    // The call replaces the whole set, so an empty one removes both subscriptions.
    profile.SetSubscriptions({});
    EXPECT_TRUE(profile.GetSubscriptions().empty());
}

TEST(ProfileProducts, SpecialtyBuildingsLabAndMastery)
{
    ProfileRegistry world;
    CPlayerProfileV1& profile = world.Profile();
    // Level 0 means the building has not been bought; an owned one has a level from 1 to 4.
    EXPECT_EQ(profile.GetSpecialtyLevel("BombingRange.json"), 0);
    profile.SetSpecialtyLevel("BombingRange.json", 3); // not bought: nothing
    profile.SetSpecialtyActive("BombingRange.json", true);
    EXPECT_FALSE(profile.HasSpecialty("BombingRange.json"));
    EXPECT_TRUE(profile.GetSpecialtyBuildings().empty());

    profile.AddSpecialty("BombingRange.json");
    EXPECT_EQ(profile.GetSpecialtyLevel("BombingRange.json"), 1);
    // Levels outside 1 to 4 are limited to the nearest end: 9 becomes 4 and 0 becomes 1, so
    // setting a level cannot take the building away.
    for (auto [level, kept] : {std::pair{3, 3}, {9, 4}, {0, 1}, {2, 2}})
    {
        profile.SetSpecialtyLevel("BombingRange.json", level);
        EXPECT_EQ(profile.GetSpecialtyLevel("BombingRange.json"), kept);
    }
    profile.AddSpecialty("BombingRange.json"); // bought already: the level stays
    EXPECT_EQ(profile.GetSpecialtyLevel("BombingRange.json"), 2);
    profile.AddSpecialty("IceFortress.json");
    // Switching on twice lists the building once, and IceFortress, bought but not switched on, is
    // not listed.
    profile.SetSpecialtyActive("BombingRange.json", true);
    profile.SetSpecialtyActive("BombingRange.json", true);
    EXPECT_EQ(profile.GetSpecialtyBuildings(), std::vector<std::string>{"BombingRange.json"});
    EXPECT_TRUE(profile.HasSpecialtyBuilding("BombingRange.json"));
    profile.SetSpecialtyActive("BombingRange.json", false);
    EXPECT_FALSE(profile.HasSpecialtyBuilding("BombingRange.json"));
    profile.SetSpecialtyActive("IceFortress.json", true);
    profile.ClearActiveSpecialties();
    EXPECT_TRUE(profile.GetSpecialtyBuildings().empty());

    // This getter returns a reference, so the starting value can be written through it.
    profile.GetLabXP("StartingLives") = 40.0f;
    profile.AddLabXP("StartingLives", 2.5f);
    // Negative and NaN amounts are ignored: 40 + 2.5 stays 42.5. A NaN let into the sum would make
    // it NaN for good.
    profile.AddLabXP("StartingLives", -100.0f);
    profile.AddLabXP("StartingLives", NAN);
    EXPECT_EQ(profile.GetLabXP("StartingLives"), 42.5f);
    EXPECT_EQ(profile.GetLabXP("SellAmount"), 0.0f);
    profile.SetLabItemActive("StartingLives", true);
    profile.SetLabItemActive("StartingLives", true);
    EXPECT_EQ(profile.GetLabItems(), std::vector<std::string>{"StartingLives"});
    EXPECT_TRUE(profile.IsLabItemActive("StartingLives"));
    profile.SetLabItemActive("StartingLives", false);
    EXPECT_FALSE(profile.IsLabItemActive("StartingLives"));

    EXPECT_EQ(profile.GetMaxLabLevel(), 8);
    // Mastery is held between 0 and 5, and each level raises the highest lab level by one above
    // the base of 8, so 6 gives 5 and a lab level of 13.
    for (auto [level, kept] : {std::pair{3, 3}, {6, 5}, {-1, 0}})
    {
        profile.SetMasteryLevel(level);
        EXPECT_EQ(profile.Mastery.UnlockedLevel, kept);
        EXPECT_EQ(profile.GetMaxLabLevel(), kept + 8);
    }
}

TEST(ProfileProducts, ViewedListsHoldEachIdOnce)
{
    ProfileRegistry world;
    CPlayerProfileV1& profile = world.Profile();
    // Ties a list to its setter and query through member pointers, so that the lists go through
    // the same checks.
    struct List
    {
        const char* name;
        std::vector<std::string> SPlayerProfileData::*field;
        void (CPlayerProfileV1::*set)(const std::string&);
        bool (CPlayerProfileV1::*has)(const std::string&) const;
    };
    const List lists[] = {
        {"generic unlocks", &SPlayerProfileData::ViewedGenericUnlocks, &CPlayerProfileV1::SetViewedGenericUnlock,
         &CPlayerProfileV1::HasViewedGenericUnlock},
        {"map unlocks", &SPlayerProfileData::ViewedMapUnlocks, &CPlayerProfileV1::AddViewedMapUnlock,
         &CPlayerProfileV1::HasViewedMapUnlock},
        {"tower unlocks", &SPlayerProfileData::ViewedTowerUnlocks, &CPlayerProfileV1::SetViewedTowerUnlock,
         &CPlayerProfileV1::HasViewedTowerUnlock},
        {"event info", &SPlayerProfileData::ViewedEventInfo, &CPlayerProfileV1::SetViewedEventInfo,
         &CPlayerProfileV1::HasViewedEventInfo},
    };
    for (const List& list : lists)
    {
        SCOPED_TRACE(list.name);
        EXPECT_FALSE((profile.*list.has)("first"));
        (profile.*list.set)("first");
        (profile.*list.set)("first");
        (profile.*list.set)("");
        EXPECT_TRUE((profile.*list.has)("first"));
        // The field itself is compared, because the query could not show a second copy or an empty
        // entry.
        EXPECT_EQ(profile.*list.field, std::vector<std::string>{"first"});
    }

    profile.SetViewedScreenHelp("CloudPrompt");
    // The second argument chooses between adding and removing; without it the call adds, so this
    // one is a repeat.
    profile.SetViewedScreenHelp("CloudPrompt", true);
    EXPECT_EQ(profile.ViewedScreenHelp, std::vector<std::string>{"CloudPrompt"});
    profile.SetViewedScreenHelp("CloudPrompt", false);
    EXPECT_FALSE(profile.HasViewedScreenHelp("CloudPrompt"));
}

TEST(ProfileProducts, ControlSchemeLanguageAndPromotions)
{
    ProfileRegistry world;
    CPlayerProfileV1& profile = world.Profile();
    EXPECT_EQ(profile.GetControlScheme(), 0);
    EXPECT_EQ(profile.ToggleControlScheme(), 1);
    CInput input;
    world.registry.m_pInput = &input;
    // A mouse touch changes the answer from 1 to 2 without a toggle: with the flag on, the scheme
    // depends on the last input.
    input.TouchBegan(0, 1, CInput::MouseTouchType, 10, 10, 1.0f);
    EXPECT_EQ(profile.GetControlScheme(), 2);
    // With the mouse in use the toggle goes between 2 and 0; ControlScheme itself stays a plain on
    // or off.
    EXPECT_EQ(profile.ToggleControlScheme(), 0);
    EXPECT_FALSE(profile.ControlScheme);
    EXPECT_EQ(profile.ToggleControlScheme(), 2);

    AnalyticsRecorder analytics;
    profile.SetLanguage("en");
    profile.SetLanguage("en");
    EXPECT_TRUE(analytics.queuedEvents.empty());
    // Only a real change of language queues an event, and it carries both the old code and the new
    // one.
    profile.SetLanguage("fr");
    EXPECT_EQ(profile.LanguageCode, "fr");
    ASSERT_EQ(analytics.queuedEvents.size(), 1u);
    EXPECT_EQ(analytics.queuedEvents[0].name, "Set Language");
    EXPECT_EQ(analytics.queuedEvents[0].parameters,
              (std::map<std::string, std::string>{{"Previous Language", "en"}, {"New Language", "fr"}}));

    EXPECT_EQ(profile.GetPromotionShowCount("promo_a"), 0);
    profile.AddPromotionShowCount("promo_a", 2);
    profile.AddPromotionShowCount("promo_a", 1);
    EXPECT_EQ(profile.GetPromotionShowCount("promo_a"), 3);
    // The count stops at 0: 3 - 10 would be -7.
    profile.AddPromotionShowCount("promo_a", -10);
    EXPECT_EQ(profile.GetPromotionShowCount("promo_a"), 0);
}

// Found by fuzzing the profile's reader: a specialty entry without its level read as level 0,
// below the smallest level, so the written file read back differently.
TEST(ProfileProducts, ASpecialtyWithoutItsLevelIsLeftOut)
{
    using namespace json_spirit;
    CPlayerProfileV1 profile;
    // One entry has no level and one has a text for it; both are dropped, while the valid entry
    // after them is still read.
    profile.ApplyJSON(
        mObject{{"Specialties", mArray{mObject{{"Type", "SpecialtySea.json"}},
                                       mObject{{"Type", "SpecialtyAir.json"}, {"Level", "x"}},
                                       mObject{{"Type", "SpecialtyLand.json"}, {"Level", 2}}}}});
    EXPECT_FALSE(profile.HasSpecialty("SpecialtySea.json"));
    EXPECT_FALSE(profile.HasSpecialty("SpecialtyAir.json"));
    EXPECT_EQ(profile.GetSpecialtyLevel("SpecialtyLand.json"), 2);
    CPlayerProfileV1 again;
    again.ApplyJSON(profile.ToJSON());
    // Comparing the two written forms shows that loading a written profile changes nothing more.
    EXPECT_EQ(again.ToJSON(), profile.ToJSON());
}
