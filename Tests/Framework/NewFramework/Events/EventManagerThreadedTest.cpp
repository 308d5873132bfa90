/*
 * Sends events to observers that write their names into a shared trace, so order, repetition and
 * absence of deliveries show up in one vector. The fixture empties the trace and zeroes a count of
 * live events before a test, then requires the count to be zero again, which exposes an event that
 * was leaked or deleted twice. Handlers can run an action in the middle of a delivery, and several
 * tests use it to change subscriptions, send nested events or queue new ones. Queued events wait
 * until ProcessQueuedEvents is called, and one test fills the queue from other threads meanwhile.
 */
#include "Events/Observer.h"

#include <atomic>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
// Has no lock, so handlers must run in the thread that calls SendEvent or ProcessQueuedEvents. The
// sender threads below just queue and don't touch it.
std::vector<std::string> eventTrace;
// Atomic because sender threads construct events while the test thread is deleting delivered ones.
std::atomic<int> liveEvents{0};

struct PingEvent : IEvent
{
    PingEvent() { ++liveEvents; }
    ~PingEvent() override { --liveEvents; }
};
// Adds a distinct type and nothing else; the count is kept by the base's constructor and
// destructor.
struct DerivedPingEvent : PingEvent
{
};
// Being persistent keeps it in the queue over several frames while nobody listens. A direct send
// with no observer still deletes it.
struct StickyEvent : IEvent
{
    StickyEvent() { ++liveEvents; }
    ~StickyEvent() override { --liveEvents; }
    bool IsPersistent() const override { return true; }
};

// Records its name for each event and runs an optional action inside the handler.
template <typename T> struct Recorder : CObserver<T>
{
    explicit Recorder(std::string n) : name(std::move(n)) {}
    void HandleEvent(T* event, bool& consumed) override
    {
        eventTrace.push_back(name);
        // Runs after the name is recorded, so in a nested send the outer delivery's name comes
        // first in the trace.
        if (action)
            action();
        // Written after the action, so an action that changes `consume` affects the delivery in
        // progress.
        consumed = consume;
    }
    std::string name;
    bool consume = false;
    std::function<void()> action;
};

class EventManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        eventTrace.clear();
        liveEvents = 0;
    }
    // Runs before the manager member is destroyed, so an event still waiting in its queue counts
    // as alive and fails the test.
    void TearDown() override { EXPECT_EQ(liveEvents, 0); }
    CEventManager manager;
};
} // namespace

TEST_F(EventManagerTest, DeliversInSubscriptionOrderUntilConsumed)
{
    Recorder<PingEvent> x("x"), y("y");
    x.Subscribe(&manager);
    y.Subscribe(&manager);
    y.Subscribe(&manager); // a second subscription keeps one entry
    // The pointer form hands the event over: nothing here deletes it, and the zero count in
    // TearDown shows that the manager did.
    manager.SendEvent(new PingEvent);
    EXPECT_EQ(eventTrace, (std::vector<std::string>{"x", "y"}));

    eventTrace.clear();
    x.consume = true;
    manager.SendEvent(new PingEvent);
    EXPECT_EQ(eventTrace, std::vector<std::string>{"x"});

    eventTrace.clear();
    manager.SendEvent(new DerivedPingEvent); // exact type only
    // A null event is accepted and reaches no handler.
    manager.SendEvent(nullptr);
    EXPECT_TRUE(eventTrace.empty());
}

TEST_F(EventManagerTest, AnEventTheSenderKeepsIsDeliveredAsAnOwnedOneAndNotDeleted)
{
    Recorder<PingEvent> x("x"), y("y"), late("late");
    x.Subscribe(&manager);
    y.Subscribe(&manager);
    {
        // Lives on the stack, so a delete by the manager would be an error; the count of 1 after
        // the first send shows it was left alone.
        PingEvent kept;
        x.action = [&] { late.Subscribe(&manager); }; // waits for the end of the delivery
        manager.SendEvent(kept);
        x.action = nullptr;
        EXPECT_EQ(liveEvents, 1);
        // From here x stops the event, so neither y nor late, which is subscribed by now, appears
        // for the next two sends.
        x.consume = true;
        manager.SendEvent(kept);
        // A temporary takes the by-reference form too and dies at the end of this statement.
        manager.SendEvent(PingEvent());
    }
    EXPECT_EQ(eventTrace, (std::vector<std::string>{"x", "y", "x", "x"}));
}

// Observer lists are kept at hand per type: a type first sent with no observers, one that gains
// its first observer during a delivery, and more types than the manager keeps at hand all reach
// the right observers.
template <int N> struct NumberedEvent : IEvent
{
};

// The comma fold sends the types one after another in ascending order of N, which the expected
// trace relies on.
template <int... N> void SendEachNumberedEvent(CEventManager& manager, std::integer_sequence<int, N...>)
{
    (manager.SendEvent(new NumberedEvent<N>), ...);
}

template <int... N>
void ExpectEachNumberedEventReachesItsObserver(CEventManager& manager,
                                               std::integer_sequence<int, N...> numbers)
{
    // The recorders have different types, so they live in a tuple, each built from its number as
    // its name.
    std::tuple<Recorder<NumberedEvent<N>>...> recorders{std::to_string(N)...};
    std::apply([&](auto&... recorder) { (recorder.Subscribe(&manager), ...); }, recorders);
    eventTrace.clear();
    SendEachNumberedEvent(manager, numbers);
    // The second round revisits the types after the whole sequence has gone by. For N = 0, 1, 2
    // the trace must read 0 1 2 0 1 2.
    SendEachNumberedEvent(manager, numbers);
    const std::vector<std::string> once{std::to_string(N)...};
    std::vector<std::string> expected = once;
    expected.insert(expected.end(), once.begin(), once.end());
    EXPECT_EQ(eventTrace, expected);
}

TEST_F(EventManagerTest, EachTypeReachesItsOwnObserversWhenTheyCame)
{
    manager.SendEvent(new PingEvent); // nobody listens yet
    Recorder<PingEvent> ping("ping");
    ping.Subscribe(&manager);
    manager.SendEvent(new PingEvent);
    EXPECT_EQ(eventTrace, std::vector<std::string>{"ping"});

    Recorder<StickyEvent> sticky("sticky");
    // Nobody listens yet, and being persistent doesn't save a directly sent event: the final trace
    // holds a single "sticky", from the later send.
    manager.SendEvent(new StickyEvent);
    ping.action = [&] { sticky.Subscribe(&manager); };
    manager.SendEvent(new PingEvent);
    ping.action = nullptr;
    manager.SendEvent(new StickyEvent);
    EXPECT_EQ(eventTrace, (std::vector<std::string>{"ping", "ping", "sticky"}));

    // The first pass sends twice TypeSlots types with no observers; the same types then get
    // observers and must not be treated as unobserved.
    SendEachNumberedEvent(manager, std::make_integer_sequence<int, 2 * CEventManager::TypeSlots>());
    ExpectEachNumberedEventReachesItsObserver(
        manager, std::make_integer_sequence<int, 2 * CEventManager::TypeSlots>());
}

TEST_F(EventManagerTest, SubscriptionChangesDuringDeliveryWaitForTheOutermostDelivery)
{
    Recorder<PingEvent> first("first"), late("late"), leaver("leaver"), returner("returner");
    first.Subscribe(&manager);
    leaver.Subscribe(&manager);
    returner.Subscribe(&manager);
    first.action = [&]
    {
        late.Subscribe(&manager);
        leaver.Unsubscribe(&manager);
        returner.Unsubscribe(&manager);
        returner.Subscribe(&manager); // keeps its old place, still receives the event in flight
    };
    manager.SendEvent(new PingEvent);
    // Leaver is skipped at once although its turn had not come, while late misses the event that
    // was in flight when it joined.
    EXPECT_EQ(eventTrace, (std::vector<std::string>{"first", "returner"}));

    eventTrace.clear();
    first.action = nullptr;
    manager.SendEvent(new PingEvent);
    EXPECT_EQ(eventTrace, (std::vector<std::string>{"first", "returner", "late"}));
}

// Leaving from anywhere in a long list keeps the others' order, and a newcomer goes last, as
// the gaps left behind close up.
TEST_F(EventManagerTest, LeavingAnywhereInALongListKeepsTheOthersInOrder)
{
    // Held through pointers so that a growing vector doesn't move observers that are already
    // subscribed.
    std::vector<std::unique_ptr<Recorder<PingEvent>>> observers;
    for (int i = 0; i < 40; ++i)
    {
        observers.push_back(std::make_unique<Recorder<PingEvent>>(std::to_string(i)));
        observers.back()->Subscribe(&manager);
    }
    std::vector<std::string> expected;
    // Multiples of 3 and everything above 25 leave, 23 in total. The 17 that stay run 1, 2, 4, 5
    // and so on up to 25.
    for (int i = 0; i < 40; ++i)
        if (i % 3 == 0 || i > 25)
            observers[i]->Unsubscribe(&manager);
        else
            expected.push_back(std::to_string(i));
    observers[0]->Subscribe(&manager);
    observers[3]->Subscribe(&manager);
    observers[3]->Subscribe(&manager);
    expected.insert(expected.end(), {"0", "3"});
    manager.SendEvent(new PingEvent);
    EXPECT_EQ(eventTrace, expected);
}

// Changes made and undone within one delivery: what stands when it ends is what counts.
TEST_F(EventManagerTest, ChangesUndoneWithinADeliveryLeaveTheLastWord)
{
    Recorder<PingEvent> first("first"), fickle("fickle"), newcomer("newcomer"), stayer("stayer");
    first.Subscribe(&manager);
    fickle.Subscribe(&manager);
    stayer.Subscribe(&manager);
    first.action = [&]
    {
        newcomer.Subscribe(&manager);
        newcomer.Unsubscribe(&manager); // never arrives
        fickle.Unsubscribe(&manager);
        fickle.Subscribe(&manager);
        fickle.Unsubscribe(&manager); // gone after all
    };
    manager.SendEvent(new PingEvent);
    EXPECT_EQ(eventTrace, (std::vector<std::string>{"first", "stayer"}));

    eventTrace.clear();
    first.action = nullptr;
    // The removal took effect when the delivery ended, so the old place between first and stayer
    // is lost.
    fickle.Subscribe(&manager); // subscribes anew, behind the others
    manager.SendEvent(new PingEvent);
    EXPECT_EQ(eventTrace, (std::vector<std::string>{"first", "stayer", "fickle"}));
}

TEST_F(EventManagerTest, UnsubscribedObserverMissesNestedSendsOfTheSameDelivery)
{
    Recorder<PingEvent> a("a"), b("b");
    a.Subscribe(&manager);
    b.Subscribe(&manager);
    int depth = 0;
    a.action = [&]
    {
        // Stops the recursion: the nested send calls a again, which finds depth at 1 and sends
        // nothing more.
        if (depth++ == 0)
        {
            b.Unsubscribe(&manager);
            manager.SendEvent(new PingEvent);
        }
    };
    manager.SendEvent(new PingEvent);
    EXPECT_EQ(eventTrace, (std::vector<std::string>{"a", "a"}));
}

TEST_F(EventManagerTest, DestroyingAnObserverDuringDeliveryDeactivatesIt)
{
    auto doomed = std::make_unique<Recorder<PingEvent>>("doomed");
    Recorder<PingEvent> killer("killer");
    killer.Subscribe(&manager);
    doomed->Subscribe(&manager);
    // Destroys the observer whose turn comes next, while the manager is still going through the
    // list.
    killer.action = [&] { doomed.reset(); };
    manager.SendEvent(new PingEvent);
    EXPECT_EQ(eventTrace, std::vector<std::string>{"killer"});
}

TEST_F(EventManagerTest, QueuedEventsArriveOnceAFrame)
{
    Recorder<PingEvent> ping("ping");
    ping.Subscribe(&manager);
    bool requeued = false;
    ping.action = [&]
    {
        if (!requeued)
        {
            requeued = true;
            // The ProcessQueuedEvents call in progress must not pick this up, or a handler that
            // requeues would keep a frame from ending.
            manager.QueueEvent(new PingEvent); // lands in the next frame
        }
    };
    manager.QueueEvent(new PingEvent);
    manager.QueueEvent(nullptr);
    EXPECT_TRUE(eventTrace.empty());
    manager.ProcessQueuedEvents();
    EXPECT_EQ(eventTrace, std::vector<std::string>{"ping"});
    manager.ProcessQueuedEvents();
    EXPECT_EQ(eventTrace, (std::vector<std::string>{"ping", "ping"}));
}

TEST_F(EventManagerTest, PersistentQueuedEventWaitsForAReceiver)
{
    manager.QueueEvent(new StickyEvent);
    manager.QueueEvent(new PingEvent); // nobody listens: deleted
    manager.ProcessQueuedEvents();
    manager.ProcessQueuedEvents();
    // Two frames without listeners removed the ping and kept the sticky event. Its later delivery
    // deletes it, as TearDown checks.
    EXPECT_EQ(liveEvents, 1);
    Recorder<StickyEvent> sticky("sticky");
    sticky.Subscribe(&manager);
    manager.ProcessQueuedEvents();
    EXPECT_EQ(eventTrace, std::vector<std::string>{"sticky"});
}

TEST_F(EventManagerTest, OtherThreadsQueueWhileTheMainThreadDelivers)
{
    Recorder<PingEvent> ping("ping");
    ping.Subscribe(&manager);
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t)
        senders.emplace_back(
            [&]
            {
                for (int i = 0; i < 250; ++i)
                    manager.QueueEvent(new PingEvent);
            });
    size_t delivered = 0;
    // Four threads queue 250 events apiece, so the loop ends once 1000 have arrived. The trace is
    // read between deliveries on this same thread.
    while (delivered < 1000)
    {
        manager.ProcessQueuedEvents();
        delivered = eventTrace.size();
        std::this_thread::yield();
    }
    for (auto& sender : senders)
        sender.join();
    // With the senders joined, one more pass would reveal duplicates by pushing the trace past
    // 1000.
    manager.ProcessQueuedEvents();
    EXPECT_EQ(eventTrace.size(), 1000u);
}

TEST_F(EventManagerTest, UnsubscribingFromAnotherManagerReports)
{
    CEventManager other;
    Recorder<PingEvent> ping("ping");
    ping.Subscribe(&manager);
    // Clears the observer's own subscribed state but leaves its entry in the first manager, which
    // goes on delivering.
    ping.Unsubscribe(&other);
    EXPECT_FALSE(ping.IsSubscribed());
    manager.SendEvent(new PingEvent);
    EXPECT_EQ(eventTrace, std::vector<std::string>{"ping"}); // still listed with the first manager
    // Takes out the remaining entry before ping, a local, is destroyed ahead of the manager.
    ping.Unsubscribe(&manager);
}
