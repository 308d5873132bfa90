/*
 * Links a handler to one event type through a CEventManager. Subscribe registers the object under
 * typeid(T) and remembers the manager; a delivered event enters at Notify, which checks its exact
 * type before casting, and goes on to HandleEvent. The remembered manager is what lets the
 * destructor unsubscribe.
 */
#pragma once

#include "Events/EventManager.h"
#include "Utilities/Assert.h"

#include <typeinfo>

class IObserver
{
public:
    virtual ~IObserver() = default;
    virtual void Notify(IEvent* event, bool& consumed) = 0;
    virtual void ResetManager() { m_manager = nullptr; }

protected:
    CEventManager* m_manager = nullptr;
};

// Receives events of exactly type T (not of types derived from T). An object that handles
// several event types derives from several CObserver bases.
template <typename T> class CObserver : public IObserver
{
public:
    CObserver() = default;
    CObserver(const CObserver&) = delete;
    CObserver& operator=(const CObserver&) = delete;

    ~CObserver() override
    {
        if (m_manager)
            Unsubscribe(m_manager);
    }

    void Notify(IEvent* event, bool& consumed) override
    {
        if (typeid(*event) == typeid(T))
            HandleEvent(static_cast<T*>(event), consumed);
    }

    // Override this form to consume the event. The default passes on to the one-argument form and
    // leaves consumed as it was.
    virtual void HandleEvent(T* event, bool& consumed) { HandleEvent(event); }
    virtual void HandleEvent(T* event) {}

    void Subscribe(CEventManager* manager)
    {
        // A new subscription replaces the old one, so passing null only unsubscribes.
        if (m_manager)
            Unsubscribe(m_manager);
        if (!manager)
            return;
        manager->Subscribe(this, typeid(T));
        m_manager = manager;
    }

    void Unsubscribe(CEventManager* manager)
    {
        if (!manager)
            return;
        if (m_manager && m_manager != manager)
            SKY_ASSERT(false, "Trying to unsubscribe from a different manager to our subscribed one");
        manager->Unsubscribe(this, typeid(T));
        m_manager = nullptr;
    }

    bool IsSubscribed() const { return m_manager != nullptr; }
};
