/*
 * Checks collectible and hunt events: how their metadata is read, and how they then answer
 * questions about a day, a map or a difficulty. The helpers build an element, which goes either
 * straight into a constructor or through the event list, where the type string picks the class.
 * Keys are read in a fixed order and the first error ends the reading, so what stands before it is
 * kept and what follows keeps its default. Events in the list are looked up by id and seen through
 * borrowed pointers.
 */
#include "Game/Events/ZLT5SpecialEvents.h"

#include "Loc/Loc.h"
#include "Support/LogCapture.h"
#include "Support/TestFileIO.h"
#include "Support/TestJson.h"

#include <gtest/gtest.h>

using namespace json_spirit;

namespace
{
constexpr uint64_t Start = 1'700'000'000'000;
constexpr uint64_t OneDayMs = 86'400'000;

// The end is the last millisecond of the last day, not the first one after it. With 40 days the
// valid day indexes are 0 to 39.
mObject Element(const std::string& type, const mObject& metadata, uint64_t days = 40)
{
    return mObject{{"type", type},        {"id", type + "_1"},
                   {"start", Start},      {"end", Start + days * OneDayMs - 1},
                   {"rewards", mArray()}, {"metadata", metadata}};
}

// Three map lists, the middle one with two maps, let a test tell by the map name which list a day
// has used.
mObject CollectibleValue(mObject rewardData)
{
    return mObject{{"value", mObject{{"rewarddata", std::move(rewardData)},
                                     {"mapsOnDayIndex", MapLists({{"a"}, {"b", "c"}, {"d"}})}}}};
}

// The second reward is an empty object and still counts, so the levels and the rewards both have
// two entries.
mObject RewardData()
{
    return mObject{{"reward_levels", mArray{10, 20}}, {"rewards", mArray{mObject{{"Tokens", 5}}, mObject()}}};
}
} // namespace

TEST(ZLT5SpecialEvents, BuildsTheKindOfEachType)
{
    CZLT5SpecialEvents events;
    events.LoadSpecialEventList(mArray{Element("zlt5_collectible", CollectibleValue(RewardData())),
                                       Element("zlt5_puffethunt", mObject{{"rewardTiers", mObject()}}),
                                       Element("zlt5_od", mObject())});
    using Kind = CZLT5SpecialEvents;
    EXPECT_NE(dynamic_cast<const Kind::CollectibleEvent*>(events.FindEventByID("zlt5_collectible_1")),
              nullptr);
    EXPECT_NE(dynamic_cast<const Kind::PuffetHuntEvent*>(events.FindEventByID("zlt5_puffethunt_1")), nullptr);
    const CSpecialEvents::SpecialEvent* odyssey = events.FindEventByID("zlt5_od_1");
    // Must stop the test on null: dynamic_cast of null is null, so the two checks below would pass
    // for an event that was not found.
    ASSERT_NE(odyssey, nullptr);
    EXPECT_EQ(dynamic_cast<const Kind::CollectibleEvent*>(odyssey), nullptr);
    EXPECT_EQ(dynamic_cast<const Kind::PuffetHuntEvent*>(odyssey), nullptr);
    // The enum value is the index into Keys, so the two have to stay in the same order. A key
    // added to one alone shifts the entries behind it.
    EXPECT_EQ(std::string(SpecialEventType::Keys[SpecialEventType::MixNMatch]), "zlt5_mixnmatch");
}

TEST(ZLT5SpecialEvents, CollectibleDaysMapsAndRewards)
{
    mObject rewardData = RewardData();
    // Both arrays are shorter than the list of difficulties, so the tests below see given values
    // and defaults side by side.
    rewardData["rewardsForDifficulty"] = mArray{4, 6};
    rewardData["refreshTimeForDifficulty"] = mArray{60};
    const CZLT5SpecialEvents::CollectibleEvent event(
        Element("zlt5_collectible", CollectibleValue(rewardData)));
    EXPECT_EQ(event.rewardLevels, (std::vector<uint32_t>{10, 20}));
    EXPECT_EQ(event.rewards.size(), 2u);
    EXPECT_EQ(event.introSheet, "easter_update");
    EXPECT_EQ(event.introTexture, "easter_update");
    EXPECT_EQ(event.titleStringID, "");
    EXPECT_TRUE(event.usesDailyMaps);
    EXPECT_EQ(event.expiryTimer, 14400);

    // The index is the whole number of days since the start, and -1 outside the event. Both ends
    // belong to it: the end is 40 days less 1 ms after the start, which still divides down to 39,
    // and one millisecond later gives -1.
    const std::pair<uint64_t, int32_t> days[] = {{Start - 1, -1},
                                                 {Start, 0},
                                                 {Start + OneDayMs - 1, 0},
                                                 {Start + OneDayMs, 1},
                                                 {Start + 39 * OneDayMs, 39},
                                                 {event.end, 39},
                                                 {event.end + 1, -1}};
    for (const auto& [time, day] : days)
        EXPECT_EQ(event.GetDayIndex(time), day) << time - Start;

    // The day wraps around the three lists: 4 % 3 = 1 picks {"b", "c"}, while "d" belongs to index
    // 2.
    EXPECT_TRUE(event.IsMapOnDay(4, "c")); // the second list again
    EXPECT_FALSE(event.IsMapOnDay(4, "d"));
    EXPECT_TRUE(event.IsMapOnDay(2, "d"));

    // Difficulties 0 and 1 come from the metadata. 2 and 3 lie past the end of the array and fall
    // back to their own defaults, 3 and 5. Indexes that are no difficulty give 0.
    const std::pair<int32_t, uint32_t> rewards[] = {{0, 4}, {1, 6}, {2, 3}, {3, 5}, {4, 0}, {-1, 0}};
    for (const auto& [difficulty, count] : rewards)
        EXPECT_EQ(event.GetRewardsForDifficulty(difficulty), count) << difficulty;
    EXPECT_EQ(event.GetRefreshTimeForDifficulty(0), 60u);
    // Unlike the rewards, a difficulty out of range gets the default 3600 here, not 0.
    EXPECT_EQ(event.GetRefreshTimeForDifficulty(7), 3600u);
    EXPECT_EQ(event.GetRefreshTimeForDifficulty(-2), 3600u);
}

TEST(ZLT5SpecialEvents, CollectibleValueTexts)
{
    TestFileIO t;
    auto write = [&](const std::string& name, const std::string& text)
    { t.folder.Write(TestFileIO::AssetFolder() + "Assets/Loc/" + name, text); };
    // The file attribute names the text file, so "English" must match the English.xml written
    // next. Both exist before CLoc is constructed on the same file access.
    write("Languages.xml", R"(<Languages><L lang="en" file="English">English</L></Languages>)");
    write("English.xml",
          R"(<LocData><Language><IDS><T id="LOC_EGG" l="0">egg</T><T id="LOC_EGGS" l="0">eggs</T>)"
          R"(</IDS></Language><FontDefinitions/></LocData>)");
    CLoc loc(t.io.get());
    mObject metadata = CollectibleValue(RewardData());
    // get_obj() returns a reference, so the display data goes into the existing "value" object
    // beside the rewards. introTexture is left out to show that each display key has its own
    // default.
    metadata["value"].get_obj()["displayData"] = mObject{
        {"valueDescIDSingle", "LOC_EGG"}, {"valueDescIDMultiple", "LOC_EGGS"}, {"introSheet", "spring"}};
    const CZLT5SpecialEvents::CollectibleEvent event(Element("zlt5_collectible", metadata));
    EXPECT_EQ(event.introSheet, "spring");
    EXPECT_EQ(event.introTexture, "easter_update");
    // The singular text is for exactly 1; zero takes the plural one. The number is put in front of
    // the localized word.
    EXPECT_EQ(event.GetValueDescription(1, loc), "1 egg");
    EXPECT_EQ(event.GetValueDescription(0, loc), "0 eggs");
    EXPECT_EQ(event.GetValueDescription(3, loc), "3 eggs");
}

TEST(ZLT5SpecialEvents, CollectibleWithoutItsRequiredKeysKeepsWhatItRead)
{
    LogCapture log;
    mObject noMaps = CollectibleValue(RewardData());
    noMaps["value"].get_obj().erase("mapsOnDayIndex");
    // A valid timer that must have no effect: it is read after the missing mapsOnDayIndex, where
    // reading has already stopped.
    noMaps["value"].get_obj()["ExpiryTimer"] = 60;
    const CZLT5SpecialEvents::CollectibleEvent partial(Element("zlt5_collectible", noMaps));
    EXPECT_TRUE(log.Contains("JSON Error : CollectibleEvent : Error reading property \"mapsOnDayIndex\""));
    EXPECT_EQ(partial.rewardLevels.size(), 2u);
    EXPECT_TRUE(partial.mapsOnDayIndex.empty());
    EXPECT_EQ(partial.expiryTimer, 14400); // read after the failing key
    // With no lists there is nothing to wrap the day around, so the answer must be false before
    // any remainder is taken.
    EXPECT_FALSE(partial.IsMapOnDay(0, "a"));

    mObject wrongType = CollectibleValue(RewardData());
    // A string where a bool is expected. The map lists are read before this key, so all three
    // survive.
    wrongType["value"].get_obj()["UsesDailyMaps"] = "yes";
    const CZLT5SpecialEvents::CollectibleEvent mistyped(Element("zlt5_collectible", wrongType));
    EXPECT_TRUE(log.Contains("Error reading property \"UsesDailyMaps\""));
    EXPECT_EQ(mistyped.mapsOnDayIndex.size(), 3u);

    // The list keeps such an event.
    CZLT5SpecialEvents events;
    // Even the "value" object is missing here. The constructor handles the error itself, so
    // loading goes on and the event can be found.
    events.LoadSpecialEventList(mArray{Element("zlt5_collectible", mObject())});
    EXPECT_NE(events.FindEventByID("zlt5_collectible_1"), nullptr);
}

TEST(ZLT5SpecialEvents, PuffetHuntRoundsTiersAndRotation)
{
    LogCapture log;
    // The largest round lies below the smallest, two tiers are missing, and the two present are
    // incomplete. This shows that gaps are filled value by value, not tier by tier.
    const mObject metadata{
        {"puffetType", "Golden"},
        {"roundRangeMin", 50},
        {"roundRangeMax", 45},
        {"mapsRotation", MapLists({{"a"}, {"b"}, {"c"}})},
        {"rewardTiers", mObject{{"Easy", mObject{{"mmMaxDrop", 20}, {"agents", mArray{"MeerkatSpy"}}}},
                                {"Hard", mObject{{"mmMinDrop", 9}, {"mmAvailable", 300}}}}}};
    const CZLT5SpecialEvents::PuffetHuntEvent hunt(Element("zlt5_puffethunt", metadata));
    EXPECT_EQ(hunt.roundRangeMin, 50u);
    // A maximum below the minimum is replaced by the minimum plus one: 50 + 1 = 51.
    EXPECT_EQ(hunt.roundRangeMax, 51u);
    EXPECT_TRUE(log.Contains("Puffet Hunt :  Invalid max round set"));
    EXPECT_EQ(hunt.rankUnlock, 25u);
    EXPECT_EQ(hunt.respawnTimerSecs, 14400u);
    // Easy gives just its maximum, so the minimum 7 is the default; Hard gives its minimum and
    // keeps the default maximum 15. Small whole numbers are exact in float, so plain equality
    // works.
    EXPECT_EQ(hunt.GetMMDropRange(0), std::make_pair(7.0f, 20.0f));
    EXPECT_EQ(hunt.rewardTiers[0].agents, std::vector<std::string>{"MeerkatSpy"});
    EXPECT_EQ(hunt.GetMMDropRange(2), std::make_pair(9.0f, 15.0f));
    EXPECT_EQ(hunt.GetMMAvailable(2), 300u);
    // A missing tier is reported but still answers with the default 150. An index past the four
    // tiers gives 0.
    EXPECT_EQ(hunt.GetMMAvailable(1), 150u);
    EXPECT_TRUE(log.Contains("Puffet Hunt :  Rewards not found for difficulty (Medium)"));
    EXPECT_TRUE(log.Contains("Puffet Hunt :  Rewards not found for difficulty (Zarodazeze)"));
    EXPECT_EQ(hunt.GetMMAvailable(4), 0u);

    EXPECT_TRUE(hunt.IsRewardAvailableForMap("b", 1));
    // The rotation repeats like the daily maps: 4 % 3 = 1 is the list with "b".
    EXPECT_TRUE(hunt.IsRewardAvailableForMap("b", 4));
    EXPECT_FALSE(hunt.IsRewardAvailableForMap("a", 4));

    // Missing maps and missing tiers are both reported while the event is built. Asking for a map
    // afterwards gives false and logs again instead of wrapping by zero.
    const CZLT5SpecialEvents::PuffetHuntEvent noMaps(Element("zlt5_puffethunt", mObject()));
    EXPECT_TRUE(log.Contains("Puffet Hunt :  No maps set for event! "));
    EXPECT_TRUE(log.Contains("JSON Error : PuffetHuntEvent : Error reading property \"rewardTiers\""));
    EXPECT_FALSE(noMaps.IsRewardAvailableForMap("a", 0));
    EXPECT_TRUE(log.Contains("No maps in rotation for event"));
}

// Only an exact key of the game's own kinds makes one; every other key keeps the plain record.
TEST(ZLT5SpecialEvents, OtherKeysAndCaseChangedKeysGiveThePlainRecord)
{
    CZLT5SpecialEvents events;
    // Takes the keys ahead of Collectible in the enum, so the test relies on the plain kinds
    // standing before it. A plain key added there is covered without a change here.
    std::vector<std::string> keys(SpecialEventType::Keys,
                                  SpecialEventType::Keys + SpecialEventType::Collectible);
    keys.push_back("ZLT5_Collectible");
    keys.push_back("zlt5_puffetHunt");
    for (const std::string& key : keys)
    {
        SCOPED_TRACE(key);
        // The metadata would suit a collectible, which shows that the key alone decides the class.
        const std::unique_ptr<CSpecialEvents::SpecialEvent> made =
            events.CreateEvent(key, Element(key, CollectibleValue(RewardData())));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(dynamic_cast<const CZLT5SpecialEvents::CollectibleEvent*>(made.get()), nullptr);
        EXPECT_EQ(dynamic_cast<const CZLT5SpecialEvents::PuffetHuntEvent*>(made.get()), nullptr);
    }
}
