#pragma once

#include "Events/Event.h"
#include "Networking/Core/ConnectionDelegate.h"

// Queued on the event manager once for every realtime connection that ends, for observers that
// are not the connection's delegate.
class CConnectionEndedEvent : public IEvent
{
public:
    CConnectionEndedEvent(ConnectionHandle connection, eConnectionEndReason reason)
        : m_connection(connection), m_reason(reason)
    {
    }

    ConnectionHandle GetConnection() const { return m_connection; }
    eConnectionEndReason GetReason() const { return m_reason; }

private:
    ConnectionHandle m_connection;
    eConnectionEndReason m_reason;
};
