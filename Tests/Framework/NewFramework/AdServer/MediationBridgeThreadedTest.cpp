#include "Tests/Framework/NewFramework/AdServer/MediationBridgeFixture.h"

#include <gtest/gtest.h>

// The SDK calls back from a worker thread: every report reaches the listeners on the main thread,
// at the event queue's next delivery.
TEST(MediationBridgeThreadedTest, CallbacksFromAWorkerThreadArriveOnTheMainThread)
{
    MediationWorld world;
    world.Sdk().SetCallbacksFromWorkerThread(true);
    world.Sdk().SetDelay(0.5f);
    world.AddMediation("zedezomoney");
    world.AddMediation("interstitial", ADFORMAT_INTERSTITIAL);
    ThreadNotingListener listener(&world.ads);
    ASSERT_TRUE(world.ads.FetchAds("zedezomoney", ""));
    ASSERT_TRUE(world.ads.ShowAds("zedezomoney", ""));
    world.controller.Finish();
    ASSERT_TRUE(world.ads.FetchAds("interstitial", ""));
    world.Sdk().Process(1.0f);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"available", "started"}));
    world.events.ProcessQueuedEvents();
    EXPECT_EQ(listener.heard,
              (std::vector<std::string>{"available", "started", "reward 25", "ended", "available"}));
    const std::thread::id main = std::this_thread::get_id();
    for (const std::thread::id& thread : listener.threads)
        EXPECT_EQ(thread, main);
}
