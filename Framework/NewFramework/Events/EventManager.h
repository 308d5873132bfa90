#pragma once

#include "Events/Event.h"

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
    CEventManager() = default;
    ~CEventManager();
    CEventManager(const CEventManager&) = delete;
    CEventManager& operator=(const CEventManager&) = delete;

    void Subscribe(IObserver* observer, const std::type_info& type);
    void Unsubscribe(IObserver* observer, const std::type_info& type);

    void SendEvent(IEvent* event);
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

    // Returns true when the event was kept (queued, persistent and received by nobody).
    bool Deliver(IEvent* event, bool queued);
    void SubscribeNow(IObserver* observer, const std::type_info& type);
    void ApplyPendingChanges();

    std::map<const std::type_info*, std::vector<SEntry>, TypeBefore> m_observers;
    std::vector<SPendingSubscription> m_pendingSubscriptions;
    std::vector<IObserver*> m_pendingUnsubscriptions;
    int32_t m_dispatchDepth = 0;
    std::mutex m_queueMutex;
    std::deque<IEvent*> m_queue;
    bool m_dummy = false;
    uint64_t m_deliveries = 0;
};
