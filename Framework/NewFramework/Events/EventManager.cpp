#include "Events/EventManager.h"

#include "Events/Observer.h"
#include "Utilities/Assert.h"

#include <algorithm>

CEventManager::SEntry* CEventManager::CObserverList::FindEntry(const IObserver* observer)
{
    const uint32_t* position = m_positions.Find(observer);
    return position ? &m_entries[*position] : nullptr;
}

void CEventManager::CObserverList::Add(IObserver* observer)
{
    if (m_positions.Find(observer))
        return;
    m_positions.Set(observer, static_cast<uint32_t>(m_entries.size()));
    m_entries.push_back({true, observer});
}

void CEventManager::CObserverList::Remove(const IObserver* observer)
{
    const uint32_t* position = m_positions.Find(observer);
    if (!position)
        return;
    m_entries[*position] = {false, nullptr};
    m_positions.Erase(observer);
    if (++m_gaps * 2 > m_entries.size())
        CloseGaps();
}

void CEventManager::CObserverList::CloseGaps()
{
    size_t kept = 0;
    for (const SEntry& entry : m_entries)
        if (entry.observer)
        {
            m_positions.Set(entry.observer, static_cast<uint32_t>(kept));
            m_entries[kept++] = entry;
        }
    m_entries.resize(kept);
    m_gaps = 0;
}

CEventManager::~CEventManager()
{
    for (auto& [type, list] : m_observers)
        for (const SEntry& entry : list.Entries())
            if (entry.observer)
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
    found->second.Add(observer);
}

void CEventManager::Subscribe(IObserver* observer, const std::type_info& type)
{
    if (m_dispatchDepth == 0)
    {
        SubscribeNow(observer, type);
        return;
    }
    // An entry deactivated in this delivery comes back in its old place (and is no longer
    // removed after the delivery); otherwise the subscription waits for the delivery's end.
    auto it = m_observers.find(&type);
    SEntry* entry = it == m_observers.end() ? nullptr : it->second.FindEntry(observer);
    if (entry)
    {
        entry->active = true;
        return;
    }
    const uint32_t* latest = m_latestPendingSubscription.Find(observer);
    m_pendingSubscriptions.push_back({observer, &type, latest ? *latest : NoEarlier});
    m_latestPendingSubscription.Set(observer, static_cast<uint32_t>(m_pendingSubscriptions.size() - 1));
}

void CEventManager::CancelPendingSubscriptions(const IObserver* observer)
{
    const uint32_t* latest = m_latestPendingSubscription.Find(observer);
    if (!latest)
        return;
    for (uint32_t request = *latest; request != NoEarlier; request = m_pendingSubscriptions[request].earlier)
        m_pendingSubscriptions[request].observer = nullptr;
    m_latestPendingSubscription.Erase(observer);
}

void CEventManager::Unsubscribe(IObserver* observer, const std::type_info& type)
{
    auto it = m_observers.find(&type);
    if (m_dispatchDepth == 0)
    {
        if (it != m_observers.end())
            it->second.Remove(observer);
        return;
    }
    // The entry is skipped from now on, nested deliveries included, and goes after the delivery.
    SEntry* entry = it == m_observers.end() ? nullptr : it->second.FindEntry(observer);
    CancelPendingSubscriptions(observer);
    if (!entry)
        return;
    entry->active = false;
    m_pendingUnsubscriptions.push_back({observer, &it->second});
}

void CEventManager::ApplyPendingChanges()
{
    for (const SPendingUnsubscription& pending : m_pendingUnsubscriptions)
    {
        const SEntry* entry = pending.list->FindEntry(pending.observer);
        if (entry && !entry->active)
            pending.list->Remove(pending.observer);
    }
    m_pendingUnsubscriptions.clear();

    std::vector<SPendingSubscription> subscriptions;
    subscriptions.swap(m_pendingSubscriptions);
    m_latestPendingSubscription.Clear();
    for (const SPendingSubscription& pending : subscriptions)
        if (pending.observer)
            SubscribeNow(pending.observer, *pending.type);
}

// One map look-up per type until another type gains its first list; a slot holds the answer.
CEventManager::CObserverList* CEventManager::FindList(const std::type_info& type)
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
    const CObserverList* list = FindList(typeid(event));
    if (!list || list->Empty())
        return false;
    ++m_dispatchDepth;
    bool received = false;
    // The list is never resized while a delivery runs (changes are deferred), so its storage
    // stays where it is; entries only turn inactive.
    bool consumed = false;
    const std::vector<SEntry>& entries = list->Entries();
    for (const SEntry *entry = entries.data(), *end = entry + entries.size(); entry != end && !consumed; ++entry)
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
