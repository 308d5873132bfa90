/*
 * Drives a CLocalStore against JSON files in a test folder and compares what its delegates hear,
 * what the log says and what stays in the payment queue. The fixture holds the file access, event
 * manager, main-thread queue and recording delegate; StartStore joins them to a new store, and
 * StartSellingStore also gets its product list answered so that purchases can begin. Purchase or
 * RestorePurchases puts work in, and Process, called as a frame, delivers the outcome. A granted
 * purchase stays queued until FinishDeliveredPurchases. A repeated purchase of a deferred product
 * takes another path, through an alert that shows and is answered on turns of the main-thread
 * queue.
 */
#include "IAP/LocalStore.h"
#include "BaseApplication/App.h"
#include "Events/EventManager.h"
#include "IAP/FamilySharingPopupInterface.h"
#include "Platform/MainThreadQueue.h"
#include "Support/AnalyticsRecorder.h"
#include "Support/LogCapture.h"
#include "Support/ProfileRegistry.h"
#include "Support/TestFileIO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace
{
// Writes down what it hears; one delegate can be told to leave when it first hears anything.
struct RecordingDelegate : CStoreInterfaceDelegate
{
    void TransactionStarted() override { Hear("started"); }
    void ProductPurchaseCancelled(const std::string& reason) override { Hear("cancelled: " + reason); }
    void ProductPurchaseError(const SStoreError& error) override
    {
        // The code becomes part of the heard line, so one vector checks both the order and the
        // kind of error; the whole error is kept as well for the tests that compare its texts.
        Hear("error " + std::to_string(error.m_Code));
        errors.push_back(error);
    }
    void ProductPurchased(std::string id) override { Hear("purchased " + id); }
    void ProductsReceived() override { Hear("products"); }
    // The message is dropped, so a failed restore compares equal whatever its wording.
    void RestoreFailed(const std::string& message) override { Hear("restore failed"); }
    void RestoreCompleted() override { Hear("restore completed"); }

    // The overrides all come through here, so heard keeps one order across the different kinds of
    // notification.
    void Hear(const std::string& what)
    {
        // Recorded before leaving, so the notification that makes the delegate leave is still in
        // the list.
        heard.push_back(what);
        // RemoveDelegate runs while the store is still inside its own notification, which is the
        // situation the leaving test needs. With no store set, the flag has no effect.
        if (leaveOnFirst && store)
            store->RemoveDelegate(this);
    }
    std::vector<std::string> heard;
    std::vector<SStoreError> errors;
    // Not owned; a test sets it when it wants the delegate to leave, and otherwise it stays null.
    CStoreInterface* store = nullptr;
    bool leaveOnFirst = false;
};

// googletest builds a new fixture for each test, so the folder, events and queue start afresh. The
// alert is reached through GetInstance and outlives the fixture, so its answer has to be set again
// here.
struct LocalStoreTest : testing::Test
{
    LocalStoreTest()
    {
        // Payments are refused in this default catalogue. Tests that sell something write their
        // own over it before they start a store.
        t.folder.Write(TestFileIO::AssetFolder() + CLocalStore::CatalogueFile,
                       R"({"PaymentsAllowed": false, "Products": [{"id": "zlt5zedezomoney", "price": "0.99"},
                           {"id": "zlt5doublecash_sub", "price": "7.99"}]})");
        FamilySharingPopupInterface::GetInstance()->SetHeadlessAnswer(
            FamilySharingPopupInterface::eAnswer::Wait);
    }
    // The store gets raw pointers to the fixture's members, so it must be destroyed before the
    // fixture; a local unique_ptr in the test body does that. Given no app, the store counts as
    // offline.
    std::unique_ptr<CLocalStore> StartStore(CApp* app = nullptr)
    {
        auto store = std::make_unique<CLocalStore>(t.io.get(), &events, app);
        // The alert is joined to the store and the queue only when there is no app, so a test that
        // passes an app cannot use AnswerAlert with this set-up.
        if (!app)
            FamilySharingPopupInterface::GetInstance()->initWithInterface(store.get(), &queue);
        // Added before Init, so that a notification made during start-up would be recorded too.
        store->AddDelegate(&delegate);
        store->Init("");
        return store;
    }
    // A store whose list is the queue test's catalogue, with its products answered.
    std::unique_ptr<CLocalStore> StartSellingStore(CApp* app = nullptr)
    {
        // Must come before StartStore, because the constructor's catalogue refuses payments and
        // lacks most of the ids listed below.
        t.folder.Write(TestFileIO::AssetFolder() + CLocalStore::CatalogueFile, QueueCatalogue);
        auto store = StartStore(app);
        // The list names five ids while QueueCatalogue holds four. zlt5notsold is thus known to
        // the game but not to the store, which is what the "error 10" row and the promotion test
        // rely on.
        std::vector<SProductInfo> list;
        for (const char* id : {"zlt5zedezomoney", "zlt5healthybananas", "zlt5biggerbeacons",
                               "zlt5supercombopack", "zlt5notsold"})
        {
            SProductInfo product;
            // The game id and the store id are the same here, so the heard lines need no
            // translation between the two.
            product.m_ProductID = product.m_PlatformProductID = id;
            list.push_back(product);
        }
        store->SetProductList(list);
        // This frame answers the product request and also delivers paid transactions left in the
        // queue file by an earlier store.
        store->Process();
        // Drops "products" and any start-up grants, so a test sees only what it causes itself. The
        // errors vector is not cleared.
        delegate.heard.clear();
        return store;
    }
    // Replaces the whole file. Written before a start it plays the part of an earlier run; written
    // under a running store it supplies the history that RestorePurchases then reads.
    void WriteQueue(const std::string& text)
    {
        t.folder.Write(TestFileIO::DocumentFolder() + CLocalStore::TransactionsFile, text);
    }
    std::string ReadQueue()
    {
        return t.folder.Read(TestFileIO::DocumentFolder() + CLocalStore::TransactionsFile);
    }

    // Only zlt5zedezomoney is marked consumable. The others lack the flag and count as
    // non-consumables, so their finished purchases join the history and can be restored.
    static constexpr const char* QueueCatalogue = R"({"Products": [
        {"id": "zlt5zedezomoney", "title": "Zedezo Money", "description": "A few coins", "price": "0.99",
         "currency": "GBP", "consumable": true},
        {"id": "zlt5healthybananas", "price": "0.99", "currency": "USD"},
        {"id": "zlt5biggerbeacons", "price": "0.99", "currency": "USD"},
        {"id": "zlt5supercombopack", "price": "14.99", "currency": "USD"}]})";

    // The main thread's turns, where the deferred-purchase alert shows and is answered.
    void AnswerAlert(FamilySharingPopupInterface::eAnswer answer)
    {
        // Precondition: an alert has been asked for but not shown yet. The first turn shows it and
        // leaves the headless answer for the next one; the second turn answers and dismisses it.
        // The answer must therefore be set before the first RunDue.
        FamilySharingPopupInterface& alert = *FamilySharingPopupInterface::GetInstance();
        alert.SetHeadlessAnswer(answer);
        EXPECT_FALSE(alert.IsShowing());
        queue.RunDue(0.0);
        // Still showing after a whole turn, so the answer posted during that turn did not run
        // within it.
        EXPECT_TRUE(alert.IsShowing());
        queue.RunDue(0.0);
        EXPECT_FALSE(alert.IsShowing());
        EXPECT_EQ(alert.GetProductId(), "") << "released on dismissal";
    }

    // The store is lent the io pointer and the address of events, so these members must outlive
    // every store a test makes.
    TestFileIO t;
    CEventManager events;
    CMainThreadQueue queue;
    RecordingDelegate delegate;
};
// Lets a test set the network state through SetReachability; a store without an app is offline for
// good.
struct ReachableApp : CApp
{
    std::string GetGameCode() const override { return "test"; }
};

// Both parameters are strings, so swapped arguments would still compile: the game's own id comes
// first, the store's id second.
SProductInfo Product(const std::string& id, const std::string& platformId)
{
    SProductInfo product;
    product.m_ProductID = id;
    product.m_PlatformProductID = platformId;
    return product;
}
} // namespace

// Conditions are reported in a fixed order: initialised, catalogue ready, payments allowed,
// network in reach. Only when all four hold is the store ready.
TEST_F(LocalStoreTest, TheStatusNamesTheFirstConditionThatFails)
{
    ReachableApp app;
    struct SCase
    {
        const char* catalogue;
        bool initialised;
        // 0 is out of reach and 1 is in reach.
        int32_t reachability;
        int32_t status;
    };
    // The third row fails two conditions at once, payments and network, and must name payments.
    // That row fixes the order of the two; the fourth then allows payments and leaves the network
    // as the only failure.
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
        // Catalogue and reachability are in place before the store is made, and each row gets a
        // new store, so no status carries over from the row before.
        t.folder.Write(TestFileIO::AssetFolder() + CLocalStore::CatalogueFile, c.catalogue);
        app.SetReachability(c.reachability);
        CLocalStore store(t.io.get(), &events, &app);
        if (c.initialised)
            store.Init("");
        EXPECT_EQ(store.GetStoreStatus(), c.status);
    }
    // Without an application the network counts as out of reach.
    LogCapture log;
    // The last row's catalogue is still on disk and allows payments. With the constructor's
    // catalogue the answer would be PaymentsNotAllowed, since that is reported ahead of the
    // network.
    EXPECT_EQ(StartStore()->GetStoreStatus(), CStoreInterface::StoreOffline);
    EXPECT_TRUE(log.Contains("StoreInterface has no app!"));
}

// A lookup walks the list once and returns the first product whose game id or store id matches,
// ignoring case. It does not try all the game ids first and the store ids afterwards.
TEST_F(LocalStoreTest, ProductsAreFoundWithoutCaseInListOrder)
{
    auto store = StartStore();
    // "zlt5late" is the game id of the second product and the store id of the third, so the result
    // shows which rule of order applies.
    store->SetProductList({Product("ZedezoMoney", "zlt5zedezomoney"), Product("zlt5late", "zlt5early"),
                           Product("Late", "zlt5late")});
    ASSERT_NE(store->GetProductInfo("ZLT5ZEDEZOMONEY"), nullptr);
    EXPECT_EQ(store->GetProductInfo("ZLT5ZEDEZOMONEY")->m_PlatformProductID, "zlt5zedezomoney");
    EXPECT_EQ(store->GetProductInfo("zedezomoney")->m_PlatformProductID, "zlt5zedezomoney");
    // The second product's game id comes before the third's store id.
    EXPECT_EQ(store->GetProductInfo("zlt5late")->m_ProductID, "zlt5late");
    EXPECT_EQ(store->GetProductInfo("zlt5unknown"), nullptr);
}

// BuyProduct is the guarded way in: it refuses without a connection, then refuses an id outside
// the list, and only after that starts a purchase.
TEST_F(LocalStoreTest, ABuyAlertsOfflineLogsAnUnknownIdAndPaysAtTheLocalStore)
{
    t.folder.Write(TestFileIO::AssetFolder() + CLocalStore::CatalogueFile,
                   R"({"Products": [{"id": "zlt5zedezomoney", "price": "0.99"}]})");
    ReachableApp app;
    auto store = StartStore(&app);
    store->SetProductList({Product("ZedezoMoney", "zlt5zedezomoney")});
    store->Process();
    // Clears the "products" line of the frame above, so the final comparison holds just the
    // purchase.
    delegate.heard.clear();
    AnalyticsRecorder analytics;
    {
        LogCapture log;
        app.SetReachability(0);
        // The id is unknown as well, yet the player gets the connection alert, so the network is
        // looked at even for an id that could not be bought.
        EXPECT_FALSE(store->BuyProduct("zlt5notsold", "ShopPopUp", "A pile"));
        EXPECT_TRUE(log.Contains("Alert: No Connection: An Internet Connection is required."));
    }
    app.SetReachability(1);
    {
        LogCapture log;
        EXPECT_FALSE(store->BuyProduct("zlt5notsold", "ShopPopUp", "A pile"));
        EXPECT_TRUE(log.Contains("Tried to purchase invalid product ID zlt5notsold."));
    }
    // Neither refusal was counted as a started purchase.
    EXPECT_TRUE(analytics.loggedEvents.empty());
    // Given in mixed case, it is matched to the listed product, and the delegate later hears the
    // store's own spelling, zlt5zedezomoney.
    EXPECT_TRUE(store->BuyProduct("ZLT5ZedezoMoney", "ShopPopUp", "A pile"));
    EXPECT_EQ(analytics.loggedEvents, std::vector<std::string>{"Purchase Started"});
    store->Process();
    EXPECT_EQ(delegate.heard, (std::vector<std::string>{"started", "purchased zlt5zedezomoney"}));
}

// Each row: what happens at the store, frame by frame, and what the delegates hear in order.
TEST_F(LocalStoreTest, EachOutcomeOfTheQueueReachesTheDelegatesInOrder)
{
    using Step = std::function<void(CLocalStore&)>;
    // Calls Purchase directly, since BuyProduct would refuse: these stores have no app and count
    // as offline. The step copies the id as a pointer, so it has to point at text that outlives
    // the row, such as a literal.
    const auto buy = [](ePurchaseOutcome outcome, const char* id = "zlt5zedezomoney")
    { return Step([=](CLocalStore& store) { store.Purchase(id, outcome); }); };
    // The seconds are what the store counts towards a parent's delayed answer; rows that do not
    // wait for time leave them at zero.
    const auto frame = [](float seconds = 0.0f)
    { return Step([=](CLocalStore& store) { store.Process(seconds); }); };
    const auto answerAlert = [this](FamilySharingPopupInterface::eAnswer answer)
    {
        // The extra frame lets the store deliver whatever the answer changed before the next step
        // runs or the row is compared.
        return Step(
            [=, this](CLocalStore& store)
            {
                AnswerAlert(answer);
                store.Process();
            });
    };
    const auto restore = [this](const char* history)
    {
        return Step(
            [=, this](CLocalStore& store)
            {
                // The history is written after the store has started, so each restore row can
                // bring its own without affecting the start-up.
                WriteQueue(history);
                store.RestorePurchases();
                store.Process();
            });
    };
    struct SCase
    {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> heard;
        // Transactions left in the queue once the grants are saved.
        size_t queued = 0;
    };
    // Set before the purchase is made. The three frames of 2 seconds in its row add up to 6, past
    // the 5 second delay, so the approval arrives within the row.
    const Step parentApproves = [](CLocalStore& store) { store.SetParentAnswer(true, 5.0f); };
    // The codes heard here are 3 for a product already queued, 4 for a deferred purchase, 5 for a
    // failed one and 10 for an id the store does not sell. A repeat of a pending purchase brings
    // error 3, but a repeat of a deferred one brings no line at all, because it asks through the
    // alert instead.
    const SCase cases[] = {
        {"purchase", {buy(ePurchaseOutcome::Purchased), frame()}, {"started", "purchased zlt5zedezomoney"}},
        {"cancel", {buy(ePurchaseOutcome::Cancelled), frame()}, {"started", "cancelled: Cancelled"}},
        {"error", {buy(ePurchaseOutcome::Failed), frame()}, {"started", "error 5"}},
        {"not sold by the store",
         {buy(ePurchaseOutcome::Purchased, "zlt5notsold"), frame()},
         {"started", "error 10"}},
        {"deferred, the alert's Wait keeps it",
         {buy(ePurchaseOutcome::Deferred), frame(), buy(ePurchaseOutcome::Purchased),
          answerAlert(FamilySharingPopupInterface::eAnswer::Wait)},
         {"started", "error 4"},
         1},
        {"deferred, the alert's Cancel finishes it",
         {buy(ePurchaseOutcome::Deferred), frame(), buy(ePurchaseOutcome::Purchased),
          answerAlert(FamilySharingPopupInterface::eAnswer::Cancel), buy(ePurchaseOutcome::Purchased),
          frame()},
         {"started", "error 4", "started", "purchased zlt5zedezomoney"}},
        {"deferred, then a parent approves",
         {parentApproves, buy(ePurchaseOutcome::Deferred), frame(2.0f), frame(2.0f), frame(2.0f)},
         {"started", "error 4", "purchased zlt5zedezomoney"}},
        {"a second purchase while one is pending",
         {buy(ePurchaseOutcome::Purchased), buy(ePurchaseOutcome::Purchased), frame()},
         {"started", "error 3", "purchased zlt5zedezomoney"}},
        {"restore of three",
         {restore(R"({"history": [{"product": "zlt5healthybananas", "original": "zlt5healthybananas"},
                                  {"product": "zlt5biggerbeacons", "original": "zlt5biggerbeacons"},
                                  {"product": "zlt5supercombopack", "original": "zlt5supercombopack"}]})")},
         {"started", "purchased zlt5healthybananas", "purchased zlt5biggerbeacons",
          "purchased zlt5supercombopack", "restore completed"}},
        {"restore whose first purchase is blank",
         {restore(R"({"history": [{"product": "zlt5biggerbeacons", "original": ""}]})")},
         {"started", "purchased zlt5biggerbeacons", "restore completed"}},
        {"restore of an unreadable history", {restore(R"({"history": 7})")}, {"started", "restore failed"}},
    };
    for (const SCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        // A transaction left by the row before, such as the one kept by Wait, would otherwise be
        // loaded by this row's store. Removing a file that does not exist is no error.
        std::filesystem::remove(t.folder / (TestFileIO::DocumentFolder() + CLocalStore::TransactionsFile));
        // The Cancel row changes the shared answer, so it is put back for the rows after it.
        FamilySharingPopupInterface::GetInstance()->SetHeadlessAnswer(
            FamilySharingPopupInterface::eAnswer::Wait);
        AnalyticsRecorder analytics;
        auto store = StartSellingStore();
        for (const Step& step : row.steps)
            step(*store);
        EXPECT_EQ(delegate.heard, row.heard);
        // Granted transactions stay queued until finished, so without this pair of calls every
        // paid row would count one or more. What remains afterwards was never granted, like the
        // deferred payment kept by Wait.
        store->FinishDeliveredPurchases();
        store->Process();
        EXPECT_EQ(store->GetPaymentQueue().GetTransactions().size(), row.queued);
        EXPECT_FALSE(FamilySharingPopupInterface::GetInstance()->IsShowing());
        // The expected analytics count depends on the row's name: renaming the "blank" row, or
        // using that word in another, changes what is checked.
        const bool blank = std::string(row.name).find("blank") != std::string::npos;
        EXPECT_EQ(std::count(analytics.loggedEvents.begin(), analytics.loggedEvents.end(),
                             "WMRestoreOriginalProductBlank"),
                  blank ? 1 : 0);
    }
}

TEST_F(LocalStoreTest, ErrorsCarryTheirCodeTextsAndDetails)
{
    auto store = StartSellingStore();
    store->Purchase("zlt5zedezomoney", ePurchaseOutcome::Failed);
    store->Process();
    // Upper case again, so the queue has to recognise the later lower-case purchase as the same
    // product.
    store->Purchase("ZLT5ZEDEZOMONEY", ePurchaseOutcome::Deferred);
    store->Process();
    // The product is waiting for permission, so this asks for the alert and adds neither an error
    // nor a payment.
    store->Purchase("zlt5zedezomoney", ePurchaseOutcome::Purchased);
    // A second request while the first alert still waits for its turn. AnswerAlert finds nothing
    // showing after its two turns, so the requests do not lead to two alerts in a row.
    FamilySharingPopupInterface::GetInstance()->Show("t", "m", "Wait", "Cancel", "zlt5healthybananas");
    AnswerAlert(FamilySharingPopupInterface::eAnswer::Wait);
    store->Process();
    store->Purchase("zlt5healthybananas", ePurchaseOutcome::Purchased);
    // The first payment has not been delivered yet, so this one is refused inside the call,
    // without a frame: it is the third error.
    store->Purchase("zlt5healthybananas", ePurchaseOutcome::Purchased);
    ASSERT_EQ(delegate.errors.size(), 3u);
    const SStoreError& failed = delegate.errors[0];
    EXPECT_EQ(failed.m_Code, 5);
    EXPECT_EQ(failed.m_Title, "Purchase Failed");
    EXPECT_EQ(failed.m_Message, "The purchase could not be completed.");
    // The id in the details is 0 while m_Code is 5, so the two numbers differ for a failed
    // payment. The double full stop is right: the message ends with one and the details add
    // another.
    EXPECT_EQ(failed.m_Details,
              "FailedTransaction: id: 0, desc: The payment failed., locdesc: Purchase Failed, "
              "title: The purchase could not be completed., message: Please try again later..");
    const SStoreError& deferred = delegate.errors[1];
    EXPECT_EQ(deferred.m_Code, SStoreError::Deferred);
    EXPECT_EQ(deferred.m_Title, "Purchase Deferred");
    EXPECT_EQ(deferred.m_Message, "Purchase Deferred");
    // Texts that are missing leave their labels in place with nothing after them.
    EXPECT_EQ(deferred.m_Details, "DeferredTransaction: id: 4, desc: , locdesc: , title: , message: .");
    const SStoreError& queued = delegate.errors[2];
    EXPECT_EQ(queued.m_Code, SStoreError::AlreadyQueued);
    EXPECT_EQ(queued.m_Description, "zlt5healthybananas");
    EXPECT_EQ(queued.m_Details,
              "A transaction is already in the queue for this product id 'zlt5healthybananas'.");
    // The two are the deferred zlt5zedezomoney payment and the first zlt5healthybananas one; the
    // failed payment has already left the queue.
    EXPECT_EQ(store->GetPaymentQueue().GetTransactions().size(), 2u) << "no second payment";
}

// The alert waits for the main thread's next turn and keeps its product until it is answered;
// "Cancel" finishes the waiting payments of that product only.
TEST_F(LocalStoreTest, TheDeferredPurchaseAlertShowsOnTheNextTurnAndCancelsItsOwnProduct)
{
    auto store = StartSellingStore();
    store->Purchase("zlt5zedezomoney", ePurchaseOutcome::Deferred);
    // A second deferred product, there to show that the cancel does not reach beyond the alert's
    // own product.
    store->Purchase("zlt5healthybananas", ePurchaseOutcome::Deferred);
    store->Process();
    delegate.heard.clear();
    LogCapture log;
    // Asking again for a deferred product only posts the alert: one entry waits on the queue and
    // nothing shows yet.
    store->Purchase("zlt5zedezomoney", ePurchaseOutcome::Purchased);
    EXPECT_FALSE(FamilySharingPopupInterface::GetInstance()->IsShowing());
    EXPECT_EQ(queue.GetPendingCount(), 1u);
    queue.RunDue(0.0);
    EXPECT_EQ(FamilySharingPopupInterface::GetInstance()->GetProductId(), "zlt5zedezomoney");
    // Answered by hand, ahead of the headless answer that the turn above has already posted.
    FamilySharingPopupInterface::GetInstance()->Dismiss(FamilySharingPopupInterface::CancelButton);
    EXPECT_FALSE(FamilySharingPopupInterface::GetInstance()->IsShowing());
    EXPECT_TRUE(
        log.Contains("Alert: Purchase Queued: This purchase is waiting for permission. Would you like to "
                     "continue waiting or cancel the previous request?"));
    EXPECT_TRUE(log.Contains("Alert: Purchase Queued: Cancel"));
    // No frame has run since Dismiss, so the cancel takes effect within that call. The reference
    // is to the queue's own vector and follows later changes.
    const std::vector<SLocalTransaction>& left = store->GetPaymentQueue().GetTransactions();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].ProductId, "zlt5healthybananas");
    // The launcher's answer, due on the next turn, finds its alert gone.
    queue.RunDue(0.0);
    EXPECT_EQ(store->GetPaymentQueue().GetTransactions().size(), 1u);
    store->Process();
    EXPECT_EQ(delegate.heard, std::vector<std::string>{}) << "nothing paid";
}

// Bad queue entries are skipped with a line; a state the store does not know is logged and left.
TEST_F(LocalStoreTest, AnUnfinishedTransactionIsGrantedAtTheNextStartWithoutAStart)
{
    // Five entries with four fates: T1 can be granted, T2 has a state that is not handled, T3
    // names a product outside the list, and the last two lack the needed fields or are not
    // objects.
    WriteQueue(R"({"transactions": [{"id": "T1", "product": "zlt5biggerbeacons", "state": 1},
                                    {"id": "T2", "product": "zlt5healthybananas", "state": 7},
                                    {"id": "T3", "product": "zlt5retired", "state": 1},
                                    {"product": "zlt5zedezomoney"}, 9]})");
    // Opened before the store, because the lines are written while it starts and runs its first
    // frame.
    LogCapture log;
    auto store = StartSellingStore();
    EXPECT_TRUE(log.Contains("Unhandled transaction state 7."));
    EXPECT_TRUE(log.Contains("has no id, product and state; skipped"));
    EXPECT_TRUE(log.Contains("zlt5retired is not in the product list; it stays queued"));
    store->FinishDeliveredPurchases();
    store->Process();
    // T1 was granted in StartSellingStore's frame and its line cleared there, so an empty list
    // means that finishing adds no notification of its own.
    EXPECT_EQ(delegate.heard, std::vector<std::string>{});
    const std::vector<SLocalTransaction>& left = store->GetPaymentQueue().GetTransactions();
    // T1 is finished and the two malformed entries were not taken in. T2 and T3 are kept, so a
    // later run that knows the state or the product could still act on them.
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].Identifier, "T2");
    EXPECT_EQ(left[1].Identifier, "T3");
    // The purchase of the non-consumable joined the history, which a restore replays.
    store->RestorePurchases();
    store->Process();
    EXPECT_EQ(delegate.heard,
              (std::vector<std::string>{"started", "purchased zlt5biggerbeacons", "restore completed"}));
    // A new payment never reuses an identifier of the file.
    store->Purchase("zlt5zedezomoney", ePurchaseOutcome::Deferred);
    // A deferred payment stays in the queue, so back() is the new one. T3 is the highest
    // identifier in the file and the one a careless count would hand out again.
    EXPECT_EQ(store->GetPaymentQueue().GetTransactions().back().Identifier.substr(0, 1), "T");
    EXPECT_NE(store->GetPaymentQueue().GetTransactions().back().Identifier, "T3");
}

// The files of an earlier version: its list of unfinished purchases is delivered again and its
// history is restored; a queue file that cannot be read is kept aside, never written over.
TEST_F(LocalStoreTest, AnEarlierVersionsFilesKeepTheirPurchases)
{
    // The earlier form is a bare array of product ids. The 4 is not an id and is passed over, so
    // the log counts 1 purchase.
    WriteQueue(R"(["zlt5biggerbeacons", 4])");
    t.folder.Write(TestFileIO::DocumentFolder() + LocalPaymentQueue::EarlierHistoryFile, R"(["zlt5healthybananas"])");
    LogCapture log;
    {
        auto store = StartSellingStore();
        EXPECT_TRUE(log.Contains("was in its earlier form; 1 unfinished purchases are delivered again"));
        const std::vector<SLocalTransaction>& left = store->GetPaymentQueue().GetTransactions();
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].ProductId, "zlt5biggerbeacons");
        EXPECT_EQ(left[0].State, TransactionPurchased);
        // The file was an array starting with "[" and is already rewritten as an object during the
        // start.
        EXPECT_EQ(ReadQueue().substr(0, 1), "{");
        store->FinishDeliveredPurchases();
        store->Process();
        store->RestorePurchases();
        store->Process();
        // The entry of the earlier history file comes first; zlt5biggerbeacons joined the history
        // when it was finished just above.
        EXPECT_EQ(delegate.heard, (std::vector<std::string>{"started", "purchased zlt5healthybananas",
                                                            "purchased zlt5biggerbeacons", "restore completed"}));
    }

    // JSON cut off in the middle, as an interrupted write would leave it.
    WriteQueue("{\"transactions\": [{\"id\": \"T1\"");
    delegate.heard.clear();
    auto store = StartSellingStore();
    // Makes the store write its queue file, which would destroy the unreadable text had it not
    // been moved aside first.
    store->Purchase("zlt5zedezomoney", ePurchaseOutcome::Deferred);
    EXPECT_EQ(t.folder.Read(TestFileIO::DocumentFolder() + CLocalStore::TransactionsFile + ".corrupt"),
              "{\"transactions\": [{\"id\": \"T1\"");
}

// The start-up delivery itself: the delegate hears the grant first, with no TransactionStarted.
TEST_F(LocalStoreTest, APaidPurchaseStaysQueuedUntilItsGrantIsSaved)
{
    const std::vector<std::string> granted{"purchased zlt5zedezomoney"};
    {
        auto store = StartSellingStore();
        store->Purchase("zlt5zedezomoney", ePurchaseOutcome::Purchased);
        store->Process();
        EXPECT_EQ(delegate.heard, (std::vector<std::string>{"started", "purchased zlt5zedezomoney"}));
        // The process ends before the grant is saved.
    }
    // The first start delivers the purchase but does not finish it, so the second start has to
    // deliver it once more.
    for (const char* start : {"delivered, but its grant never saved", "delivered again and saved"})
    {
        SCOPED_TRACE(start);
        delegate.heard.clear();
        auto store = StartSellingStore();
        // StartSellingStore's frame delivered it.
        EXPECT_EQ(store->GetPurchasesAwaitingFinish(), std::vector<std::string>{"zlt5zedezomoney"});
        // Delivered but not finished still counts as queued, so the same product cannot be charged
        // again in between.
        store->Purchase("zlt5zedezomoney", ePurchaseOutcome::Purchased);
        EXPECT_EQ(delegate.heard, std::vector<std::string>{"error 3"}) << "no second transaction";
        // Chosen by comparing the label, so the text in the loop and the text here must stay the
        // same. No frame follows: finishing alone is enough for the next start to find the queue
        // empty.
        if (std::string(start) == "delivered again and saved")
            store->FinishDeliveredPurchases();
    }
    auto store = StartSellingStore();
    EXPECT_TRUE(store->GetPurchasesAwaitingFinish().empty());
    EXPECT_TRUE(store->GetPaymentQueue().GetTransactions().empty());
    EXPECT_EQ(ReadQueue().find("zlt5zedezomoney"), std::string::npos) << "a consumable keeps no history";
}

TEST_F(LocalStoreTest, AnIdOutsideTheListStartsNothingAndAPromotedUnknownProductChangesNothing)
{
    ReachableApp app;
    // In reach, so that BuyProduct gets past the network check and refuses because of the id.
    app.SetReachability(1);
    auto store = StartSellingStore(&app);
    LogCapture log;
    EXPECT_FALSE(store->BuyProduct("zlt5nothing", "ShopPopUp", ""));
    // Purchase ignores an id outside the list without telling the delegates, unlike zlt5notsold,
    // which is listed and would be answered with error 10.
    store->Purchase("zlt5nothing", ePurchaseOutcome::Purchased);
    store->Promote("zlt5nothing");
    // Listed by the game but absent from the catalogue, which is not enough for a promotion to be
    // kept.
    store->Promote("zlt5notsold");
    store->Process();
    EXPECT_TRUE(delegate.heard.empty());
    EXPECT_TRUE(store->m_PromotedPurchases.empty());
    EXPECT_TRUE(store->GetPaymentQueue().GetTransactions().empty());
    EXPECT_TRUE(log.Contains("Tried to purchase invalid product ID zlt5nothing."));
    store->Promote("zlt5supercombopack");
    store->Process();
    ASSERT_EQ(store->m_PromotedPurchases.size(), 1u);
    EXPECT_EQ(store->m_PromotedPurchases[0].m_ProductID, "zlt5supercombopack");
}

// The answer fills the store's words, the price through FormatPrice and its digits; the ids the
// store does not know are logged; a request that failed offline is asked once more when the
// network is back.
TEST_F(LocalStoreTest, ProductsAreDescribedAndAFailedRequestIsRetriedOnReachability)
{
    ReachableApp app;
    app.SetReachability(0);
    t.folder.Write(TestFileIO::AssetFolder() + CLocalStore::CatalogueFile, QueueCatalogue);
    auto store = StartStore(&app);
    SProductInfo money;
    money.m_ProductID = "ZedezoMoney";
    money.m_PlatformProductID = "zlt5zedezomoney";
    // The game's own fallback price, checked below to survive the store's answer.
    money.m_DefaultPrice = "0.99";
    SProductInfo unknown;
    unknown.m_ProductID = unknown.m_PlatformProductID = "zlt5unknown";
    LogCapture log;
    store->SetProductList({money, unknown});
    store->Process();
    EXPECT_TRUE(delegate.heard.empty());
    app.SetReachability(0);
    // A change that reports 0 does not use up the retry: the request is still owed when the
    // network returns.
    events.SendEvent(new CEvent_ReachabilityChanged_iOSOnly(0));
    store->Process();
    EXPECT_TRUE(delegate.heard.empty());
    app.SetReachability(1);
    // The app's state and the event are changed together, since the event triggers the retry and
    // the app says whether the network is in reach.
    events.SendEvent(new CEvent_ReachabilityChanged_iOSOnly(1));
    store->Process();
    EXPECT_EQ(delegate.heard, std::vector<std::string>{"products"});
    events.SendEvent(new CEvent_ReachabilityChanged_iOSOnly(1));
    store->Process();
    EXPECT_EQ(delegate.heard, std::vector<std::string>{"products"}) << "asked once";
    EXPECT_TRUE(log.Contains("Problem in iTunes connect configuration for product: zlt5unknown"));

    const SProductInfo* info = store->GetProductInfo("zedezomoney");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->m_Title, "Zedezo Money");
    EXPECT_EQ(info->m_Description, "A few coins");
    EXPECT_EQ(info->m_CurrencyCode, "GBP");
    // The price without its separator: "0.99" becomes "099", with the leading zero kept.
    EXPECT_EQ(info->m_PriceDigits, "099");
    EXPECT_EQ(info->m_LocalPrice, "\u00a30.99");
    EXPECT_EQ(info->m_DefaultPrice, "0.99");

    // An empty list keeps the catalogue and asks again.
    store->SetProductList({});
    store->Process();
    EXPECT_EQ(delegate.heard, (std::vector<std::string>{"products", "products"}));
    // The unknown product stays in the list as well; it was logged, not removed.
    EXPECT_EQ(store->GetProducts().size(), 2u);
}

TEST_F(LocalStoreTest, APriceTakesTheSymbolOfItsExactCurrencyCode)
{
    // Each case is two pairs: the first holds the price and the currency code, the second the
    // expected text and an unused filler. Codes match by exact case, so "gbp" gets no symbol, and
    // neither does JPY. The price text itself is left alone, as the comma in "4,99" shows.
    const std::pair<const char*, const char*> cases[][2] = {
        {{"4.99", "GBP"}, {"\u00a34.99", ""}}, {{"4.99", "USD"}, {"$4.99", ""}},
        {{"4,99", "EUR"}, {"\u20ac4,99", ""}}, {{"4.99", "JPY"}, {"4.99", ""}},
        {{"4.99", "gbp"}, {"4.99", ""}},       {{"4.99", ""}, {"4.99", ""}},
        {{"1.99", "CAD"}, {"$1.99", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CStoreInterface::FormatPrice(c[0].first, c[0].second), c[1].first) << c[0].second;
}

TEST_F(LocalStoreTest, SubscriptionsArePostedUntilHeard)
{
    // The file maps a product id to a numeric expiry. The entry holding a word is logged and left
    // out without spoiling the other.
    t.folder.Write(TestFileIO::DocumentFolder() + CLocalStore::SubscriptionsFile,
                   R"({"zlt5doublecash_sub": 1900000000000, "broken": "soon"})");
    LogCapture log;
    auto store = StartStore();
    EXPECT_TRUE(log.Contains("subscription broken has no expiry"));
    // Nobody listens yet: the event waits.
    events.ProcessQueuedEvents();
    // Listens from here on, so the second round of processing is the first that can reach it.
    ReceivedEvents<CIAPSubscriptionEvent> subscriptions(events);
    events.ProcessQueuedEvents();
    ASSERT_EQ(subscriptions.events.size(), 1u);
    // The expiry is larger than 32 bits can hold, so it also shows that the value is carried in
    // full.
    EXPECT_EQ(subscriptions.events[0].m_Subscriptions,
              (std::map<std::string, uint64_t>{{"zlt5doublecash_sub", 1900000000000u}}));
}

// Granting names the product by its store id to every delegate; an id outside the list reaches
// nobody. A platform id outside the list serves as its own game id.
TEST_F(LocalStoreTest, AGrantReachesEveryDelegateByTheStoreId)
{
    auto store = StartStore();
    RecordingDelegate second;
    store->AddDelegate(&second);
    // Added twice on purpose: the comparison below expects a single line, so a repeated add does
    // not double the notifications.
    store->AddDelegate(&second);
    store->SetProductList({Product("ZedezoMoney", "zlt5zedezomoney")});
    store->Process();
    delegate.heard.clear();
    second.heard.clear();
    // The game id in another case; the delegates are still given the store id.
    store->GrantProduct("ZEDEZOMONEY");
    store->GrantProduct("zlt5nothing");
    EXPECT_EQ(delegate.heard, std::vector<std::string>{"purchased zlt5zedezomoney"});
    EXPECT_EQ(second.heard, delegate.heard);
    // The base interface says no and the local store overrides it.
    EXPECT_FALSE(CStoreInterface().HasSubscriptionSupport());
    EXPECT_TRUE(store->HasSubscriptionSupport());
}

// A delegate that leaves inside its first notification hears nothing after.
TEST_F(LocalStoreTest, ADelegateLeavingInsideANotificationHearsNoMore)
{
    auto store = StartSellingStore();
    RecordingDelegate leaving;
    leaving.store = store.get();
    leaving.leaveOnFirst = true;
    store->AddDelegate(&leaving);
    // "started" is the first thing this delegate hears, so it removes itself in the middle of that
    // round; the fixture's delegate must still get both lines.
    store->Purchase("zlt5zedezomoney", ePurchaseOutcome::Purchased);
    store->Process();
    EXPECT_EQ(leaving.heard, (std::vector<std::string>{"started"}));
    EXPECT_EQ(delegate.heard, (std::vector<std::string>{"started", "purchased zlt5zedezomoney"}));
}

// A purchase the queue's file cannot hold is not charged: it fails, and nothing is granted.
TEST_F(LocalStoreTest, APurchaseTheQueueCannotRecordFailsWithoutAGrant)
{
    auto store = StartSellingStore();
    // The file's place is taken by a folder.
    const std::filesystem::path blocked =
        t.folder / (TestFileIO::DocumentFolder() + CLocalStore::TransactionsFile);
    // The store is already running, so only the writing of its queue is blocked, not its start.
    std::filesystem::remove(blocked);
    std::filesystem::create_directories(blocked);
    LogCapture log;
    store->Purchase("zlt5healthybananas", ePurchaseOutcome::Purchased);
    store->Process();
    // The purchase was asked to succeed, yet the store reports the ordinary failure: a payment it
    // could not record might be lost before the grant.
    EXPECT_EQ(delegate.heard, (std::vector<std::string>{"started", "error 5"}));
    EXPECT_TRUE(log.Contains(
        "the purchase of zlt5healthybananas cannot be recorded; it fails and nothing is charged"));
    // The folder is empty, which std::filesystem::remove requires.
    std::filesystem::remove(blocked);
    delegate.heard.clear();
    // The same store sells the product again at once. Had the failed attempt stayed queued, this
    // would have been refused with error 3.
    store->Purchase("zlt5healthybananas", ePurchaseOutcome::Purchased);
    store->Process();
    EXPECT_EQ(delegate.heard, (std::vector<std::string>{"started", "purchased zlt5healthybananas"}));
}
