/*
 * Relays what happens on the co-op link's TCP connections to delegates that may change while a
 * connection lives. The connection core reports to one collector while Process runs its pending
 * actions; the collector queues the events under their handle in m_links, and Process then hands
 * them to the delegate found there. That map decides who hears what: an event whose handle has no
 * link is dropped, and one whose link has no delegate waits. Sending and state queries bypass the
 * map and go straight to the core. Callbacks may call back into the manager, so links are looked
 * up afresh after them.
 */
#include "Networking/Legacy/LegacyNetConnectionManager.h"

#include "Networking/Core/NetworkConfig.h"
#include "Platform/Core.h"
#include "Utilities/Assert.h"
#include "Utilities/Logger.h"

#include <vector>

namespace
{
CLegacyNetConnectionManager* instance = nullptr;
} // namespace

// The connection core of the legacy manager, on its own "Net Connection" thread, started by the
// first connection. What it reads waits for the manager's Process.
class CNetMgrImpl : public CConnectionCore
{
public:
    CNetMgrImpl() : CConnectionCore("Net Connection", THREAD_NET_CONNECTION, CNetworkConfig::GetInstance())
    {
        // With this off, the core's actions wait for ProcessPendingActions, which the manager
        // calls from Process, so m_links needs no lock.
        SetProcessActionsOnNetworkThread(false);
    }
    // The manager's destructor has already called Shutdown by the time this runs, so Shutdown has
    // to bear a second call.
    ~CNetMgrImpl() override { Shutdown(); }
};

// The core's delegate of every legacy connection: it hands each event to the manager, on the
// main thread, from inside the manager's Process.
class CLegacyNetConnectionManager::CCollector : public IConnectionDelegate
{
public:
    explicit CCollector(CLegacyNetConnectionManager& manager) : m_manager(manager) {}

    void OnConnectionEstablished(ConnectionHandle connection) override
    {
        m_manager.Collect(connection, {SEvent::eType::Connected, {}});
    }
    void OnMessageReceived(ConnectionHandle connection, CNetworkMessage& message) override
    {
        SEvent event{SEvent::eType::Message, {}};
        // Delivery comes after this call has returned, so the event takes the content over instead
        // of keeping a reference.
        event.message.MoveFrom(message);
        m_manager.Collect(connection, std::move(event));
    }
    void OnConnectionEnded(ConnectionHandle connection, eConnectionEndReason reason) override
    {
        m_manager.Collect(connection, {SEvent::eType::Disconnected, {}, reason});
    }

private:
    // Valid as long as the manager is; its destructor therefore destroys the core while its own
    // members still stand.
    CLegacyNetConnectionManager& m_manager;
};

ILegacyConnectionDelegate::~ILegacyConnectionDelegate()
{
    // Without this, a link would keep a pointer to a destroyed object. The derived part is already
    // gone here, but ForgetDelegate compares addresses and makes no virtual call.
    if (CLegacyNetConnectionManager* manager = CLegacyNetConnectionManager::GetInstance())
        manager->ForgetDelegate(this);
}

CLegacyNetConnectionManager::CLegacyNetConnectionManager()
    : m_impl(std::make_unique<CNetMgrImpl>()), m_collector(std::make_shared<CCollector>(*this))
{
    // A second manager leaves instance on the first, and the test in the destructor keeps it from
    // clearing that pointer.
    if (SKY_ASSERT(!instance, "Tried to create a second legacy connection manager"))
        instance = this;
}

CLegacyNetConnectionManager::~CLegacyNetConnectionManager()
{
    // The thread stops before any connection is cleaned up, so no socket work runs meanwhile.
    m_impl->Shutdown();
    // LogConnection asks the core for the address through instance, so both must still be in place
    // during this loop.
    for (const auto& [handle, link] : m_links)
        LogConnection(handle, "Cleaning up connection");
    m_links.clear();
    m_impl.reset();
    if (instance == this)
        instance = nullptr;
}

CLegacyNetConnectionManager* CLegacyNetConnectionManager::GetInstance()
{
    return instance;
}

uint64_t CLegacyNetConnectionManager::Connect(const std::string& host, uint16_t port,
                                              ILegacyConnectionDelegate* delegate)
{
    m_impl->StartThread();
    // Handle 0 means that no connection was made, and then no link is created. The link can be
    // added after Connect returns because events are collected later, in Process.
    const uint64_t connection = m_impl->Connect(host, port, Transport::eKind::Tcp, m_collector);
    if (connection)
        m_links[connection].delegate = delegate;
    return connection;
}

bool CLegacyNetConnectionManager::Send(uint64_t connection, const CNetworkMessage& message)
{
    return m_impl->Send(connection, message);
}

void CLegacyNetConnectionManager::Close(uint64_t connection, bool flush)
{
    // Erasing the link discards the events still waiting, and Collect drops an end reported later,
    // so a delegate gets no OnLegacyDisconnected for a connection it closed this way.
    m_impl->Disconnect(connection, flush);
    m_links.erase(connection);
}

void CLegacyNetConnectionManager::End(uint64_t connection, eConnectionEndReason reason)
{
    // Unlike Close, this keeps the link, so the end the core reports can still reach the delegate.
    m_impl->End(connection, reason);
}

void CLegacyNetConnectionManager::SetSendKeepalives(uint64_t connection, bool enabled)
{
    m_impl->SetSendKeepalives(connection, enabled);
}

void CLegacyNetConnectionManager::SetConnectionDelegate(uint64_t connection,
                                                        ILegacyConnectionDelegate* delegate)
{
    const auto found = m_links.find(connection);
    if (found == m_links.end())
    {
        CLogger::GetInstance()->Log("(%llu : ) SetConnectionDelegate: unknown connection",
                                    static_cast<unsigned long long>(connection));
        return;
    }
    ILegacyConnectionDelegate* previous = found->second.delegate;
    if (previous == delegate)
        return;
    // The link is switched before the callbacks, so code they run already finds the new delegate.
    // Once they have run, the iterator may dangle, hence the new lookup by handle.
    found->second.delegate = delegate;
    if (previous)
        previous->OnLegacyDelegateDetached(connection, delegate);
    // The old delegate may have closed the connection.
    if (delegate && m_links.contains(connection))
        delegate->OnLegacyDelegateAttached(connection);
}

void CLegacyNetConnectionManager::ForgetDelegate(const ILegacyConnectionDelegate* delegate)
{
    // One delegate can serve several connections, so the scan goes on after a match. The delegate
    // gets no detach callback.
    for (auto& [handle, link] : m_links)
        if (link.delegate == delegate)
            link.delegate = nullptr;
}

int32_t CLegacyNetConnectionManager::GetState(uint64_t connection)
{
    return m_impl->GetState(connection);
}

std::string CLegacyNetConnectionManager::GetStatusText(uint64_t connection)
{
    switch (m_impl->GetState(connection))
    {
    case ConnectionState_Connecting:
        return "Connecting to " + m_impl->GetRemoteAddress(connection);
    case ConnectionState_Connected:
        return "Connected to " + m_impl->GetRemoteAddress(connection);
    // A closing connection lands here as well as a closed one.
    default:
        return ConnectionEndReasonToString(m_impl->GetEndReason(connection));
    }
}

std::string CLegacyNetConnectionManager::GetRemoteAddress(uint64_t connection)
{
    return m_impl->GetRemoteAddress(connection);
}

void CLegacyNetConnectionManager::LogConnection(uint64_t connection, const std::string& text)
{
    // Without a manager the address is empty: handle 7 then logs as "(7 : ) text".
    CLogger::GetInstance()->Log("(%llu : %s) %s", static_cast<unsigned long long>(connection),
                                instance ? instance->GetRemoteAddress(connection) : std::string(), text);
}

void CLegacyNetConnectionManager::Collect(uint64_t connection, SEvent&& event)
{
    const auto found = m_links.find(connection);
    if (found != m_links.end())
        found->second.waiting.push_back(std::move(event));
}

void CLegacyNetConnectionManager::Process(const GameTime&)
{
    // This fills the queues, so it comes first: events the core reports now are delivered in this
    // same call.
    m_impl->ProcessPendingActions();
    // The handles are copied because a callback may add or erase links. If the delegate of
    // connection 5 closes connection 8, DeliverWaiting(8) finds no link and returns.
    std::vector<uint64_t> connections;
    for (const auto& [handle, link] : m_links)
        if (link.delegate && !link.waiting.empty())
            connections.push_back(handle);
    for (uint64_t connection : connections)
        DeliverWaiting(connection);
}

void CLegacyNetConnectionManager::DeliverWaiting(uint64_t connection)
{
    // A delegate may close its connection or hand it on while it handles an event.
    while (true)
    {
        const auto found = m_links.find(connection);
        if (found == m_links.end() || !found->second.delegate || found->second.waiting.empty())
            return;
        ILegacyConnectionDelegate* delegate = found->second.delegate;
        // The event leaves the queue before the callback, so a nested call cannot deliver it twice
        // and closing the connection cannot destroy the message in use.
        SEvent event = std::move(found->second.waiting.front());
        found->second.waiting.pop_front();
        const bool ended = event.type == SEvent::eType::Disconnected;
        // With Connected, Message and Disconnected queued, the third pass erases the link before
        // OnLegacyDisconnected runs; within that callback SetConnectionDelegate already treats the
        // handle as unknown.
        if (ended)
            m_links.erase(found);
        switch (event.type)
        {
        case SEvent::eType::Connected:
            delegate->OnLegacyConnected(connection);
            break;
        case SEvent::eType::Message:
            delegate->OnLegacyMessage(connection, event.message);
            break;
        case SEvent::eType::Disconnected:
            delegate->OnLegacyDisconnected(connection, event.reason);
            break;
        }
        if (ended)
            return;
    }
}
