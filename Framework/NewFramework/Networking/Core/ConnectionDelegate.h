#pragma once

#include "Networking/Core/ConnectionEndReason.h"

#include <cstdint>

// Connections and listeners are named by handles counted from 1; 0 names none.
using ConnectionHandle = uint64_t;

enum eConnectionState : int32_t
{
    ConnectionState_None = 0, // unknown, or ended
    ConnectionState_Connecting = 1,
    ConnectionState_Connected = 2, // also a listener that is accepting
    ConnectionState_Closing = 3,
};

// Receives what happens on its connections. Registered as a shared object and held weakly: once
// the owner lets go of it, it is never called again and its connections end as local closes.
// Calls come from ProcessPendingActions (or the network thread when actions are processed
// there) with no lock held, so a delegate may call back into the manager.
class IConnectionDelegate
{
public:
    virtual ~IConnectionDelegate() = default;

    virtual void OnConnectionEstablished(ConnectionHandle connection) {}
    virtual void OnConnectionAccepted(ConnectionHandle listener, ConnectionHandle connection) {}
    // The message may be taken with MoveFrom.
    virtual void OnMessageReceived(ConnectionHandle connection, class CNetworkMessage& message) = 0;
    virtual void OnConnectionEnded(ConnectionHandle connection, eConnectionEndReason reason) {}
};

// The delegate an object shares with a connection manager that it owns itself: every call goes on
// to the object. The manager keeps a delegate alive while it calls it, on its network thread; were
// the owner that delegate, its last reference could go there, and its destructor could neither
// stop nor join the thread it runs on. The owner keeps this one beside the manager and stops the
// manager in its destructor, so that every call comes while the owner is whole.
class CForwardingConnectionDelegate final : public IConnectionDelegate
{
public:
    explicit CForwardingConnectionDelegate(IConnectionDelegate& owner) : m_owner(owner) {}

    void OnConnectionEstablished(ConnectionHandle connection) override
    {
        m_owner.OnConnectionEstablished(connection);
    }
    void OnConnectionAccepted(ConnectionHandle listener, ConnectionHandle connection) override
    {
        m_owner.OnConnectionAccepted(listener, connection);
    }
    void OnMessageReceived(ConnectionHandle connection, class CNetworkMessage& message) override
    {
        m_owner.OnMessageReceived(connection, message);
    }
    void OnConnectionEnded(ConnectionHandle connection, eConnectionEndReason reason) override
    {
        m_owner.OnConnectionEnded(connection, reason);
    }

private:
    IConnectionDelegate& m_owner;
};
