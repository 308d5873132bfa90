#include "Events/EventManager.h"

#include "Events/Observer.h"
#include "Utilities/Assert.h"

#include <algorithm>

CEventManager::~CEventManager()
{
    for (auto& [type, list] : m_observers)
        for (SEntry& entry : list)
            entry.observer->ResetManager();
    for (IEvent* event : m_queue)
        delete event;
}

void CEventManager::SubscribeNow(IObserver* observer, const std::type_info& type)
{
    if (m_dummy)
        SKY_ASSERT(false, "Something has tried to subscribe to a dummy event manager");
    auto [found, created] = m_observers.try_emplace(&type);
    if (created)
        m_typeSlots.fill({});
    tObserverList& list = found->second;
    for (const SEntry& entry : list)
        if (entry.observer == observer)
            return;
    list.push_back({true, observer});
}

void CEventManager::Subscribe(IObserver* observer, const std::type_info& type)
{
    if (m_dispatchDepth == 0)
    {
        SubscribeNow(observer, type);
        return;
    }
    bool reactivated = false;
    std::erase(m_pendingUnsubscriptions, observer);
    auto it = m_observers.find(&type);
    if (it != m_observers.end())
        for (SEntry& entry : it->second)
            if (entry.observer == observer)
            {
                entry.active = true;
                reactivated = true;
            }
    if (!reactivated)
        m_pendingSubscriptions.push_back({observer, &type});
}

void CEventManager::Unsubscribe(IObserver* observer, const std::type_info& type)
{
    auto it = m_observers.find(&type);
    if (m_dispatchDepth == 0)
    {
        if (it == m_observers.end())
            return;
        auto& list = it->second;
        auto entry =
            std::find_if(list.begin(), list.end(), [&](const SEntry& e) { return e.observer == observer; });
        if (entry != list.end())
            list.erase(entry);
        return;
    }
    bool found = false;
    if (it != m_observers.end())
        for (SEntry& entry : it->second)
            if (entry.observer == observer)
            {
                entry.active = false;
                found = true;
            }
    std::erase_if(m_pendingSubscriptions,
                  [&](const SPendingSubscription& p) { return p.observer == observer; });
    if (found)
        m_pendingUnsubscriptions.push_back(observer);
}

void CEventManager::ApplyPendingChanges()
{
    for (IObserver* observer : m_pendingUnsubscriptions)
        for (auto& [type, list] : m_observers)
            std::erase_if(list, [&](const SEntry& e) { return e.observer == observer; });
    m_pendingUnsubscriptions.clear();

    std::vector<SPendingSubscription> subscriptions;
    subscriptions.swap(m_pendingSubscriptions);
    for (const SPendingSubscription& p : subscriptions)
        SubscribeNow(p.observer, *p.type);
}

// One map look-up per type until another type gains its first list; a slot holds the answer.
CEventManager::tObserverList* CEventManager::FindList(const std::type_info& type)
{
    const auto key = reinterpret_cast<uintptr_t>(&type);
    STypeSlot& slot = m_typeSlots[(key >> 4 ^ key >> 10) % TypeSlots];
    if (slot.type != &type)
    {
        const auto it = m_observers.find(&type);
        slot = {&type, it == m_observers.end() ? nullptr : &it->second};
    }
    return slot.list;
}

bool CEventManager::Notify(IEvent& event)
{
    // News nobody listens to (cash on every pop in a solo game) returns before any delivery work.
    const tObserverList* list = FindList(typeid(event));
    if (!list || list->empty())
        return false;
    ++m_dispatchDepth;
    bool received = false;
    // The list is never resized while a delivery runs (changes are deferred), so its storage
    // stays where it is; entries only turn inactive.
    bool consumed = false;
    for (const SEntry *entry = list->data(), *end = entry + list->size(); entry != end && !consumed; ++entry)
    {
        if (!entry->active)
            continue;
        entry->observer->Notify(&event, consumed);
        ++m_deliveries;
        received = true;
    }
    --m_dispatchDepth;
    return received;
}

bool CEventManager::Deliver(IEvent* event, bool queued)
{
    const bool received = Notify(*event);
    if (queued && !received && event->IsPersistent())
        return true;
    delete event;
    return false;
}

void CEventManager::SendEvent(IEvent* event)
{
    if (!event)
        return;
    Deliver(event, false);
    if (m_dispatchDepth == 0 && HasPendingChanges())
        ApplyPendingChanges();
}

void CEventManager::SendEvent(IEvent& event)
{
    Notify(event);
    if (m_dispatchDepth == 0 && HasPendingChanges())
        ApplyPendingChanges();
}

void CEventManager::QueueEvent(IEvent* event)
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_queue.push_back(event);
}

void CEventManager::ProcessQueuedEvents()
{
    // Take the queue under the lock and deliver outside it: other threads never wait for
    // handlers, and events queued meanwhile (also by handlers) wait for the next frame.
    std::deque<IEvent*> delivering;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        delivering.swap(m_queue);
    }
    std::vector<IEvent*> kept;
    for (IEvent* event : delivering)
        if (event && Deliver(event, true))
            kept.push_back(event);
    if (!kept.empty())
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.insert(m_queue.end(), kept.begin(), kept.end());
    }
    if (m_dispatchDepth == 0)
        ApplyPendingChanges();
}
