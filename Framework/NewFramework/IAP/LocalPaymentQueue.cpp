/*
 * Plays an in-app purchase store on the local machine: it reads a product catalogue from JSON,
 * answers product requests from it, and runs payments through a queue saved to a file. AddPayment
 * creates a transaction, Process finds its answer in a preset, the payment sheet or the parent
 * question, and Update saves the queue before noting the change for the observer. Deliver then
 * hands over the collected changes, and FinishTransaction takes a transaction out of the queue.
 * AddTransactionObserver has to run before the first payment, because it loads the saved queue,
 * while AddPayment writes the file from memory.
 */
#include "IAP/LocalPaymentQueue.h"

#include "IO/File/BaseFileIO.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/JSON/SaveFile.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

namespace
{
// The array size must equal the number of entries: a spare slot would hold a null name, and
// ParsePurchaseOutcome compares its text with the names one by one.
constexpr std::array<std::pair<const char*, ePurchaseOutcome>, 4> PaymentAnswerNames = {{
    {"purchased", ePurchaseOutcome::Purchased},
    {"cancelled", ePurchaseOutcome::Cancelled},
    {"failed", ePurchaseOutcome::Failed},
    {"deferred", ePurchaseOutcome::Deferred},
}};

// A missing key and a value that is not a string give the same fallback, so callers cannot tell
// the two apart. The type is checked before get_str, which json_spirit allows only on a string.
std::string QueueText(const json_spirit::mObject& object, const char* key)
{
    auto found = object.find(key);
    return found != object.end() && found->second.type() == json_spirit::str_type ? found->second.get_str()
                                                                                  : "";
}

// An entry without a bool "consumable" counts as non-consumable, so its finished purchase goes
// into the history that a restore replays.
SLocalProduct ReadCatalogueProduct(const json_spirit::mObject& entry)
{
    SLocalProduct product{.Identifier = QueueText(entry, "id"),
                          .Title = QueueText(entry, "title"),
                          .Description = QueueText(entry, "description"),
                          .Price = QueueText(entry, "price"),
                          .CurrencyCode = QueueText(entry, "currency"),
                          .Consumable = false};
    if (auto consumable = entry.find("consumable");
        consumable != entry.end() && consumable->second.type() == json_spirit::bool_type)
        product.Consumable = consumable->second.get_bool();
    return product;
}

// The keys must stay the same as those in ReadQueueError, or a failed transaction loses its error
// texts when the queue is loaded again.
json_spirit::mObject WriteQueueError(const SLocalPaymentError& error)
{
    return {{"code", error.Code},
            {"description", error.Description},
            {"localizedDescription", error.LocalizedDescription},
            {"failureReason", error.FailureReason},
            {"recoverySuggestion", error.RecoverySuggestion}};
}

// Tolerates a partial object: a code that is absent or not an integer becomes PaymentErrorUnknown,
// and the transaction is still kept.
SLocalPaymentError ReadQueueError(const json_spirit::mObject& object)
{
    SLocalPaymentError error{.Code = PaymentErrorUnknown,
                             .Description = QueueText(object, "description"),
                             .LocalizedDescription = QueueText(object, "localizedDescription"),
                             .FailureReason = QueueText(object, "failureReason"),
                             .RecoverySuggestion = QueueText(object, "recoverySuggestion")};
    if (auto code = object.find("code"); code != object.end() && code->second.type() == json_spirit::int_type)
        error.Code = code->second.get_int();
    return error;
}

// A transaction of the file; nullopt for an entry that is not one.
std::optional<SLocalTransaction> ReadQueueTransaction(const json_spirit::mValue& value)
{
    if (value.type() != json_spirit::obj_type)
        return std::nullopt;
    const json_spirit::mObject& object = value.get_obj();
    auto state = object.find("state");
    SLocalTransaction transaction;
    transaction.Identifier = QueueText(object, "id");
    transaction.ProductId = QueueText(object, "product");
    // Id, product and state are required. The id in particular is the key by which
    // FinishTransaction, the preset answers and the waiting times find a transaction.
    if (transaction.Identifier.empty() || transaction.ProductId.empty() || state == object.end() ||
        state->second.type() != json_spirit::int_type)
        return std::nullopt;
    // The number is taken as it stands, without a range check. Process acts only on the purchasing
    // and deferred states, so a transaction with another number stays in the queue until it is
    // finished.
    transaction.State = state->second.get_int();
    if (auto error = object.find("error");
        error != object.end() && error->second.type() == json_spirit::obj_type)
        transaction.Error = ReadQueueError(error->second.get_obj());
    if (auto original = object.find("original");
        original != object.end() && original->second.type() == json_spirit::str_type)
        transaction.OriginalProductId = original->second.get_str();
    return transaction;
}

// The history of the file's object; nullopt when it is there but is not a list.
std::optional<std::vector<SLocalHistoryEntry>> ReadQueueHistory(const json_spirit::mObject& object)
{
    // An object without a "history" key gives this empty list, which is a valid history. Only a
    // "history" of the wrong type gives nullopt.
    std::vector<SLocalHistoryEntry> entries;
    auto history = object.find("history");
    if (history == object.end())
        return entries;
    if (history->second.type() != json_spirit::array_type)
    {
        SKY_LOG("Store: the history of %s is not a list; a restore fails", LocalPaymentQueue::QueueFile);
        return std::nullopt;
    }
    for (const json_spirit::mValue& entry : history->second.get_array())
        if (entry.type() == json_spirit::obj_type && !QueueText(entry.get_obj(), "product").empty())
            entries.push_back(
                {QueueText(entry.get_obj(), "product"), QueueText(entry.get_obj(), "original")});
        else
            SKY_LOG("Store: a purchase of the history of %s has no product; skipped",
                    LocalPaymentQueue::QueueFile);
    return entries;
}

// The history an earlier version kept in a file of its own: a list of product ids.
std::optional<std::vector<SLocalHistoryEntry>> ReadEarlierHistory(CBaseFileIO* fileIO)
{
    std::vector<SLocalHistoryEntry> entries;
    // An absent file means an empty history, not an unreadable one, so it is told apart before the
    // content is looked at.
    if (!fileIO || !fileIO->FileExists(LocalPaymentQueue::EarlierHistoryFile, fileIO->DocumentPolicy))
        return entries;
    CJSONWrapper json(fileIO);
    const json_spirit::mValue list = json.ReadDocumentValueIfPresent(LocalPaymentQueue::EarlierHistoryFile);
    if (list.type() != json_spirit::array_type)
    {
        SKY_LOG("Store: %s is not a list; a restore fails", LocalPaymentQueue::EarlierHistoryFile);
        return std::nullopt;
    }
    // This form holds only product ids, so each product is also entered as its own first purchase:
    // "gems" becomes the pair "gems", "gems".
    for (const json_spirit::mValue& entry : list.get_array())
        if (entry.type() == json_spirit::str_type && !entry.get_str().empty())
            entries.push_back({entry.get_str(), entry.get_str()});
    return entries;
}

// The optional parts are written only when set, so a transaction without an error or an original
// product comes back from ReadQueueTransaction with those members still unset.
json_spirit::mObject WriteQueueTransaction(const SLocalTransaction& transaction)
{
    json_spirit::mObject object{
        {"id", transaction.Identifier}, {"product", transaction.ProductId}, {"state", transaction.State}};
    if (transaction.Error)
        object["error"] = WriteQueueError(*transaction.Error);
    if (transaction.OriginalProductId)
        object["original"] = *transaction.OriginalProductId;
    return object;
}

// The title lands in LocalizedDescription, after the description. These are neighbouring strings
// of the same type, so swapped arguments would still compile.
SLocalPaymentError PaymentError(int32_t code, std::string description, std::string title, std::string reason,
                                std::string suggestion = "")
{
    return {.Code = code,
            .Description = std::move(description),
            .LocalizedDescription = std::move(title),
            .FailureReason = std::move(reason),
            .RecoverySuggestion = std::move(suggestion)};
}
} // namespace

// The comparison is exact and case-sensitive: "failed" gives Failed, while "Failed" gives nullopt.
std::optional<ePurchaseOutcome> ParsePurchaseOutcome(const std::string& text)
{
    for (const auto& [name, outcome] : PaymentAnswerNames)
        if (text == name)
            return outcome;
    return std::nullopt;
}

// Settings are read one by one, and one of the wrong type keeps its default, so a single bad value
// does not spoil the rest. They are read before the product list, so a catalogue that is not ready
// still carries them.
SLocalStoreCatalogue SLocalStoreCatalogue::Read(CBaseFileIO* fileIO, const std::string& path)
{
    CJSONWrapper json(fileIO);
    const json_spirit::mObject file = json.ReadObject(path, false);
    SLocalStoreCatalogue catalogue;
    if (auto allowed = file.find("PaymentsAllowed"); allowed != file.end())
    {
        if (allowed->second.type() == json_spirit::bool_type)
            catalogue.PaymentsAllowed = allowed->second.get_bool();
        else
            SKY_LOG("Store: \"PaymentsAllowed\" is not a bool; payments stay allowed");
    }
    if (auto outcome = file.find("Outcome"); outcome != file.end())
    {
        const std::optional<ePurchaseOutcome> parsed = outcome->second.type() == json_spirit::str_type
                                                           ? ParsePurchaseOutcome(outcome->second.get_str())
                                                           : std::nullopt;
        if (parsed)
            catalogue.Outcome = *parsed;
        else
            SKY_LOG(
                "Store: \"Outcome\" is not one of purchased, cancelled, failed, deferred; purchases succeed");
    }
    if (auto failing = file.find("FailingProductsRequests"); failing != file.end())
    {
        if (failing->second.type() == json_spirit::int_type && failing->second.get_int64() >= 0)
            catalogue.FailingProductsRequests = failing->second.get_int();
        else
            SKY_LOG("Store: \"FailingProductsRequests\" is not a count; every products request succeeds");
    }
    if (auto unknown = file.find("UnknownProducts");
        unknown != file.end() && unknown->second.type() == json_spirit::array_type)
        for (const json_spirit::mValue& id : unknown->second.get_array())
            if (id.type() == json_spirit::str_type)
                catalogue.UnknownProducts.push_back(id.get_str());
    auto products = file.find("Products");
    if (products == file.end() || products->second.type() != json_spirit::array_type)
    {
        SKY_LOG("Store: %s has no \"Products\" array; the store sells nothing", path);
        return catalogue;
    }
    // Ready means that the "Products" array exists, even if it is empty or its entries are all
    // skipped below.
    catalogue.Ready = true;
    for (const json_spirit::mValue& entry : products->second.get_array())
    {
        // An entry that is not an object becomes an empty product, so the identifier check below
        // rejects it together with products that carry no id.
        SLocalProduct product =
            entry.type() == json_spirit::obj_type ? ReadCatalogueProduct(entry.get_obj()) : SLocalProduct{};
        if (product.Identifier.empty())
        {
            SKY_LOG("Store: a product of %s has no \"id\"; skipped", path);
            continue;
        }
        // When two entries share an id, the later one replaces the earlier. The map copies the key
        // before the assignment moves the product's strings away, so reading Identifier on the
        // left is valid.
        catalogue.Products[product.Identifier] = std::move(product);
    }
    return catalogue;
}

// The unknown ids are checked first, so an id in both lists counts as not sold for product
// requests, payments and promotions alike. The returned pointer refers into the Products map and
// lasts only as long as that entry does.
const SLocalProduct* SLocalStoreCatalogue::Find(const std::string& productId) const
{
    if (std::find(UnknownProducts.begin(), UnknownProducts.end(), productId) != UnknownProducts.end())
        return nullptr;
    auto found = Products.find(productId);
    return found == Products.end() ? nullptr : &found->second;
}

// Calls exactly one of the delegate's two answers on the first call and none afterwards. The
// catalogue's Ready flag is not looked at: with no products loaded, the request still succeeds and
// lists its ids as invalid. The delegate must not be null.
bool LocalProductsRequest::Answer(SLocalStoreCatalogue& catalogue, bool online)
{
    // The flag is set before the delegate is called, so a delegate that calls Answer again from
    // inside its handler gets false instead of a second answer.
    if (std::exchange(m_bAnswered, true))
        return false;
    if (!online || catalogue.FailingProductsRequests > 0)
    {
        // Only failures while online use up the count. With a count of 2, an offline request fails
        // and leaves 2, the next two online requests fail and bring it to 0, and the one after
        // that succeeds.
        if (online)
            --catalogue.FailingProductsRequests;
        m_pDelegate->RequestFailed(*this);
        return true;
    }
    SLocalProductsResponse response;
    // The response keeps the order of the request, and an id asked for twice is answered twice.
    for (const std::string& id : m_ProductIds)
    {
        if (const SLocalProduct* product = catalogue.Find(id))
            response.Products.push_back(*product);
        else
            response.InvalidProductIdentifiers.push_back(id);
    }
    m_pDelegate->ProductsRequest(*this, response);
    return true;
}

LocalPaymentQueue::LocalPaymentQueue(CBaseFileIO* fileIO) : m_pFileIO(fileIO) {}

// Replaces the queue in memory with what the file holds. The pending list is assigned rather than
// appended to, so a transaction that was already pending and is also in the file is heard once.
// The observer is not owned and has to stay alive while Process can run.
void LocalPaymentQueue::AddTransactionObserver(CStoreObserverDelegate* observer)
{
    m_pObserver = observer;
    ReadFile();
    m_Updated = m_Transactions;
}

// The type of the JSON root decides the path: an array is the earlier form, an object is today's
// form, and anything else is set aside as damaged. Transactions and history are reset first, but
// the identifier counter is not, so it never restarts from 1 here on its own.
void LocalPaymentQueue::ReadFile()
{
    m_Transactions.clear();
    m_History = std::vector<SLocalHistoryEntry>{};
    CJSONWrapper json(m_pFileIO);
    const json_spirit::mValue file = json.ReadDocumentValueIfPresent(QueueFile);
    if (file.type() == json_spirit::array_type)
    {
        ReadEarlierForm(file.get_array());
        return;
    }
    if (file.type() != json_spirit::obj_type)
    {
        // The file may still hold paid purchases: it is moved aside, never written over.
        const std::string kept = m_pFileIO ? CSaveFile::KeepDamaged(
                                                 *m_pFileIO, m_pFileIO->GetFullPath(eFileLocation::Document, QueueFile))
                                           : std::string();
        SKY_LOG("Store: %s is not a JSON object; the queue starts empty%s", QueueFile,
                kept.empty() ? " and its history cannot be read" : "");
        // Null stands for a history that cannot be read, as distinct from an empty one. While it
        // is null, WriteFile leaves the "history" key out.
        if (kept.empty())
            m_History.reset();
        return;
    }
    const json_spirit::mObject& object = file.get_obj();
    if (auto transactions = object.find("transactions"); transactions != object.end())
    {
        if (transactions->second.type() == json_spirit::array_type)
            for (const json_spirit::mValue& entry : transactions->second.get_array())
            {
                if (std::optional<SLocalTransaction> transaction = ReadQueueTransaction(entry))
                    m_Transactions.push_back(std::move(*transaction));
                else
                    SKY_LOG("Store: a transaction of %s has no id, product and state; skipped", QueueFile);
            }
        else
            SKY_LOG("Store: the transactions of %s are not a list; none is delivered", QueueFile);
    }
    // The presence of the key decides, not its content: once WriteFile has stored a history, even
    // an empty list, the earlier file is no longer read here.
    m_History = object.contains("history") ? ReadQueueHistory(object) : ReadEarlierHistory(m_pFileIO);
    if (auto next = object.find("next"); next != object.end() && next->second.type() == json_spirit::int_type)
        m_NextIdentifier = std::max<uint64_t>(1, next->second.get_uint64());
    // Moves the counter past the ids still in the queue, so a new transaction cannot take the id
    // of a loaded one. With "next" at 3 and a loaded "T7", strtoull reads 7 and the counter
    // becomes 8. An id with no digits after the T reads as 0 and changes nothing.
    for (const SLocalTransaction& transaction : m_Transactions)
        if (transaction.Identifier.starts_with("T"))
            m_NextIdentifier = std::max<uint64_t>(
                m_NextIdentifier, std::strtoull(transaction.Identifier.c_str() + 1, nullptr, 10) + 1);
}

// Earlier versions kept the paid purchases whose grants were not yet saved as a list of product
// ids, and the history in a file of its own: the purchases are delivered again, as unfinished
// ones are, and the file takes today's form.
void LocalPaymentQueue::ReadEarlierForm(const json_spirit::mArray& unfinished)
{
    for (const json_spirit::mValue& entry : unfinished)
    {
        if (entry.type() != json_spirit::str_type || entry.get_str().empty())
        {
            SKY_LOG("Store: an entry of the earlier %s is not a product id; skipped", QueueFile);
            continue;
        }
        SLocalTransaction transaction;
        // The earlier form has no transaction ids, so new ones are given in list order: with the
        // counter at 1, two products become T1 and T2 and the counter ends at 3.
        transaction.Identifier = "T" + std::to_string(m_NextIdentifier++);
        transaction.ProductId = entry.get_str();
        transaction.State = TransactionPurchased;
        m_Transactions.push_back(std::move(transaction));
    }
    // Has to come before WriteFile. m_History is an empty list at this point, and writing that
    // would store a "history" key, after which ReadFile would no longer look at the earlier file.
    m_History = ReadEarlierHistory(m_pFileIO);
    SKY_LOG("Store: %s was in its earlier form; %zu unfinished purchases are delivered again", QueueFile,
            m_Transactions.size());
    WriteFile();
}

// Writes the whole queue, not a single change, so callers must alter m_Transactions or m_History
// first. Preset answers and waiting times are not saved. The result matters to Update, which
// refuses a purchase that could not be stored.
bool LocalPaymentQueue::WriteFile() const
{
    json_spirit::mArray transactions;
    for (const SLocalTransaction& transaction : m_Transactions)
        transactions.push_back(WriteQueueTransaction(transaction));
    // The counter is saved too, because a finished transaction leaves the list: after T5 is
    // finished, "next" still holds 6, and T5 is not given out again in a later run.
    json_spirit::mObject file{{"transactions", transactions}, {"next", m_NextIdentifier}};
    // An unreadable history is left out rather than replaced by an empty one.
    if (m_History)
    {
        // Written even when empty, since the key's presence stops ReadFile from falling back to
        // the earlier file.
        json_spirit::mArray history;
        for (const SLocalHistoryEntry& entry : *m_History)
            history.push_back(
                json_spirit::mObject{{"product", entry.ProductId}, {"original", entry.OriginalProductId}});
        file["history"] = history;
    }
    CJSONWrapper json(m_pFileIO);
    if (json.Write(json_spirit::mValue(file), QueueFile, ENCRYPTION_NONE, IFile::WRITE_SYNC))
        return true;
    SKY_LOG("Store: cannot write %s; the queue's last change is kept only until the process ends", QueueFile);
    return false;
}

// Without a catalogue no payment is possible. AddPayment relies on this, as it uses m_pCatalogue
// unchecked once this has returned true.
bool LocalPaymentQueue::CanMakePayments() const
{
    return m_pCatalogue && m_pCatalogue->PaymentsAllowed;
}

// Even a refused payment becomes a transaction: it is created as failed, saved, and heard by the
// observer in a later delivery, so callers get no direct result. An accepted one stays purchasing,
// and the observer hears nothing of it until Process has an answer.
void LocalPaymentQueue::AddPayment(const std::string& productId, std::optional<ePurchaseOutcome> answer)
{
    SLocalTransaction transaction;
    transaction.Identifier = "T" + std::to_string(m_NextIdentifier++);
    transaction.ProductId = productId;
    if (!CanMakePayments())
    {
        transaction.State = TransactionFailed;
        transaction.Error = PaymentError(PaymentErrorNotAllowed, "Payments are not allowed on this device.",
                                         "Payments Not Allowed", "This device may not make purchases.");
    }
    else if (!m_pCatalogue->Find(productId))
    {
        transaction.State = TransactionFailed;
        transaction.Error =
            PaymentError(PaymentErrorProductNotAvailable, productId + " is not sold by this store.",
                         "Product Not Available", "This item is not available.");
    }
    else if (answer)
        m_PresetAnswers.push_back({transaction.Identifier, *answer});
    m_Transactions.push_back(transaction);
    WriteFile();
    if (transaction.State == TransactionFailed)
        m_Updated.push_back(transaction);
}

// The pointer refers into m_Transactions, so adding or erasing a transaction makes it invalid.
SLocalTransaction* LocalPaymentQueue::Find(const std::string& identifier)
{
    auto found = std::find_if(m_Transactions.begin(), m_Transactions.end(),
                              [&](const SLocalTransaction& transaction)
                              { return transaction.Identifier == identifier; });
    return found == m_Transactions.end() ? nullptr : &*found;
}

// Also false when no catalogue is set or the catalogue does not sell the id, in which case
// FinishTransaction adds nothing to the history.
bool LocalPaymentQueue::IsNonConsumable(const std::string& productId) const
{
    const SLocalProduct* product = m_pCatalogue ? m_pCatalogue->Find(productId) : nullptr;
    return product && !product->Consumable;
}

// Removes the transaction whatever its state, together with its preset answer and waiting time. An
// unknown or already finished id does nothing, so a second call is harmless. Only a finished
// purchase of a non-consumable leaves a trace, in the history.
void LocalPaymentQueue::FinishTransaction(const std::string& identifier)
{
    SLocalTransaction* transaction = Find(identifier);
    if (!transaction)
        return;
    // A copy is needed because the erase below invalidates the pointer, while the state and
    // product id are still used afterwards.
    const SLocalTransaction finished = *transaction;
    std::erase_if(m_Transactions,
                  [&](const SLocalTransaction& entry) { return entry.Identifier == identifier; });
    std::erase_if(m_PresetAnswers, [&](const SAnswer& answer) { return answer.Identifier == identifier; });
    m_DeferredSeconds.erase(identifier);
    // The history holds a product once, however often it is bought: without this check, a second
    // purchase of the same product would be replayed twice by a restore.
    const bool kept = m_History && std::any_of(m_History->begin(), m_History->end(),
                                               [&](const SLocalHistoryEntry& entry)
                                               { return entry.ProductId == finished.ProductId; });
    // A restored transaction has its own state and fails this test, so finishing it does not add
    // the product again.
    if (finished.State == TransactionPurchased && IsNonConsumable(finished.ProductId) && m_History && !kept)
        m_History->push_back({finished.ProductId, finished.ProductId});
    WriteFile();
    m_Removed.push_back(finished);
}

// Takes the history afresh and only marks the request; the replay happens in Deliver. As the mark
// is a flag, two calls before the next Process lead to one restore.
void LocalPaymentQueue::RestoreCompletedTransactions()
{
    CJSONWrapper json(m_pFileIO);
    const json_spirit::mValue file = json.ReadDocumentValueIfPresent(QueueFile);
    m_History = file.type() == json_spirit::obj_type ? ReadQueueHistory(file.get_obj()) : std::nullopt;
    m_bRestoreRequested = true;
}

// Starts no payment and does not check the id. Deliver passes the offer on, and a transaction
// comes about only if AddPayment is then called.
void LocalPaymentQueue::PromotePayment(const std::string& productId)
{
    m_Promoted.push_back(productId);
}

// The delay is compared with the time counted so far, so a new value also applies to transactions
// that are already waiting.
void LocalPaymentQueue::SetParentQuestion(ParentQuestion question, float delaySeconds)
{
    m_ParentQuestion = std::move(question);
    m_ParentDelaySeconds = delaySeconds;
}

// The transaction must be an element of m_Transactions with its new state already set, because
// WriteFile saves that list and not the argument.
void LocalPaymentQueue::Update(SLocalTransaction& transaction)
{
    // Nobody pays for a purchase the queue's file does not hold: a grant cut short could never be
    // delivered again.
    if (!WriteFile() && transaction.State == TransactionPurchased)
    {
        SKY_LOG("Store: the purchase of %s cannot be recorded; it fails and nothing is charged",
                transaction.ProductId);
        transaction.State = TransactionFailed;
        transaction.Error = PaymentError(PaymentErrorUnknown, "The purchase could not be recorded.",
                                         "Purchase Failed", "The purchase could not be completed.");
    }
    // A copy is queued after the write, so the observer hears the final state: a purchase that
    // could not be saved arrives as failed, never as purchased.
    m_Updated.push_back(transaction);
}

// Turns an answer into a state, plus an error for the two failing outcomes, and passes it to
// Update. A deferral is no end state: the transaction stays in the queue for AskParents.
void LocalPaymentQueue::Answer(SLocalTransaction& transaction, ePurchaseOutcome outcome)
{
    switch (outcome)
    {
    case ePurchaseOutcome::Purchased:
        transaction.State = TransactionPurchased;
        break;
    case ePurchaseOutcome::Cancelled:
        transaction.State = TransactionFailed;
        transaction.Error =
            PaymentError(PaymentErrorCancelled, "The payment was cancelled.", "Purchase Cancelled", "");
        break;
    case ePurchaseOutcome::Failed:
        transaction.State = TransactionFailed;
        transaction.Error = PaymentError(PaymentErrorUnknown, "The payment failed.", "Purchase Failed",
                                         "The purchase could not be completed.", "Please try again later.");
        break;
    case ePurchaseOutcome::Deferred:
        transaction.State = TransactionDeferred;
        // Starts the waiting time at zero; AskParents adds to it from the same Process on.
        m_DeferredSeconds[transaction.Identifier] = 0.0f;
        break;
    }
    Update(transaction);
}

// Settles deferred transactions. Without a question set they stay deferred, and their waiting time
// does not grow either.
void LocalPaymentQueue::AskParents(float elapsedSeconds)
{
    for (SLocalTransaction& transaction : m_Transactions)
    {
        if (transaction.State != TransactionDeferred || !m_ParentQuestion)
            continue;
        // A deferred transaction loaded from the file has no entry yet, and the map creates it as
        // 0, so the wait starts over in each run.
        float& waited = m_DeferredSeconds[transaction.Identifier];
        waited += elapsedSeconds;
        // With a delay of 5 seconds and calls 2 seconds apart, the time reads 2, 4 and 6, so the
        // parent is asked on the third call.
        if (waited < m_ParentDelaySeconds)
            continue;
        const std::optional<bool> approved = m_ParentQuestion(transaction.ProductId);
        // The time is kept when nobody answers, so the parent is asked again in the next Process
        // without another delay.
        if (!approved)
            continue;
        // Ends the life of the waited reference, which must not be used below this line.
        m_DeferredSeconds.erase(transaction.Identifier);
        SKY_LOG("Store: the parent %s the purchase of %s", *approved ? "approved" : "declined",
                transaction.ProductId);
        if (*approved)
            transaction.State = TransactionPurchased;
        else
        {
            transaction.State = TransactionFailed;
            transaction.Error = PaymentError(PaymentErrorNotAllowed, "The parent declined the purchase.",
                                             "Purchase Declined", "The purchase was not approved.");
        }
        Update(transaction);
    }
}

// Runs in three steps: answer the purchasing transactions, settle the deferred ones, then tell the
// observer. The payment sheet and the parent question are called while m_Transactions is being
// walked, so they must not add or finish payments themselves.
void LocalPaymentQueue::Process(float elapsedSeconds)
{
    for (SLocalTransaction& transaction : m_Transactions)
    {
        // This includes transactions left purchasing by an earlier run. Their preset answers were
        // not saved, so the payment sheet decides them.
        if (transaction.State != TransactionPurchasing)
            continue;
        auto preset =
            std::find_if(m_PresetAnswers.begin(), m_PresetAnswers.end(),
                         [&](const SAnswer& answer) { return answer.Identifier == transaction.Identifier; });
        std::optional<ePurchaseOutcome> outcome;
        // A preset wins over the sheet and is used once. Its outcome is copied before the erase,
        // which invalidates the iterator.
        if (preset != m_PresetAnswers.end())
        {
            outcome = preset->Outcome;
            m_PresetAnswers.erase(preset);
        }
        else if (m_PaymentSheet)
            outcome = m_PaymentSheet(transaction.ProductId);
        // With no answer, or no sheet set, the transaction stays purchasing and is tried again in
        // the next Process.
        if (outcome)
            Answer(transaction, *outcome);
    }
    // Comes after the answers, so a purchase deferred just now already counts this call's time;
    // with a delay of 0 its parent is asked at once.
    AskParents(elapsedSeconds);
    // Comes last, when no loop is walking m_Transactions any more, so the observer may add or
    // finish payments from its handlers.
    Deliver();
}

// Without an observer nothing is dropped: the lists and the restore flag keep their content until
// one is set.
void LocalPaymentQueue::Deliver()
{
    if (!m_pObserver)
        return;
    // The list is swapped out before the call, so what a handler adds, such as a payment refused
    // at once, goes into a fresh list for the next Process. The observer gets copies, which stay
    // valid even when it finishes those transactions.
    if (std::vector<SLocalTransaction> updated = std::exchange(m_Updated, {}); !updated.empty())
        m_pObserver->UpdatedTransactions(*this, updated);
    // Follows the updates, so a transaction finished inside UpdatedTransactions is reported as
    // removed in the same call.
    if (std::vector<SLocalTransaction> removed = std::exchange(m_Removed, {}); !removed.empty())
        m_pObserver->RemovedTransactions(*this, removed);
    for (const std::string& productId : std::exchange(m_Promoted, {}))
        m_pObserver->ShouldAddStorePayment(*this, productId,
                                           m_pCatalogue ? m_pCatalogue->Find(productId) : nullptr);
    // The flag is cleared before the replay, so a restore requested from one of the handlers below
    // waits for the next Process.
    if (!std::exchange(m_bRestoreRequested, false))
        return;
    // Each restore ends in one of two ways: this failure, or RestoreCompletedTransactionsFinished
    // at the end, never both.
    if (!m_History)
    {
        m_pObserver->RestoreCompletedTransactionsFailedWithError(
            *this,
            PaymentError(PaymentErrorUnknown,
                         std::string("The purchase history in ") + QueueFile + " cannot be read", "", ""));
        return;
    }
    std::vector<SLocalTransaction> restored;
    for (const SLocalHistoryEntry& entry : *m_History)
    {
        // A restore makes new transactions with ids of their own; the history itself stays as it
        // is. With the counter at 5, two entries become T5 and T6, and the counter ends at 7. They
        // join the queue and must be finished like purchases.
        SLocalTransaction transaction{.Identifier = "T" + std::to_string(m_NextIdentifier++),
                                      .ProductId = entry.ProductId,
                                      .State = TransactionRestored,
                                      .Error = std::nullopt,
                                      .OriginalProductId = entry.OriginalProductId};
        m_Transactions.push_back(transaction);
        restored.push_back(transaction);
    }
    if (!restored.empty())
    {
        // Saved before the observer hears of them, so restored transactions cut short by the end
        // of the process are loaded and delivered again.
        WriteFile();
        m_pObserver->UpdatedTransactions(*this, restored);
    }
    // Also called for an empty history, so the observer learns that the restore is over even when
    // there was nothing to replay.
    m_pObserver->RestoreCompletedTransactionsFinished(*this);
}
