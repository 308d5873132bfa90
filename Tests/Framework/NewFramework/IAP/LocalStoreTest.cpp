#include "IAP/LocalStore.h"
#include "BaseApplication/App.h"
#include "Events/EventManager.h"
#include "Support/AnalyticsRecorder.h"
#include "Support/LogCapture.h"
#include "Support/ProfileRegistry.h"
#include "Support/TestFileIO.h"

#include <gtest/gtest.h>

namespace
{
// Writes down what it hears; one delegate can be told to leave when it first hears anything.
struct RecordingDelegate : CStoreInterfaceDelegate
{
    void TransactionStarted() override { Hear("started"); }
    void ProductPurchaseCancelled(const std::string& reason) override { Hear("cancelled: " + reason); }
    void ProductPurchaseError(const SStoreError& error) override
    {
        Hear("error " + std::to_string(error.m_Code));
    }
    void ProductPurchased(std::string id) override { Hear("purchased " + id); }
    void ProductsReceived() override { Hear("products"); }
    void RestoreFailed(const std::string& message) override { Hear("restore failed"); }
    void RestoreCompleted() override { Hear("restore completed"); }

    void Hear(const std::string& what)
    {
        heard.push_back(what);
        if (leaveOnFirst && store)
            store->RemoveDelegate(this);
    }
    std::vector<std::string> heard;
    CStoreInterface* store = nullptr;
    bool leaveOnFirst = false;
};

struct LocalStoreTest : testing::Test
{
    LocalStoreTest()
    {
        t.folder.Write(TestFileIO::AssetFolder() + CLocalStore::CatalogueFile,
                       R"({"PaymentsAllowed": false, "Products": [{"id": "zlt5zedezomoney", "price": "0.99"},
                           {"id": "zlt5doublecash_sub", "price": "7.99"}]})");
    }
    std::unique_ptr<CLocalStore> StartStore(CApp* app = nullptr)
    {
        auto store = std::make_unique<CLocalStore>(t.io.get(), &events, app);
        store->AddDelegate(&delegate);
        store->Init("");
        return store;
    }

    TestFileIO t;
    CEventManager events;
    RecordingDelegate delegate;
};
struct ReachableApp : CApp
{
    std::string GetGameCode() const override { return "test"; }
};

SProductInfo Product(const std::string& id, const std::string& platformId)
{
    SProductInfo product;
    product.m_ProductID = id;
    product.m_PlatformProductID = platformId;
    return product;
}
} // namespace

TEST_F(LocalStoreTest, TheStatusNamesTheFirstConditionThatFails)
{
    ReachableApp app;
    struct SCase
    {
        const char* catalogue;
        bool initialised;
        int32_t reachability;
        int32_t status;
    };
    const SCase cases[] = {
        {R"({"Products": []})", false, 1, CStoreInterface::StoreNotInitialised},
        {R"({"Products": 7})", true, 1, CStoreInterface::StoreNotReady},
        {R"({"PaymentsAllowed": false, "Products": []})", true, 0, CStoreInterface::PaymentsNotAllowed},
        {R"({"Products": []})", true, 0, CStoreInterface::StoreOffline},
        {R"({"Products": []})", true, 1, CStoreInterface::StoreReady},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.catalogue);
        t.folder.Write(TestFileIO::AssetFolder() + CLocalStore::CatalogueFile, c.catalogue);
        app.SetReachability(c.reachability);
        CLocalStore store(t.io.get(), &events, &app);
        if (c.initialised)
            store.Init("");
        EXPECT_EQ(store.GetStoreStatus(), c.status);
    }
    // Without an application the network counts as out of reach.
    LogCapture log;
    EXPECT_EQ(StartStore()->GetStoreStatus(), CStoreInterface::StoreOffline);
    EXPECT_TRUE(log.Contains("StoreInterface has no app!"));
}

TEST_F(LocalStoreTest, ProductsAreFoundWithoutCaseInListOrder)
{
    auto store = StartStore();
    store->SetProductList({Product("ZedezoMoney", "zlt5zedezomoney"), Product("zlt5late", "zlt5early"),
                           Product("Late", "zlt5late")});
    ASSERT_NE(store->GetProductInfo("ZLT5ZEDEZOMONEY"), nullptr);
    EXPECT_EQ(store->GetProductInfo("ZLT5ZEDEZOMONEY")->m_PlatformProductID, "zlt5zedezomoney");
    EXPECT_EQ(store->GetProductInfo("zedezomoney")->m_PlatformProductID, "zlt5zedezomoney");
    // The second product's game id comes before the third's store id.
    EXPECT_EQ(store->GetProductInfo("zlt5late")->m_ProductID, "zlt5late");
    EXPECT_EQ(store->GetProductInfo("zlt5unknown"), nullptr);
}

TEST_F(LocalStoreTest, ABuyAlertsOfflineLogsAnUnknownIdAndPaysAtTheLocalStore)
{
    t.folder.Write(TestFileIO::AssetFolder() + CLocalStore::CatalogueFile,
                   R"({"Products": [{"id": "zlt5zedezomoney", "price": "0.99"}]})");
    ReachableApp app;
    auto store = StartStore(&app);
    store->SetProductList({Product("ZedezoMoney", "zlt5zedezomoney")});
    store->Process();
    delegate.heard.clear();
    AnalyticsRecorder analytics;
    {
        LogCapture log;
        app.SetReachability(0);
        EXPECT_FALSE(store->BuyProduct("zlt5notsold", "ShopPopUp", "A pile"));
        EXPECT_TRUE(log.Contains("Alert: No Connection: An Internet Connection is required."));
    }
    app.SetReachability(1);
    {
        LogCapture log;
        EXPECT_FALSE(store->BuyProduct("zlt5notsold", "ShopPopUp", "A pile"));
        EXPECT_TRUE(log.Contains("Tried to purchase invalid product ID zlt5notsold."));
    }
    EXPECT_TRUE(analytics.loggedEvents.empty());
    EXPECT_TRUE(store->BuyProduct("ZLT5ZedezoMoney", "ShopPopUp", "A pile"));
    EXPECT_EQ(analytics.loggedEvents, std::vector<std::string>{"Purchase Started"});
    store->Process();
    EXPECT_EQ(delegate.heard, (std::vector<std::string>{"started", "purchased zlt5zedezomoney"}));
}

TEST_F(LocalStoreTest, EachOutcomeReachesTheDelegatesOnceOnTheMainThread)
{
    auto store = StartStore();
    EXPECT_FALSE(store->m_bPurchasesEnabled);
    RecordingDelegate leaving;
    leaving.store = store.get();
    leaving.leaveOnFirst = true;
    store->AddDelegate(&leaving);
    struct SCase
    {
        const char* product;
        ePurchaseOutcome outcome;
        std::vector<std::string> heard;
    };
    const SCase cases[] = {
        {"zlt5zedezomoney", ePurchaseOutcome::Purchased, {"started", "purchased zlt5zedezomoney"}},
        {"zlt5zedezomoney", ePurchaseOutcome::Cancelled, {"started", "cancelled: Cancelled"}},
        {"zlt5zedezomoney", ePurchaseOutcome::Failed, {"started", "error 5"}},
        {"zlt5zedezomoney", ePurchaseOutcome::Deferred, {"started", "error 4"}},
        {"zlt5notsold", ePurchaseOutcome::Purchased, {"started", "error 6"}},
    };
    for (const SCase& row : cases)
    {
        SCOPED_TRACE(row.product + std::string(" ") + std::to_string(static_cast<int>(row.outcome)));
        delegate.heard.clear();
        store->Purchase(row.product, row.outcome);
        EXPECT_TRUE(delegate.heard.empty());
        store->Process();
        EXPECT_EQ(delegate.heard, row.heard);
        store->FinishDeliveredPurchases();
    }
    // It left inside its first notification and heard nothing after.
    EXPECT_EQ(leaving.heard, (std::vector<std::string>{"started"}));
}

// Paid and delivered is not finished: until the game says it saved the grant, the purchase stays in
// the queue, where a second purchase of the product meets it.
TEST_F(LocalStoreTest, APaidPurchaseStaysQueuedUntilItsGrantIsSaved)
{
    {
        // A first start: no queue and no subscriptions yet, and nothing to say about them.
        LogCapture log;
        StartStore();
        EXPECT_FALSE(log.Contains(CLocalStore::TransactionsFile));
        EXPECT_FALSE(log.Contains(CLocalStore::SubscriptionsFile));
    }
    const std::vector<std::string> granted{"started", "purchased zlt5zedezomoney"};
    {
        auto store = StartStore();
        store->Purchase("zlt5zedezomoney", ePurchaseOutcome::Purchased);
        // The process ends before the frame that would deliver it.
    }
    for (const char* start : {"cut short before its delivery", "delivered, but its grant never saved"})
    {
        SCOPED_TRACE(start);
        delegate.heard.clear();
        auto store = StartStore();
        store->Process();
        EXPECT_EQ(delegate.heard, granted);
        EXPECT_EQ(store->GetPurchasesAwaitingFinish(), std::vector<std::string>{"zlt5zedezomoney"});

        delegate.heard.clear();
        store->Purchase("zlt5zedezomoney", ePurchaseOutcome::Purchased);
        store->Process();
        EXPECT_EQ(delegate.heard, std::vector<std::string>{"error 3"}) << "no second transaction";
    }
    {
        auto store = StartStore();
        store->Process();
        store->FinishDeliveredPurchases();
        EXPECT_TRUE(store->GetPurchasesAwaitingFinish().empty());
    }
    delegate.heard.clear();
    auto store = StartStore();
    store->Process();
    EXPECT_TRUE(delegate.heard.empty());
}

// A queue entry for a product the catalogue no longer sells is kept, not delivered.
TEST_F(LocalStoreTest, AnUnfinishedPurchaseOutsideTheCatalogueStaysInTheQueue)
{
    t.folder.Write(TestFileIO::DocumentFolder() + CLocalStore::TransactionsFile,
                   R"(["zlt5retired", 7, "zlt5zedezomoney"])");
    LogCapture log;
    auto store = StartStore();
    store->Process();
    EXPECT_EQ(delegate.heard, (std::vector<std::string>{"started", "purchased zlt5zedezomoney"}));
    EXPECT_TRUE(log.Contains("zlt5retired is not in the catalogue; it stays queued"));
    store->FinishDeliveredPurchases();
    EXPECT_EQ(t.folder.Read(TestFileIO::DocumentFolder() + CLocalStore::TransactionsFile),
              R"(["zlt5retired"])");
}

TEST_F(LocalStoreTest, ProductsTakeTheCataloguePriceAndSubscriptionsArePostedUntilHeard)
{
    t.folder.Write(TestFileIO::DocumentFolder() + CLocalStore::SubscriptionsFile,
                   R"({"zlt5doublecash_sub": 1900000000000, "broken": "soon"})");
    LogCapture log;
    auto store = StartStore();
    SProductInfo doubleCash;
    doubleCash.m_ProductID = "DoubleCash";
    doubleCash.m_PlatformProductID = "zlt5doublecash_sub";
    store->SetProductList({doubleCash});
    store->Process();
    EXPECT_EQ(delegate.heard, (std::vector<std::string>{"products"}));
    ASSERT_NE(store->GetProductInfo("DoubleCash"), nullptr);
    EXPECT_EQ(store->GetProductInfo("zlt5doublecash_sub")->m_LocalPrice, "7.99");
    EXPECT_TRUE(log.Contains("subscription broken has no expiry"));

    // Nobody listens yet: the event waits.
    events.ProcessQueuedEvents();
    ReceivedEvents<CIAPSubscriptionEvent> subscriptions(events);
    events.ProcessQueuedEvents();
    ASSERT_EQ(subscriptions.events.size(), 1u);
    EXPECT_EQ(subscriptions.events[0].m_Subscriptions,
              (std::map<std::string, uint64_t>{{"zlt5doublecash_sub", 1900000000000u}}));
}

// Granting names the product by its store id to every delegate; an id outside the list reaches
// nobody.
TEST_F(LocalStoreTest, AGrantReachesEveryDelegateByTheStoreId)
{
    auto store = StartStore();
    RecordingDelegate second;
    store->AddDelegate(&second);
    store->SetProductList({Product("ZedezoMoney", "zlt5zedezomoney")});
    store->Process();
    delegate.heard.clear();
    second.heard.clear();
    store->GrantProduct("ZEDEZOMONEY");
    store->GrantProduct("zlt5nothing");
    EXPECT_EQ(delegate.heard, std::vector<std::string>{"purchased zlt5zedezomoney"});
    EXPECT_EQ(second.heard, delegate.heard);
    EXPECT_FALSE(CStoreInterface().HasSubscriptionSupport());
    EXPECT_TRUE(store->HasSubscriptionSupport());
}

// A restore replays the non-consumables bought (once each, however often bought) in the next
// Process, then completes; a history that cannot be read restores nothing and fails.
TEST_F(LocalStoreTest, ARestoreReplaysTheNonConsumablesOfTheHistory)
{
    t.folder.Write(TestFileIO::AssetFolder() + CLocalStore::CatalogueFile,
                   R"({"Products": [{"id": "zlt5zedezomoney", "price": "0.99"},
                       {"id": "zlt5healthybananas", "price": "0.99"}]})");
    auto store = StartStore();
    SProductInfo pack = Product("ZedezoMoney", "zlt5zedezomoney");
    pack.m_bConsumable = true;
    store->SetProductList({pack, Product("HealthyBananas", "zlt5healthybananas")});
    store->RestorePurchases();
    store->Process();
    EXPECT_EQ(delegate.heard,
              (std::vector<std::string>{"products", "started", "restore completed"}));

    for (int32_t i = 0; i < 2; ++i)
    {
        store->Purchase("zlt5healthybananas", ePurchaseOutcome::Purchased);
        store->Purchase("zlt5zedezomoney", ePurchaseOutcome::Purchased);
        store->Process();
        store->FinishDeliveredPurchases();
    }
    EXPECT_EQ(t.folder.Read(TestFileIO::DocumentFolder() + CLocalStore::HistoryFile),
              R"(["zlt5healthybananas"])");
    delegate.heard.clear();
    store->RestorePurchases();
    EXPECT_TRUE(delegate.heard.empty());
    store->Process();
    EXPECT_EQ(delegate.heard, (std::vector<std::string>{"started", "purchased zlt5healthybananas",
                                                        "restore completed"}));

    t.folder.Write(TestFileIO::DocumentFolder() + CLocalStore::HistoryFile, "not json");
    delegate.heard.clear();
    store->RestorePurchases();
    store->Process();
    EXPECT_EQ(delegate.heard, (std::vector<std::string>{"started", "restore failed"}));
}
