#pragma once

#include "Events/Event.h"
#include "Utilities/PointerIndex.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <typeinfo>
#include <vector>

class IObserver;

// Delivers events to the observers of their exact run-time type, in subscription order, until
// one consumes the event. SendEvent delivers at once (main thread); QueueEvent may be called
// from any thread and delivers in the next ProcessQueuedEvents. Subscription changes made
// during a delivery take effect when the outermost delivery ends.
class CEventManager
{
public:
    // Distinct event types that keep their observer list at hand; others look theirs up.
    static constexpr size_t TypeSlots = 64;

    CEventManager() = default;
    ~CEventManager();
    CEventManager(const CEventManager&) = delete;
    CEventManager& operator=(const CEventManager&) = delete;

    void Subscribe(IObserver* observer, const std::type_info& type);
    void Unsubscribe(IObserver* observer, const std::type_info& type);

    // Takes the event and deletes it after delivery.
    void SendEvent(IEvent* event);
    // Delivers an event the sender keeps (one on the stack or reused), exactly as the owning
    // form does: observers only ever see an event for the length of the delivery, so senders of
    // an event every step or every pop need not allocate one.
    void SendEvent(IEvent& event);
    void SendEvent(IEvent&& event) { SendEvent(static_cast<IEvent&>(event)); }
    void QueueEvent(IEvent* event);
    void ProcessQueuedEvents();

    // Observers handed an event so far (benchmarks report the fan-out).
    uint64_t GetDeliveryCount() const { return m_deliveries; }

    // A dummy manager reports every subscription; none exists in the shipped system.
    void SetDummy(bool dummy) { m_dummy = dummy; }

private:
    struct SEntry
    {
        bool active;
        IObserver* observer; // null where an observer left (a gap closed up later)
    };
    // A type's observers in subscription order, and where each one's entry is. Leaving makes a
    // gap instead of moving the entries behind; the gaps close up, in order, once they outnumber
    // the entries, so that subscribing and unsubscribing cost the same whatever the count.
    class CObserverList
    {
    public:
        const std::vector<SEntry>& Entries() const { return m_entries; }
        SEntry* FindEntry(const IObserver* observer);
        // Nothing when the observer has an entry (active or not).
        void Add(IObserver* observer);
        void Remove(const IObserver* observer);
        bool Empty() const { return m_entries.size() == m_gaps; }

    private:
        void CloseGaps();

        std::vector<SEntry> m_entries;
        CPointerIndex m_positions; // observer -> its entry
        size_t m_gaps = 0;
    };
    struct SPendingSubscription
    {
        IObserver* observer; // null once cancelled
        const std::type_info* type;
        uint32_t earlier; // the observer's pending subscription before this one, or NoEarlier
    };
    static constexpr uint32_t NoEarlier = UINT32_MAX;
    // An entry deactivated during a delivery, removed after it unless it became active again.
    struct SPendingUnsubscription
    {
        IObserver* observer;
        CObserverList* list;
    };
    struct TypeBefore
    {
        bool operator()(const std::type_info* a, const std::type_info* b) const { return a->before(*b); }
    };

    // A recently delivered type and its list (null while it has none).
    struct STypeSlot
    {
        const std::type_info* type = nullptr;
        CObserverList* list = nullptr;
    };

    // Returns true when the event was kept (queued, persistent and received by nobody).
    bool Deliver(IEvent* event, bool queued);
    // Hands the event to its type's observers; whether any received it.
    bool Notify(IEvent& event);
    CObserverList* FindList(const std::type_info& type);
    void SubscribeNow(IObserver* observer, const std::type_info& type);
    // Drops every pending subscription of the observer.
    void CancelPendingSubscriptions(const IObserver* observer);
    void ApplyPendingChanges();
    bool HasPendingChanges() const
    {
        return !m_pendingSubscriptions.empty() || !m_pendingUnsubscriptions.empty();
    }

    std::map<const std::type_info*, CObserverList, TypeBefore> m_observers;
    // The map's lists never move or go, so a slot stays good until a type gains its first list.
    std::array<STypeSlot, TypeSlots> m_typeSlots{};
    std::vector<SPendingSubscription> m_pendingSubscriptions; // in request order
    CPointerIndex m_latestPendingSubscription;               // observer -> its last request
    std::vector<SPendingUnsubscription> m_pendingUnsubscriptions;
    int32_t m_dispatchDepth = 0;
    std::mutex m_queueMutex;
    std::deque<IEvent*> m_queue;
    bool m_dummy = false;
    uint64_t m_deliveries = 0;
};
