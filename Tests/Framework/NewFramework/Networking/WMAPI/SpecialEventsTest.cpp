/*
 * Feeds CSpecialEvents with lists built in memory and checks its lookups, its reading of entries,
 * the set of changed types that a load returns, and the copy kept on disk. Lists go in through
 * LoadSpecialEventList or the cache, and the queries then hand out pointers to the stored events.
 * A constructed object is also what GetInstance returns until it is destroyed, so the tests keep
 * one alive at a time.
 */
#include "Networking/WMAPI/SpecialEvents.h"

#include "Support/LogCapture.h"
#include "Support/TestFileIO.h"

#include <gtest/gtest.h>

using namespace json_spirit;

namespace
{
// Builds an entry with empty rewards and metadata, so a test adds, spoils or erases just the field
// it is about.
mObject Event(const std::string& type, const std::string& id, uint64_t start, uint64_t end)
{
    return mObject{{"type", type}, {"id", id},         {"start", start},
                   {"end", end},   {"rewards", mArray()}, {"metadata", mObject()}};
}

// Leaves out the events of one type, as a game does for types it shows nowhere.
class SkippingEvents : public CSpecialEvents
{
public:
    // Returning null keeps the event out of the store; the load goes on with the other entries.
    std::unique_ptr<SpecialEvent> CreateEvent(const std::string& type, const mObject& object) override
    {
        return type == "zlt5_news" ? nullptr : CSpecialEvents::CreateEvent(type, object);
    }
};
} // namespace

TEST(SpecialEvents, FindsEventsByTypeTimeAndId)
{
    CSpecialEvents events;
    EXPECT_EQ(CSpecialEvents::GetInstance(), &events);
    // The later event is listed first, so finding "early" below has to come from the start times
    // and not from the list order.
    events.LoadSpecialEventList(mArray{Event("zlt5_boss", "late", 1500, 3000), Event("zlt5_boss", "early", 1000, 2000),
                                       Event("zlt5_od", "odyssey", 0, 500)});

    // Both ends count as active: 1000 is the start of "early" and 3000 the end of "late". At 2000
    // both run, and 999 and 3001 lie just outside.
    for (auto [time, active] : {std::pair{999u, false}, {1000u, true}, {2000u, true}, {3000u, true}, {3001u, false}})
        EXPECT_EQ(events.IsEventActive("zlt5_boss", time), active) << time;
    // Of two running at once, the one that began first.
    EXPECT_EQ(events.FindActiveEvent("zlt5_boss", 1600)->id, "early");
    // At 2500 "early" has been over since 2000, so the one that began second is found.
    EXPECT_EQ(events.GetActiveEventID("zlt5_boss", 2500), "late");
    EXPECT_EQ(events.GetActiveEventID("zlt5_boss", 5000), "");
    EXPECT_EQ(events.GetActiveEventsOfType("zlt5_boss", 1600).size(), 2u);
    EXPECT_EQ(events.GetEventsOfType("zlt5_boss").size(), 2u);
    EXPECT_EQ(events.FindEventByID("odyssey")->type, "zlt5_od"); // whatever its dates
    EXPECT_EQ(events.FindActiveEvent("zlt5_od", 1000), nullptr);
    EXPECT_EQ(events.FindEventByID("none"), nullptr);
    // Types are compared with case, so a capital B finds nothing.
    EXPECT_EQ(events.FindActiveEvent("zlt5_Boss", 1600), nullptr);
}

TEST(SpecialEvents, ReadsTheSharedFieldsAndSkipsBadEntries)
{
    CSpecialEvents events;
    mObject full = Event("zlt5_promo", "promo", 10, 20);
    full["metadata"] = mObject{{"targeturl", "https://example.invalid/promo"}};
    full["priority"] = 4;
    full["description"] = "A promotion";
    mObject topLevelUrl = Event("zlt5_promo", "plain", 10, 20);
    // The target address is read from the metadata alone; one at the top level leaves targetUrl
    // empty.
    topLevelUrl["targeturl"] = "https://example.invalid/ignored";
    mObject noId = Event("zlt5_promo", "", 10, 20);
    noId.erase("id");
    mObject badStart = Event("zlt5_promo", "bad", 10, 20);
    badStart["start"] = "soon";

    // The capture has to exist before the load, since the messages are written while the entries
    // are read.
    LogCapture log;
    events.LoadSpecialEventList(mArray{full, topLevelUrl, noId, badStart, mValue(7)});
    // Of five entries two remain: the one without an id, the one whose start is text and the bare
    // number 7 are dropped without ending the load.
    ASSERT_EQ(events.GetEventsOfType("zlt5_promo").size(), 2u);
    const CSpecialEvents::SpecialEvent& promo = *events.FindEventByID("promo");
    EXPECT_EQ(promo.targetUrl, "https://example.invalid/promo");
    EXPECT_EQ(promo.priority, 4);
    EXPECT_EQ(promo.description, "A promotion");
    EXPECT_EQ(events.FindEventByID("plain")->targetUrl, "");
    // A missing priority reads as 0 and is no error.
    EXPECT_EQ(events.FindEventByID("plain")->priority, 0);
    EXPECT_TRUE(log.Contains("Error reading property \"id\""));
    EXPECT_TRUE(log.Contains("Error reading property \"start\""));
}

TEST(SpecialEvents, ReportsTheTypesThatChanged)
{
    SkippingEvents events;
    const mArray first{Event("zlt5_boss", "boss", 0, 10), Event("zlt5_news", "news", 0, 10),
                       Event("zlt5_od", "odyssey", 0, 10)};
    // On the first load there is nothing to compare with, so each type in the list counts as
    // changed.
    EXPECT_EQ(events.LoadSpecialEventList(first), (std::set<std::string>{"zlt5_boss", "zlt5_news", "zlt5_od"}));
    // A type left out of the list still counts in the changes.
    EXPECT_EQ(events.GetEventsOfType("zlt5_news").size(), 0u);
    const CSpecialEvents::SpecialEvent* boss = events.FindEventByID("boss");

    // The same list again changes nothing, and the pointer taken before stays valid because
    // unchanged events are not rebuilt.
    EXPECT_TRUE(events.LoadSpecialEventList(first).empty());
    EXPECT_EQ(events.FindEventByID("boss"), boss); // the same objects

    mArray described = first;
    // One differing field is enough to report the type, and only that type.
    described[0].get_obj()["description"] = "New boss";
    EXPECT_EQ(events.LoadSpecialEventList(described), (std::set<std::string>{"zlt5_boss"}));

    mArray changed = described;
    // Index 2 is the only "zlt5_od" entry; a type that vanishes from the list is reported as
    // changed too.
    changed.erase(changed.begin() + 2);
    EXPECT_EQ(events.LoadSpecialEventList(changed), (std::set<std::string>{"zlt5_od"}));

    // Something that is no list keeps the events and their hashes, so the list loaded before it
    // is still the current one.
    boss = events.FindEventByID("boss");
    // A string, a lone object and a null value each stand for a list that is not an array.
    for (const mValue& broken : {mValue("broken"), mValue(mObject{{"type", "zlt5_boss"}}), mValue()})
    {
        EXPECT_TRUE(events.LoadSpecialEventList(broken).empty());
        EXPECT_EQ(events.FindEventByID("boss"), boss);
    }
    // Had the broken values cleared the hashes, this load would report the types again and build
    // new objects.
    EXPECT_TRUE(events.LoadSpecialEventList(changed).empty());
    EXPECT_EQ(events.FindEventByID("boss"), boss);
    EXPECT_EQ(events.GetEventsOfType("zlt5_od").size(), 0u);
}

TEST(SpecialEvents, EventsThatStartTogetherKeepTheirListOrder)
{
    CSpecialEvents events;
    mArray list;
    // Seventeen equal starts, because sort routines often handle short ranges by insertion, which
    // keeps ties in order even where the sort as a whole does not promise it.
    for (const char* id : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q"})
        list.push_back(Event("zlt5_boss", id, 100, 200));
    // Added last but starting at 50, so it has to move to the front.
    list.push_back(Event("zlt5_boss", "first", 50, 200));
    events.LoadSpecialEventList(list);
    std::vector<std::string> order;
    for (const CSpecialEvents::SpecialEvent* event : events.GetEventsOfType("zlt5_boss"))
        order.push_back(event->id);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l",
                                               "m", "n", "o", "p", "q"}));
    EXPECT_EQ(events.FindActiveEvent("zlt5_boss", 150)->id, "first");
}

TEST(SpecialEvents, KeepsTheListForTheNextStart)
{
    TestFileIO t;
    EXPECT_FALSE(CSpecialEvents::HasCachedEventList(t.io.get()));
    const mArray list{Event("zlt5_boss", "boss", 0, 10)};
    CSpecialEvents::SaveEventList(t.io.get(), list);
    EXPECT_TRUE(CSpecialEvents::HasCachedEventList(t.io.get()));
    // The cached list is stored with the six-character JZDATA header and not as bare JSON text.
    EXPECT_EQ(t.folder.Read(t.DocumentFolder() + CSpecialEvents::CachedListFile).substr(0, 6), "JZDATA");
    {
        // The inner scope destroys this object, so the instance is gone before the next one is
        // made below.
        CSpecialEvents events;
        events.LoadCachedEventList(t.io.get());
        EXPECT_NE(events.FindEventByID("boss"), nullptr);
    }
    EXPECT_EQ(CSpecialEvents::GetInstance(), nullptr);

    // The next list replaces it as a save file is replaced: the old one is no damaged file.
    CSpecialEvents::SaveEventList(t.io.get(), mArray{Event("zlt5_boss", "next", 0, 10)});
    EXPECT_FALSE(std::filesystem::exists(t.folder / (t.DocumentFolder() + CSpecialEvents::CachedListFile + ".corrupt")));
    CSpecialEvents events;
    events.LoadCachedEventList(t.io.get());
    EXPECT_NE(events.FindEventByID("next"), nullptr);
    EXPECT_EQ(events.FindEventByID("boss"), nullptr);
}
