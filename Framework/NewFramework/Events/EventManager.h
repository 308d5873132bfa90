#pragma once

#include "Events/Event.h"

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
        IObserver* observer;
    };
    struct SPendingSubscription
    {
        IObserver* observer;
        const std::type_info* type;
    };
    struct TypeBefore
    {
        bool operator()(const std::type_info* a, const std::type_info* b) const { return a->before(*b); }
    };

    using tObserverList = std::vector<SEntry>;
    // A recently delivered type and its list (null while it has none).
    struct STypeSlot
    {
        const std::type_info* type = nullptr;
        tObserverList* list = nullptr;
    };

    // Returns true when the event was kept (queued, persistent and received by nobody).
    bool Deliver(IEvent* event, bool queued);
    // Hands the event to its type's observers; whether any received it.
    bool Notify(IEvent& event);
    tObserverList* FindList(const std::type_info& type);
    void SubscribeNow(IObserver* observer, const std::type_info& type);
    void ApplyPendingChanges();
    bool HasPendingChanges() const
    {
        return !m_pendingSubscriptions.empty() || !m_pendingUnsubscriptions.empty();
    }

    std::map<const std::type_info*, tObserverList, TypeBefore> m_observers;
    // The map's lists never move or go, so a slot stays good until a type gains its first list.
    std::array<STypeSlot, TypeSlots> m_typeSlots{};
    std::vector<SPendingSubscription> m_pendingSubscriptions;
    std::vector<IObserver*> m_pendingUnsubscriptions;
    int32_t m_dispatchDepth = 0;
    std::mutex m_queueMutex;
    std::deque<IEvent*> m_queue;
    bool m_dummy = false;
    uint64_t m_deliveries = 0;
};
