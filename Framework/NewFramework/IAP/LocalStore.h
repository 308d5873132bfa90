#pragma once

#include "IAP/StoreInterface.h"

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

class CApp;
class CBaseFileIO;
class CEventManager;

// How a purchase at the local store ends.
enum class ePurchaseOutcome : int32_t
{
    Purchased,
    Cancelled,
    Failed,
    Deferred,
};
// "purchased", "cancelled", "failed", "deferred"; nullopt for any other text.
std::optional<ePurchaseOutcome> ParsePurchaseOutcome(const std::string& text);

// The store on this machine: its catalogue and settings come from a JSON file of the game's
// assets, purchases end as the settings (or a test) decide, and the outcomes reach the delegates
// on the main thread in Process. A paid purchase stays in a file of the documents folder until the
// game has saved what it granted for it (FinishDeliveredPurchases), so one cut short by the end of
// the process or by a failed save is delivered again at the next Init. The player's subscriptions
// come from a second file there, and a third keeps every non-consumable bought, which a restore
// replays. Init readies the store: a catalogue with a "Products" list is
// ready, and "PaymentsAllowed" (true unless it says otherwise) lets the player pay.
class CLocalStore : public CStoreInterface
{
public:
    static constexpr const char* CatalogueFile = "Assets/JSON/Store/LocalStore.json";
    static constexpr const char* TransactionsFile = "StoreTransactions.json";
    static constexpr const char* SubscriptionsFile = "StoreSubscriptions.json";
    static constexpr const char* HistoryFile = "StorePurchases.json";

    CLocalStore(CBaseFileIO* fileIO, CEventManager* events, CApp* app = nullptr);

    // Reads the catalogue's settings, queues the paid purchases not yet delivered and posts the
    // subscriptions of the subscriptions file.
    void Init(const std::string& configuration) override;
    // Each product takes the catalogue's price; the delegates hear that the products arrived.
    void SetProductList(const std::vector<SProductInfo>& products) override;
    // A purchase of the product, ending as the catalogue's "Outcome" says (purchased by default).
    void Purchase(const std::string& productId);
    // A purchase ending as asked. Any thread.
    void Purchase(const std::string& productId, ePurchaseOutcome outcome);
    // Posts CIAPSubscriptionEvent with the subscriptions file's entries.
    void PostSubscriptions();
    // Delivers the waiting outcomes. Main thread, once a frame.
    void Process();
    // The game has saved the grants of every purchase delivered so far: they leave the queue.
    void FinishDeliveredPurchases();
    // Paid purchases delivered whose grants are not known to be saved yet.
    const std::vector<std::string>& GetPurchasesAwaitingFinish() const { return m_AwaitingFinish; }

    // This store sells subscriptions.
    bool HasSubscriptionSupport() const override { return true; }

    // The price the catalogue gives a product; empty when it has none.
    std::string GetCataloguePrice(const std::string& productId) const;

protected:
    // The catalogue's outcome for the product's store id.
    bool _BuyProduct(const SProductInfo& product, const std::string& displayName) override;
    // Replayed in the next Process.
    void _RestorePurchases() override;

private:
    void ReadCatalogue();
    std::vector<std::string> ReadUnfinished() const;
    bool WriteUnfinished(const std::vector<std::string>& products) const;
    void Deliver(const std::string& productId, ePurchaseOutcome outcome);
    void NotifyError(const SStoreError& error);
    // The history's products, or nullopt when its file is there but is not a list of ids.
    std::optional<std::vector<std::string>> ReadHistory() const;
    void RecordInHistory(const std::string& productId) const;
    bool IsNonConsumable(const std::string& productId) const;
    void Restore();
    bool IsKnownProduct(const std::string& productId) const;
    // A paid purchase of the product is still in the queue (waiting or not yet finished).
    bool IsPurchaseQueued(const std::string& productId) const;

    CBaseFileIO* m_pFileIO;
    CEventManager* m_pEvents;
    ePurchaseOutcome m_DefaultOutcome = ePurchaseOutcome::Purchased;
    std::map<std::string, std::string> m_CataloguePrices;
    struct SPending
    {
        std::string ProductId;
        ePurchaseOutcome Outcome;
        // Refused: a purchase of the product was still queued when it was asked for.
        bool AlreadyQueued;
    };
    std::deque<SPending> m_Pending;
    std::vector<std::string> m_AwaitingFinish;
    bool m_bFinishFailed = false;
    bool m_bProductsArrived = false;
    bool m_bRestoreRequested = false;
};
