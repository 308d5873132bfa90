/*
 * Runs TCP and UDP connections and listeners on one network thread and hands their events to
 * delegates, either on the thread that calls ProcessPendingActions or on the network thread
 * itself. Callers change the connection table under m_tableLock and post the transport work to
 * m_io; the transports report back through the OnTransport methods. Sent messages go from a
 * connection's outbound queue through one posted hand-over to its transport, while events collect
 * in m_actions and reach the delegates with the table and action locks released. Locks nest in the
 * order delivery, table, action. Shutdown is final: nothing opens after it.
 */
#include "Networking/Core/ConnectionCore.h"

#include "Networking/Core/DatagramFraming.h"
#include "Networking/Core/TcpListener.h"
#include "Networking/Core/TcpTransport.h"
#include "Networking/Core/UdpListener.h"
#include "Networking/Core/UdpTransport.h"
#include "Platform/Core.h"
#include "Platform/CrashReporter.h"
#include "Utilities/StringHelper.h"

#include <boost/asio/post.hpp>
#include <cstddef>
#include <new>

using Transport::LogConnection;

namespace
{
// The pace of OnTick, so a vanished delegate or an entry past its keep time is noticed up to about
// this much later.
constexpr auto TickInterval = std::chrono::milliseconds(100);
// How long ThreadMain runs I/O before it reads the suspend and stop flags again; Suspend and
// Shutdown cut a slice short with m_io.stop().
constexpr auto LoopSlice = std::chrono::milliseconds(10);
// Received messages waiting for delivery, over all connections: a stalled main thread must not
// let peers fill the memory.
constexpr size_t MaxUndeliveredBytes = 64 * 1024 * 1024;
// How long an ended connection that could be reconnected stays known after its window, so
// that a late reconnect is told its session expired rather than that it is unknown.
constexpr double ExpiredSessionMemoryS = 60.0;
// Written messages' buffers a connection keeps for its next sends, and the largest one kept.
constexpr size_t MaxSpareBuffers = 4;
constexpr size_t MaxSpareBufferBytes = 64 * 1024;
// The room of the buffers a connection starts with, enough for its control messages (the
// latency probes), so that the first of them allocate nothing before any buffer was written.
constexpr size_t FirstSpareBufferBytes = 256;

// Each buffer is reserved after the list is built, because copying a vector need not carry its
// capacity over: a list filled with copies of one reserved buffer could lose the room.
std::vector<std::vector<uint8_t>> FirstSpareBuffers()
{
    std::vector<std::vector<uint8_t>> buffers(MaxSpareBuffers);
    for (std::vector<uint8_t>& buffer : buffers)
        buffer.reserve(FirstSpareBufferBytes);
    return buffers;
}

// The format needs exactly one %llu, for the handle.
void LogCore(const char* format, unsigned long long connection)
{
    CLogger::GetInstance()->Log(format, connection);
}
} // namespace

// Room for one posted handler, taken on the thread that posts and given back on the network
// thread that runs it. A handler that does not fit, or one posted while the room is taken, comes
// from the heap instead.
class CConnectionCore::CHandOverMemory
{
public:
    void* Allocate(size_t size)
    {
        // The size is tested first, so a request over 256 bytes does not mark the room as taken.
        // The exchange claims it in one step, so two posting threads cannot both get it, and its
        // acquire pairs with the release in Deallocate: the last user is done with the room before
        // the next one builds in it.
        if (size <= sizeof m_room && !m_taken.exchange(true, std::memory_order_acquire))
            return m_room;
        return ::operator new(size);
    }
    void Deallocate(void* memory)
    {
        // The address alone tells where the memory came from, so nothing else has to be remembered
        // with it.
        if (memory == m_room)
            m_taken.store(false, std::memory_order_release);
        else
            ::operator delete(memory);
    }

private:
    // Aligned for any ordinary type, as memory from operator new is, since the type of what is
    // stored is not known here.
    alignas(std::max_align_t) unsigned char m_room[256];
    std::atomic<bool> m_taken{false};
};

// Lets asio put a posted handler into a connection's CHandOverMemory. Asio rebinds the allocator
// to a type of its own, which the converting constructor allows; all rebound copies point to the
// same room and therefore compare equal.
template <typename T> struct CConnectionCore::SHandOverAllocator
{
    using value_type = T;
    explicit SHandOverAllocator(CHandOverMemory& room) : memory(&room) {}
    template <typename U> SHandOverAllocator(const SHandOverAllocator<U>& other) : memory(other.memory) {}
    T* allocate(size_t count) { return static_cast<T*>(memory->Allocate(sizeof(T) * count)); }
    void deallocate(T* pointer, size_t) { memory->Deallocate(pointer); }
    template <typename U> bool operator==(const SHandOverAllocator<U>& other) const
    {
        return memory == other.memory;
    }
    template <typename U> bool operator!=(const SHandOverAllocator<U>& other) const
    {
        return memory != other.memory;
    }

    // Not owned: the connection that holds the room must outlive the allocator, which
    // SHandOverHandler sees to.
    CHandOverMemory* memory;
};

// One entry of the connection table: a dialled connection, an accepted one or a listener. While it
// is open exactly one of transport and listenerSocket is set; one that was refused or could not be
// dialled has neither and is ended from the start. An ended entry stays in the table until OnTick
// drops it.
struct CConnectionCore::SConnection
{
    ConnectionHandle handle = 0;
    Transport::eKind kind = Transport::eKind::Tcp;
    bool isListener = false;
    // Made by Connect or Reconnect, so its address can be dialled again.
    bool reconnectable = false;
    std::string host;
    uint16_t port = 0;
    // The handle this connection is to replace, 0 for a fresh one. AdoptLocked takes that session
    // over once the new transport is established.
    ConnectionHandle reconnectOf = 0;
    // The listener that accepted it, 0 for a dialled connection; it decides whether the delegate
    // hears Accepted or Established.
    ConnectionHandle listener = 0;
    uint16_t localPort = 0;

    // Guarded by the table lock.
    eConnectionState state = ConnectionState_Connecting;
    eConnectionEndReason reason = ConnectionEnd_None;
    // Decided on a caller's thread, carried out on the network thread.
    eConnectionEndReason pendingEnd = ConnectionEnd_None;
    // Set by Disconnect for good: from then on received messages are dropped and a late
    // establishment is not reported.
    bool disconnectRequested = false;
    // Whether m_liveConnections includes this entry, so that MarkEndedLocked takes it off once.
    // Listeners and refused connections are not counted.
    bool counted = false;
    std::string remoteAddress;
    // Weak, so that a connection does not keep its delegate alive; OnTick closes the connection
    // once the delegate is gone.
    std::weak_ptr<IConnectionDelegate> delegate;
    // Identifies the delegate without taking a reference to it.
    const IConnectionDelegate* delegateKey = nullptr;
    std::deque<std::vector<uint8_t>> outbound;
    // Emptied buffers of written messages, which sends copy into before they allocate; a few
    // small ones to start with.
    std::vector<std::vector<uint8_t>> spareBuffers = FirstSpareBuffers();
    // Bytes accepted for sending and not yet reported as written, whether they wait in outbound or
    // in the transport.
    size_t backlogBytes = 0;
    // Received messages still in m_actions, counted up in OnTransportMessage and down when a
    // delivery takes the queue.
    uint32_t undeliveredMessages = 0;
    // True from the Send that posts a hand-over until HandOver has taken the queue; sends in
    // between only add to outbound.
    bool kickPosted = false;
    // Holds the one hand-over a connection has posted at a time (kickPosted).
    CHandOverMemory handOverMemory;
    // Also lets Send accept an empty message.
    bool forwardsKeepalives = false;
    double endTime = 0;
    // Set once the Ended event has been dealt with, even if no delegate was left to hear it.
    // OnTick keeps the entry until then, so that the event can still find it.
    bool endDelivered = false;
    // What a connection that can be reconnected had not sent when it ended, oldest first, until
    // AdoptLocked moves it on.
    std::deque<std::vector<uint8_t>> unsent;

    // Set at creation, then used on the network thread only.
    std::shared_ptr<Transport::CTransport> transport;
    std::shared_ptr<Transport::CListener> listenerSocket;

    // Keeps the weak pointer and its raw key in step; null clears both. The key is only compared,
    // not dereferenced.
    void SetDelegate(const std::shared_ptr<IConnectionDelegate>& newDelegate)
    {
        delegate = newDelegate;
        delegateKey = newDelegate.get();
    }
};

// The network thread's HandOver of a connection. The handler keeps the connection, and so its
// handler memory, alive until the network thread has let that memory go.
struct CConnectionCore::SHandOverHandler
{
    using allocator_type = SHandOverAllocator<void>;
    // Asio finds the allocator through allocator_type and this method, and takes the memory for
    // the posted operation from it.
    allocator_type get_allocator() const noexcept { return allocator_type(connection->handOverMemory); }
    void operator()() const { core->HandOver(connection); }

    CConnectionCore* core;
    ConnectionPtr connection;
};

// An event waiting for a delegate. It names its connection by handle, so DeliverAction looks the
// entry up again and acts on its state at delivery. The listener is set only for Accepted, the
// reason only for Ended and the message only for Message.
struct CConnectionCore::SAction
{
    enum class eType
    {
        Established,
        Accepted,
        Message,
        Ended,
    };

    eType type = eType::Established;
    ConnectionHandle connection = 0;
    ConnectionHandle listener = 0;
    eConnectionEndReason reason = ConnectionEnd_None;
    std::unique_ptr<CNetworkMessage> message;
};

// Starts no thread: connections may be opened before StartThread, and their posted starts wait in
// m_io until it runs.
CConnectionCore::CConnectionCore(std::string threadName, int32_t threadId, CNetworkConfig& config)
    : m_threadName(std::move(threadName)), m_threadId(threadId), m_configSource(config), m_tickTimer(m_io),
      m_networkConfig(config), m_sharedConfig(config)
{
}

// Shutdown comes first, so that the transports' last reports still find the table. It does nothing
// on the network thread, so the object must be destroyed on another one.
CConnectionCore::~CConnectionCore()
{
    Shutdown();
    std::lock_guard<std::mutex> lock(m_tableLock);
    m_connections.clear();
}

// ---------------------------------------------------------------------------------------------
// The network thread

bool CConnectionCore::StartThread()
{
    // False means that a thread is there already. After Shutdown the result is true though nothing
    // starts, so true does not prove that a thread runs.
    std::lock_guard<std::mutex> lock(m_runLock);
    if (m_thread.joinable())
        return false;
    if (m_shutDown)
    {
        CLogger::GetInstance()->Log("%s: shut down; no thread started", m_threadName);
        return true;
    }
    m_thread = std::thread([this] { ThreadMain(); });
    return true;
}

// Each pass first obeys suspend and stop, then runs I/O for one slice and, if so set, delivers
// events. On a stop the connections are closed here, on the thread that works with their sockets.
void CConnectionCore::ThreadMain()
{
    CCrashReporter::PrepareThread();
    CCore::SetThreadName(m_threadName);
    CCore::SetThreadID(m_threadId);
    // IsOnNetworkThread compares with this. It is reset at the end, so that a later thread that
    // gets the same id is not taken for this one.
    m_networkThread = std::this_thread::get_id();
    ArmTick();
    while (true)
    {
        bool resumed = false;
        {
            std::unique_lock<std::mutex> lock(m_runLock);
            if (m_suspended && !m_stopping)
            {
                // The answer Suspend waits for: until the wait below is over, this thread runs no
                // handler.
                m_halted = true;
                m_runSignal.notify_all();
                m_runSignal.wait(lock, [this] { return !m_suspended || m_stopping; });
                m_halted = false;
                resumed = true;
            }
            // Tested after the wait as well, so that a shutdown gets through to a suspended
            // thread.
            if (m_stopping)
                break;
        }
        if (resumed)
            RestartTimers();
        // A stopped io_context runs nothing until it is restarted. If this undoes a stop that
        // Suspend or Shutdown has only just asked for, it costs about one slice, since the flags
        // are read again on the next pass.
        if (m_io.stopped())
            m_io.restart();
        m_io.run_for(LoopSlice);
        if (m_processOnNetworkThread)
            DeliverPendingActions(false);
    }
    CloseEverything();
    // Lets the cancelled operations finish, so that nothing waits on a socket any more.
    m_io.restart();
    // Runs what is ready without waiting for more, so the end of the thread does not hang on a
    // peer.
    m_io.poll();
    CCore::ClearThreadID();
    m_networkThread = std::thread::id();
}

void CConnectionCore::Shutdown()
{
    // The network thread cannot join itself, so a call from a delegate running on it does nothing.
    if (IsOnNetworkThread())
        return;
    bool threadRuns;
    {
        std::lock_guard<std::mutex> lock(m_runLock);
        if (m_shutDown)
            return;
        m_shutDown = true;
        m_stopping = true;
        // Read under the lock, but the join comes after its release: ThreadMain needs m_runLock to
        // see m_stopping.
        threadRuns = m_thread.joinable();
    }
    // Wakes a suspended network thread, and also a Suspend that still waits for the halt.
    m_runSignal.notify_all();
    // With no thread to do it, the caller closes the connections itself.
    if (threadRuns)
    {
        m_io.stop();
        m_thread.join();
    }
    else
        CloseEverything();
}

void CConnectionCore::Suspend()
{
    std::unique_lock<std::mutex> lock(m_runLock);
    if (m_suspended)
        return;
    m_suspended = true;
    // Without a running thread the flag is enough, because a thread started later reads it before
    // its first slice. The network thread would wait for itself here; for it the pause begins with
    // the next pass of ThreadMain.
    if (!m_thread.joinable() || m_stopping || IsOnNetworkThread())
        return;
    // Wait until the thread has let go of the sockets: no I/O happens once this returns.
    m_io.stop();
    // The wait releases m_runLock, which the network thread needs to set m_halted.
    m_runSignal.wait(lock, [this] { return m_halted || m_stopping; });
}

// Does not wait for the network thread, which restarts the transports' timers itself before it
// runs I/O again.
void CConnectionCore::Resume()
{
    {
        std::lock_guard<std::mutex> lock(m_runLock);
        if (!m_suspended)
            return;
        m_suspended = false;
    }
    m_runSignal.notify_all();
}

bool CConnectionCore::IsSuspended() const
{
    std::lock_guard<std::mutex> lock(m_runLock);
    return m_suspended;
}

bool CConnectionCore::IsOnNetworkThread() const
{
    // Once the thread has ended the stored id is the default one, which belongs to no running
    // thread, so the answer is false.
    return m_networkThread.load() == std::this_thread::get_id();
}

// The work does not run inside this call, even on the network thread. It may therefore be posted
// with m_tableLock held, as PushActionLocked does.
void CConnectionCore::Post(std::function<void()> work)
{
    boost::asio::post(m_io, std::move(work));
}

// Fires once; OnTick arms it again when it is done, so ticks do not overlap and their distance is
// the interval plus the tick's own time. A cancelled wait arrives as an error and ends the chain.
void CConnectionCore::ArmTick()
{
    m_tickTimer.expires_after(TickInterval);
    m_tickTimer.async_wait(
        [this](const boost::system::error_code& error)
        {
            if (!error)
                OnTick();
        });
}

void CConnectionCore::OnTick()
{
    double now = CCore::GetTime();
    const SNetworkConfig& config = GetConfig();
    // The connections are picked under m_tableLock and worked on without it, because ending one
    // leads back into methods that take this lock, which is not recursive.
    std::vector<ConnectionPtr> open;
    std::vector<ConnectionPtr> orphaned;
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
        for (auto it = m_connections.begin(); it != m_connections.end();)
        {
            SConnection& connection = *it->second;
            if (connection.state == ConnectionState_None)
            {
                // With a reconnectWindowS of 30 a dialled connection stays known for 90 seconds
                // after its end. An accepted one, a listener or one already taken over goes with
                // the first tick after its Ended event was dealt with.
                double keep =
                    connection.reconnectable ? config.reconnectWindowS + ExpiredSessionMemoryS : 0.0;
                if (connection.endDelivered && now - connection.endTime > keep)
                {
                    it = m_connections.erase(it);
                    continue;
                }
            }
            else
            {
                open.push_back(it->second);
                if (connection.delegate.expired())
                    orphaned.push_back(it->second);
            }
            ++it;
        }
    }
    for (const ConnectionPtr& connection : orphaned)
    {
        LogCore("(%llu) its delegate is gone; closing", connection->handle);
        EndNow(connection, ConnectionEnd_Local);
    }
    // The list was made before the orphans were closed, so a transport can get one more OnTick
    // after its End.
    for (const ConnectionPtr& connection : open)
    {
        if (connection->transport)
            connection->transport->OnTick(now);
        else if (connection->listenerSocket)
            connection->listenerSocket->OnTick(now);
    }
    ArmTick();
}

// Runs after a suspension and before the next I/O, to give the transports the present time to
// start from. Listeners are not told.
void CConnectionCore::RestartTimers()
{
    std::vector<ConnectionPtr> open;
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
        for (auto& [handle, connection] : m_connections)
            if (connection->state != ConnectionState_None)
                open.push_back(connection);
    }
    double now = CCore::GetTime();
    for (const ConnectionPtr& connection : open)
        if (connection->transport)
            connection->transport->RestartTimers(now);
}

void CConnectionCore::CloseEverything()
{
    m_tickTimer.cancel();
    // Copied out first because EndListener takes m_tableLock, which must be free by then.
    std::vector<ConnectionPtr> open;
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
        for (auto& [handle, connection] : m_connections)
            if (connection->state != ConnectionState_None)
                open.push_back(connection);
    }
    for (const ConnectionPtr& connection : open)
        EndNow(connection, ConnectionEnd_Local);
}

// Copies the settings only when their version has changed. The version is read before the values:
// a change between the two leaves the older number stored, so the next call copies again. The
// other way round that change could be missed.
const SNetworkConfig& CConnectionCore::SConfigSnapshot::Refresh(const CNetworkConfig& source)
{
    uint64_t current = source.GetVersion();
    if (current != version)
    {
        values = source.Get();
        version = current;
    }
    return values;
}

// This snapshot has no lock of its own and belongs to the network thread; Send uses m_sharedConfig
// under m_tableLock instead.
const SNetworkConfig& CConnectionCore::GetConfig()
{
    return m_networkConfig.Refresh(m_configSource);
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

CConnectionCore::ConnectionPtr CConnectionCore::FindLocked(ConnectionHandle connection) const
{
    // The caller holds m_tableLock. An unknown handle gives null.
    auto found = m_connections.find(connection);
    return found != m_connections.end() ? found->second : nullptr;
}

// The returned pointer keeps the entry alive even if OnTick drops it from the table, but its
// guarded fields still need the lock.
CConnectionCore::ConnectionPtr CConnectionCore::Find(ConnectionHandle connection)
{
    std::lock_guard<std::mutex> lock(m_tableLock);
    return FindLocked(connection);
}

// Returns before anything is dialled: a handle other than 0 says only that the attempt is queued.
ConnectionHandle CConnectionCore::Connect(const std::string& host, uint16_t port, Transport::eKind kind,
                                          std::shared_ptr<IConnectionDelegate> delegate)
{
    if (!delegate)
    {
        CLogger::GetInstance()->Log("Connect to %s:%u without a delegate; refused", host, port);
        return 0;
    }
    auto connection = std::make_shared<SConnection>();
    connection->kind = kind;
    connection->reconnectable = true;
    connection->host = host;
    connection->port = port;
    // Stands in until OnTransportEstablished brings the transport's own address text.
    connection->remoteAddress = host + ":" + std::to_string(port);
    connection->SetDelegate(delegate);
    return Open(connection);
}

ConnectionHandle CConnectionCore::Open(const ConnectionPtr& connection)
{
    if (m_shutDown)
    {
        CLogger::GetInstance()->Log("%s: shut down; no connection to %s", m_threadName,
                                    connection->remoteAddress);
        return 0;
    }
    {
        // Handle, transport and table entry are made under one lock, so that no other thread can
        // find the connection without its transport.
        std::lock_guard<std::mutex> lock(m_tableLock);
        connection->handle = ++m_lastHandle;
        if (connection->kind == Transport::eKind::Tcp)
            connection->transport = std::make_shared<Transport::CTcpTransport>(
                Owner(), connection->handle, m_io, connection->host, connection->port);
        else
            connection->transport = std::make_shared<Transport::CUdpTransport>(
                Owner(), connection->handle, m_io, connection->host, connection->port);
        connection->counted = true;
        ++m_liveConnections;
        m_connections[connection->handle] = connection;
    }
    // Posted because transports are used on the network thread; the captured pointer keeps the
    // connection alive until then.
    Post([connection] { connection->transport->Start(); });
    return connection->handle;
}

ConnectionHandle CConnectionCore::Listen(const std::string& bindAddress, uint16_t port, Transport::eKind kind,
                                         std::shared_ptr<IConnectionDelegate> delegate)
{
    boost::system::error_code error;
    // Accepts a numeric address and looks up no host names; a bad one is reported through error
    // instead of an exception.
    boost::asio::ip::address address = boost::asio::ip::make_address(bindAddress, error);
    if (!delegate || error || m_shutDown)
    {
        CLogger::GetInstance()->Log("cannot listen on %s:%u: %s", bindAddress, port,
                                    !delegate    ? "no delegate"
                                    : m_shutDown ? "shut down"
                                                 : error.message());
        return 0;
    }
    auto connection = std::make_shared<SConnection>();
    connection->kind = kind;
    connection->isListener = true;
    connection->state = ConnectionState_Connected;
    connection->SetDelegate(delegate);
    {
        // The listener socket needs its handle when it is made, but the entry goes into the table
        // only after the socket has opened. A failed Listen leaves nothing behind except an unused
        // number.
        std::lock_guard<std::mutex> lock(m_tableLock);
        connection->handle = ++m_lastHandle;
    }
    // Opened on the caller's thread, so that a port that cannot be had shows at once in the return
    // value.
    if (kind == Transport::eKind::Tcp)
        connection->listenerSocket = Transport::CTcpListener::Open(
            Owner(), connection->handle, m_io, boost::asio::ip::tcp::endpoint(address, port), error);
    else
        connection->listenerSocket = Transport::CUdpListener::Open(
            Owner(), connection->handle, m_io, boost::asio::ip::udp::endpoint(address, port), error);
    if (!connection->listenerSocket)
    {
        CLogger::GetInstance()->Log("cannot listen on %s:%u: %s", bindAddress, port, error.message());
        return 0;
    }
    // Read back because with port 0 the system chooses the port.
    connection->localPort = connection->listenerSocket->GetLocalPort();
    connection->remoteAddress = Transport::EndpointText(address, connection->localPort);
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
        m_connections[connection->handle] = connection;
    }
    Post([connection] { connection->listenerSocket->Start(); });
    return connection->handle;
}

uint16_t CConnectionCore::GetLocalPort(ConnectionHandle listener)
{
    ConnectionPtr connection = Find(listener);
    if (!connection || !connection->isListener)
    {
        LogCore("GetLocalPort: %llu is not a listener", listener);
        return 0;
    }
    // Read without the lock: it is written before the listener enters the table and does not
    // change afterwards.
    return connection->localPort;
}

// Dials the address of an earlier connection again, under a new handle. Whether the old session
// can be taken over is decided in AdoptLocked when the new transport is established, so the
// earlier connection need not have ended yet.
ConnectionHandle CConnectionCore::Reconnect(ConnectionHandle previous)
{
    auto connection = std::make_shared<SConnection>();
    connection->reconnectOf = previous;
    bool dialable = false;
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
        if (ConnectionPtr earlier = FindLocked(previous))
        {
            // False for listeners, accepted connections and those already taken over.
            dialable = earlier->reconnectable;
            connection->kind = earlier->kind;
            connection->host = earlier->host;
            connection->port = earlier->port;
            connection->remoteAddress = earlier->remoteAddress;
            // Copied now so that a failure while dialling already has a delegate to go to, and so
            // that OnTick does not take the new connection for an orphan.
            connection->delegate = earlier->delegate;
            connection->delegateKey = earlier->delegateKey;
        }
        if (!dialable)
        {
            // Nothing to dial: the connection ends at once, as one that finds nothing to adopt.
            connection->handle = ++m_lastHandle;
            m_connections[connection->handle] = connection;
            MarkEndedLocked(*connection, ConnectionEnd_Local);
        }
    }
    if (!dialable)
    {
        LogCore("Reconnect: %llu is no connection that can be dialled again", previous);
        ConnectionEnded(connection->handle, ConnectionEnd_Local);
        return connection->handle;
    }
    connection->reconnectable = true;
    // The earlier entry's text may be the address it had reached; this dial starts from the name
    // again.
    connection->remoteAddress = connection->host + ":" + std::to_string(connection->port);
    return Open(connection);
}

void CConnectionCore::Disconnect(ConnectionHandle handle, bool flush)
{
    ConnectionPtr connection;
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
        connection = FindLocked(handle);
        // A second call does nothing even if it asks for the other kind of flush: the first choice
        // stands.
        if (connection && (connection->state == ConnectionState_None || connection->disconnectRequested))
            return;
        if (connection)
        {
            connection->disconnectRequested = true;
            // Makes Send refuse from here on, before the network thread has begun to close.
            connection->state = ConnectionState_Closing;
        }
    }
    if (!connection)
    {
        LogCore("Disconnect: unknown connection %llu", handle);
        return;
    }
    // Goes through the same queue as the hand-overs, behind one that an earlier Send has posted,
    // so that the transport has those messages before it is told to close.
    Post(
        [this, connection, flush]
        {
            if (connection->transport)
                connection->transport->Close(flush);
            else if (connection->listenerSocket)
                EndListener(connection, ConnectionEnd_Local);
        });
}

// Unlike Disconnect, this leaves the state as it is until the posted end runs, and it flushes
// nothing.
void CConnectionCore::End(ConnectionHandle handle, eConnectionEndReason reason)
{
    if (ConnectionPtr connection = Find(handle))
        EndSoon(connection, reason);
    else
        LogCore("End: unknown connection %llu", handle);
}

// For the network thread, or for Shutdown when there is none, and without m_tableLock held. An
// entry with neither a transport nor a listener socket has already ended.
void CConnectionCore::EndNow(const ConnectionPtr& connection, eConnectionEndReason reason)
{
    if (connection->transport)
        connection->transport->End(reason);
    else if (connection->listenerSocket)
        EndListener(connection, reason);
}

void CConnectionCore::EndSoon(const ConnectionPtr& connection, eConnectionEndReason reason)
{
    Post([this, connection, reason] { EndNow(connection, reason); });
}

void CConnectionCore::EndListener(const ConnectionPtr& listener, eConnectionEndReason reason)
{
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
        // An end can be asked for by Disconnect, OnTick and the shutdown in turn; this test under
        // the lock lets only the first one through.
        if (listener->state == ConnectionState_None)
            return;
        MarkEndedLocked(*listener, reason);
    }
    listener->listenerSocket->Close();
    // Called with m_tableLock released, as at the other places that report an end.
    ConnectionEnded(listener->handle, reason);
}

// The one place that sets ConnectionState_None. The caller holds m_tableLock and has made sure
// that the connection had not ended before, or its Ended event would go out twice.
void CConnectionCore::MarkEndedLocked(SConnection& connection, eConnectionEndReason reason)
{
    connection.state = ConnectionState_None;
    connection.reason = reason;
    connection.endTime = CCore::GetTime();
    // What is to be kept for a reconnect has to be moved out before, as OnTransportEnded does.
    connection.outbound.clear();
    connection.backlogBytes = 0;
    if (connection.counted)
    {
        connection.counted = false;
        --m_liveConnections;
    }
    SAction action;
    action.type = SAction::eType::Ended;
    action.connection = connection.handle;
    action.reason = reason;
    PushActionLocked(std::move(action));
}

// Events already queued go to the new delegate, since DeliverAction reads it at delivery.
void CConnectionCore::SetDelegate(ConnectionHandle handle, std::shared_ptr<IConnectionDelegate> delegate)
{
    ConnectionPtr connection;
    // Null is refused: taking a delegate away is the work of RemoveDelegate, which also ends the
    // connections.
    if (delegate)
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
        connection = FindLocked(handle);
        if (connection)
            connection->SetDelegate(delegate);
    }
    if (!connection)
        LogCore("SetDelegate: unknown connection %llu or no delegate", handle);
}

// Compares the raw key, so it also works from the delegate's destructor, when the weak pointer can
// no longer be locked. Queued events no longer reach the delegate after this, but a callback
// already under way on another thread is not waited for.
void CConnectionCore::RemoveDelegate(const IConnectionDelegate* delegate)
{
    std::vector<ConnectionPtr> owned;
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
        for (auto& [handle, connection] : m_connections)
            if (delegate && connection->delegateKey == delegate)
            {
                connection->SetDelegate(nullptr);
                if (connection->state != ConnectionState_None)
                    owned.push_back(connection);
            }
    }
    for (const ConnectionPtr& connection : owned)
        EndSoon(connection, ConnectionEnd_Local);
}

void CConnectionCore::SetSendKeepalives(ConnectionHandle handle, bool enabled)
{
    ConnectionPtr connection = Find(handle);
    // A listener has no transport and is turned away here as well.
    if (!connection || !connection->transport)
    {
        LogCore("SetSendKeepalives: unknown connection %llu", handle);
        return;
    }
    Post([connection, enabled] { connection->transport->SetSendKeepalives(enabled); });
}

void CConnectionCore::SetForwardKeepalives(ConnectionHandle handle, bool enabled)
{
    ConnectionPtr connection = Find(handle);
    if (!connection || !connection->transport || connection->kind != Transport::eKind::Tcp)
    {
        LogCore("SetForwardKeepalives: no TCP connection %llu", handle);
        return;
    }
    {
        // Set at once, so that the caller's next Send may already be empty; the transport learns
        // of it later, on the network thread.
        std::lock_guard<std::mutex> lock(m_tableLock);
        connection->forwardsKeepalives = enabled;
    }
    Post([connection, enabled] { connection->transport->SetForwardKeepalives(enabled); });
}

// ---------------------------------------------------------------------------------------------
// Queries

eConnectionState CConnectionCore::GetState(ConnectionHandle handle)
{
    std::lock_guard<std::mutex> lock(m_tableLock);
    ConnectionPtr connection = FindLocked(handle);
    // ConnectionState_None stands both for an ended connection and for a handle that is not in the
    // table.
    return connection ? connection->state : ConnectionState_None;
}

eConnectionEndReason CConnectionCore::GetEndReason(ConnectionHandle handle)
{
    std::lock_guard<std::mutex> lock(m_tableLock);
    ConnectionPtr connection = FindLocked(handle);
    // The reason goes with the entry: for an accepted connection that is soon after its end was
    // delivered, and the answer is then ConnectionEnd_None again.
    return connection ? connection->reason : ConnectionEnd_None;
}

std::string CConnectionCore::GetRemoteAddress(ConnectionHandle handle)
{
    std::lock_guard<std::mutex> lock(m_tableLock);
    ConnectionPtr connection = FindLocked(handle);
    // Copied under the lock, because OnTransportEstablished rewrites the text on the network
    // thread.
    return connection && !connection->isListener ? connection->remoteAddress : "";
}

// ---------------------------------------------------------------------------------------------
// Sending

bool CConnectionCore::Send(ConnectionHandle handle, const CNetworkMessage& message)
{
    // The message is checked, copied and counted under m_tableLock; logging and posting follow
    // after its release. True means queued, not written, and a connection that is still connecting
    // accepts messages too.
    const uint32_t size = message.GetSize();
    std::string refusal;
    std::string remote;
    bool kick = false;
    ConnectionPtr connection;
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
        connection = FindLocked(handle);
        // Senders may be on any thread, so this snapshot is guarded by m_tableLock.
        const SNetworkConfig& config = m_sharedConfig.Refresh(m_configSource);
        // maxDatagramBytes includes the framing header: at 1200, and with a header of, say, 20
        // bytes, a UDP message may have up to 1180.
        uint32_t limit = 0;
        if (connection && !connection->isListener)
            limit = connection->kind == Transport::eKind::Tcp
                        ? config.maxMessageBytes
                        : config.maxDatagramBytes - static_cast<uint32_t>(DatagramFraming::HeaderBytes);
        // The first test guards the pointer for the later ones. The backlog may be filled exactly:
        // with a limit of 1000 and 900 bytes waiting, a message of 100 is queued, while one of 101
        // ends the connection.
        if (!connection || connection->isListener)
            refusal = "send on an unknown connection";
        else if (connection->state == ConnectionState_None || connection->state == ConnectionState_Closing)
            refusal = "send on a connection that is closed";
        else if (size == 0 && !connection->forwardsKeepalives)
            refusal = "an empty message cannot be sent";
        else if (size > limit)
            refusal = StringHelper::Format("message of %u bytes exceeds the limit of %u", size, limit);
        else if (connection->backlogBytes + size > config.maxOutgoingBacklogBytes)
        {
            // The peer does not keep up: end the connection instead of growing without bound.
            refusal = StringHelper::Format("outgoing backlog over %u bytes; closing",
                                           config.maxOutgoingBacklogBytes);
            // The transport must not be touched on this thread, so the decision waits here for
            // HandOver. A hand-over already posted will find it, so a second one is not needed.
            connection->pendingEnd = ConnectionEnd_Saturated;
            connection->state = ConnectionState_Closing;
            kick = !connection->kickPosted;
        }
        else
        {
            CopyIntoOutboundLocked(*connection, message);
            connection->backlogBytes += size;
            kick = !connection->kickPosted;
        }
        if (kick)
            connection->kickPosted = true;
        if (connection)
            remote = connection->remoteAddress;
    }
    if (!refusal.empty())
        LogConnection(handle, remote, "%s", refusal);
    if (kick)
        PostHandOver(connection);
    return refusal.empty();
}

// Takes the buffer that came back last; assign reuses its room, so a message that fits allocates
// nothing. With no spare buffer left the message gets a new vector.
void CConnectionCore::CopyIntoOutboundLocked(SConnection& connection, const CNetworkMessage& message)
{
    if (connection.spareBuffers.empty())
    {
        connection.outbound.push_back(message.GetBytes());
        return;
    }
    std::vector<uint8_t> bytes = std::move(connection.spareBuffers.back());
    connection.spareBuffers.pop_back();
    bytes.assign(message.GetData(), message.GetData() + message.GetSize());
    connection.outbound.push_back(std::move(bytes));
}

// The caller has set kickPosted under the lock, so a connection has one hand-over posted at a
// time. Asio gives a handler's memory back before it calls the handler, so the room is free again
// when HandOver clears the flag.
void CConnectionCore::PostHandOver(const ConnectionPtr& connection)
{
    boost::asio::post(m_io, SHandOverHandler{this, connection});
}

void CConnectionCore::HandOver(const ConnectionPtr& connection)
{
    std::deque<std::vector<uint8_t>> messages;
    eConnectionEndReason end;
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
        // The queue is taken and the flag cleared under one lock: a Send that comes later finds
        // the flag clear and posts again, so no message is left lying.
        messages.swap(connection->outbound);
        end = connection->pendingEnd;
        connection->kickPosted = false;
    }
    if (end != ConnectionEnd_None)
        connection->transport->End(end);
    for (std::vector<uint8_t>& message : messages)
        connection->transport->Queue(std::move(message));
}

// ---------------------------------------------------------------------------------------------
// What the transports report, on the network thread

void CConnectionCore::OnTransportEstablished(ConnectionHandle handle, const std::string& remoteAddress)
{
    ConnectionPtr connection;
    eConnectionEndReason refusal = ConnectionEnd_None;
    std::deque<std::vector<uint8_t>> adopted;
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
        connection = FindLocked(handle);
        if (!connection)
            return;
        connection->remoteAddress = remoteAddress;
        // A reconnect counts as established only if the earlier session can be taken over. After a
        // Disconnect the state stays at Closing and the delegate is told nothing.
        if (connection->reconnectOf != 0)
            refusal = AdoptLocked(*connection, adopted);
        if (refusal == ConnectionEnd_None && !connection->disconnectRequested)
        {
            connection->state = ConnectionState_Connected;
            SAction action;
            action.type = connection->listener != 0 ? SAction::eType::Accepted : SAction::eType::Established;
            action.connection = handle;
            action.listener = connection->listener;
            PushActionLocked(std::move(action));
        }
    }
    // Done after the lock is released, because End can report back through OnTransportEnded.
    // Adopted messages go to the front, ahead of those sent on the new handle while it was
    // connecting.
    if (refusal != ConnectionEnd_None)
        connection->transport->End(refusal);
    else
        connection->transport->QueueFront(std::move(adopted));
}

// Moves the earlier connection's delegate and unsent messages to the new one. ConnectionEnd_None
// means success; any other value is the reason with which the new connection is to end.
eConnectionEndReason CConnectionCore::AdoptLocked(SConnection& connection,
                                                  std::deque<std::vector<uint8_t>>& unsent)
{
    ConnectionPtr earlier = FindLocked(connection.reconnectOf);
    if (!earlier || !earlier->reconnectable || earlier->state != ConnectionState_None ||
        earlier->delegate.expired())
        return ConnectionEnd_Local;
    // With a reconnectWindowS of 30 an end 30 seconds ago is still taken over, and one 31 seconds
    // ago has expired. Once OnTick has dropped the entry, the test above answers
    // ConnectionEnd_Local instead.
    if (CCore::GetTime() - earlier->endTime > GetConfig().reconnectWindowS)
        return ConnectionEnd_SessionExpired;
    // Taken again, since SetDelegate may have changed it after Reconnect made its copy.
    connection.delegate = earlier->delegate;
    connection.delegateKey = earlier->delegateKey;
    unsent.swap(earlier->unsent);
    // OnTransportWritten will take these bytes off again, so they have to be counted here. They
    // are not held against the backlog limit at this point.
    for (const std::vector<uint8_t>& message : unsent)
        connection.backlogBytes += message.size();
    // The earlier connection is forgotten: it cannot be taken over twice.
    earlier->reconnectable = false;
    earlier->delegate.reset();
    earlier->delegateKey = nullptr;
    return ConnectionEnd_None;
}

bool CConnectionCore::OnTransportMessage(ConnectionHandle handle, std::vector<uint8_t>&& message)
{
    std::lock_guard<std::mutex> lock(m_tableLock);
    ConnectionPtr connection = FindLocked(handle);
    // True means that the message is dealt with, which includes dropping it; false means that
    // there is no room for it now.
    if (!connection || connection->disconnectRequested)
        return true;
    // Limits the count for each connection and the bytes over all of them; a total of exactly 64
    // MiB still fits.
    if (connection->undeliveredMessages >= GetConfig().maxIncomingMessages ||
        m_undeliveredBytes + message.size() > MaxUndeliveredBytes)
        return false;
    ++connection->undeliveredMessages;
    m_undeliveredBytes += message.size();
    SAction action;
    action.type = SAction::eType::Message;
    action.connection = handle;
    action.message = std::make_unique<CNetworkMessage>(std::move(message));
    PushActionLocked(std::move(action));
    return true;
}

void CConnectionCore::OnTransportWritten(ConnectionHandle handle, size_t messageBytes,
                                         std::vector<std::vector<uint8_t>>& written)
{
    std::lock_guard<std::mutex> lock(m_tableLock);
    ConnectionPtr connection = FindLocked(handle);
    if (!connection)
        return;
    // The count is unsigned, so the subtraction is capped to stop at 0 instead of wrapping round.
    connection->backlogBytes -= std::min(connection->backlogBytes, messageBytes);
    if (connection->spareBuffers.capacity() < MaxSpareBuffers)
        connection->spareBuffers.reserve(MaxSpareBuffers);
    // Surplus buffers and those over 64 KiB stay with the caller, so that one large message does
    // not tie up memory for the life of the connection.
    for (std::vector<uint8_t>& buffer : written)
        if (connection->spareBuffers.size() < MaxSpareBuffers && buffer.capacity() <= MaxSpareBufferBytes)
            connection->spareBuffers.push_back(std::move(buffer));
}

void CConnectionCore::OnTransportEnded(ConnectionHandle handle, eConnectionEndReason reason)
{
    ConnectionPtr connection = Find(handle);
    if (!connection)
        return;
    // What the transport still holds was handed over earlier than what is left in outbound, so
    // outbound is added behind it.
    std::deque<std::vector<uint8_t>> unsent = connection->transport->TakeUnsent();
    std::string remote;
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
        // A repeated report stops here, so that the delegate hears of one end only.
        if (connection->state == ConnectionState_None)
            return;
        if (connection->reconnectable)
        {
            // Kept for a reconnect, in the order they were sent.
            for (std::vector<uint8_t>& message : connection->outbound)
                unsent.push_back(std::move(message));
            connection->unsent = std::move(unsent);
        }
        MarkEndedLocked(*connection, reason);
        remote = connection->remoteAddress;
    }
    LogConnection(handle, remote, "connection ended: %s", ConnectionEndReasonToString(reason));
    ConnectionEnded(handle, reason);
}

void CConnectionCore::OnTcpAccepted(ConnectionHandle listenerHandle, boost::asio::ip::tcp::socket&& socket)
{
    auto connection = std::make_shared<SConnection>();
    connection->kind = Transport::eKind::Tcp;
    connection->listener = listenerHandle;
    uint32_t limit = GetConfig().maxConnections;
    bool refused = false;
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
        ConnectionPtr listener = FindLocked(listenerHandle);
        // The listener may have been closed while this connection was coming in; the socket is
        // then not taken over from the caller.
        if (!listener || listener->state == ConnectionState_None)
            return;
        connection->delegate = listener->delegate;
        connection->delegateKey = listener->delegateKey;
        connection->handle = ++m_lastHandle;
        // Entered even if it is refused, because the Ended event finds its delegate through the
        // entry. The delegate then hears of an end without an Accepted before it.
        m_connections[connection->handle] = connection;
        // Dialled connections count as well: with a maxConnections of 100, of which 40 are
        // dialled, 60 can be accepted.
        refused = m_liveConnections >= limit;
        if (refused)
            MarkEndedLocked(*connection, ConnectionEnd_CouldNotAccept);
        else
        {
            connection->transport =
                std::make_shared<Transport::CTcpTransport>(Owner(), connection->handle, std::move(socket));
            connection->counted = true;
            ++m_liveConnections;
        }
    }
    if (refused)
    {
        // The peer may be gone already; with an error code the socket calls below do not throw.
        boost::system::error_code error;
        boost::asio::ip::tcp::endpoint remote = socket.remote_endpoint(error);
        std::string address = error ? "" : Transport::EndpointText(remote.address(), remote.port());
        LogConnection(connection->handle, address, "refused: %u connections are open", limit);
        socket.close(error);
        ConnectionEnded(connection->handle, ConnectionEnd_CouldNotAccept);
        return;
    }
    // Called directly, as this is the network thread, but after the lock is released, so that the
    // transport can report back.
    connection->transport->Start();
}

std::shared_ptr<Transport::CUdpTransport> CConnectionCore::OnUdpHello(
    ConnectionHandle listenerHandle, std::shared_ptr<boost::asio::ip::udp::socket> socket,
    const boost::asio::ip::udp::endpoint& remote, uint32_t connectionId, uint32_t sequence)
{
    // Unlike a refused TCP connection, a refused HELLO leaves neither an entry nor an event; the
    // entry goes into the table only after the tests below.
    auto connection = std::make_shared<SConnection>();
    connection->kind = Transport::eKind::Udp;
    connection->listener = listenerHandle;
    uint32_t limit = GetConfig().maxConnections;
    std::shared_ptr<Transport::CUdpTransport> transport;
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
        ConnectionPtr listener = FindLocked(listenerHandle);
        // Over the limit the HELLO goes unanswered, as if it had been lost.
        if (!listener || listener->state == ConnectionState_None || m_liveConnections >= limit)
            return nullptr;
        connection->delegate = listener->delegate;
        connection->delegateKey = listener->delegateKey;
        connection->handle = ++m_lastHandle;
        transport = std::make_shared<Transport::CUdpTransport>(Owner(), connection->handle, std::move(socket),
                                                               remote, connectionId, sequence);
        connection->transport = transport;
        connection->counted = true;
        ++m_liveConnections;
        m_connections[connection->handle] = connection;
    }
    transport->Start();
    return transport;
}

// ---------------------------------------------------------------------------------------------
// Delivery

void CConnectionCore::PushActionLocked(SAction&& action)
{
    {
        // The caller holds m_tableLock, so events queue in the same order as the state changes
        // they report.
        std::lock_guard<std::mutex> lock(m_actionLock);
        m_actions.push_back(std::move(action));
    }
    // The network thread delivers as soon as it is free, not only once its slice is over: a
    // message would otherwise wait up to a slice at every hop.
    if (m_processOnNetworkThread && !m_deliveryPosted.exchange(true))
        Post(
            [this]
            {
                // Cleared before the delivery, not after it: an event pushed while this one runs
                // then posts another delivery.
                m_deliveryPosted = false;
                DeliverPendingActions(false);
            });
}

void CConnectionCore::SetProcessActionsOnNetworkThread(bool onNetworkThread)
{
    m_processOnNetworkThread = onNetworkThread;
}

void CConnectionCore::ProcessPendingActions()
{
    // Also allowed while the network thread delivers: m_deliveryLock lets one thread at a time do
    // it.
    DeliverPendingActions(true);
}

void CConnectionCore::DeliverPendingActions(bool waitForOtherThread)
{
    // A delegate that calls this from inside a delivery gets nothing: the outer call goes on.
    if (m_deliveringThread.load() == std::this_thread::get_id())
        return;
    // Held for the whole batch, callbacks included, so that delegates get events one at a time and
    // in order. The test above keeps a nested call from locking it twice on one thread.
    std::unique_lock<std::mutex> delivery(m_deliveryLock, std::defer_lock);
    // The network thread never waits on a delivery: it comes back on its next pass.
    if (waitForOtherThread)
        delivery.lock();
    else if (!delivery.try_lock())
        return;
    m_deliveringThread = std::this_thread::get_id();
    std::vector<SAction> actions;
    {
        std::lock_guard<std::mutex> table(m_tableLock);
        {
            std::lock_guard<std::mutex> lock(m_actionLock);
            // Taking the whole queue lets the callbacks run without this lock. Events they cause
            // wait for the next delivery.
            actions.swap(m_actions);
        }
        for (const SAction& action : actions)
            if (action.type == SAction::eType::Message)
            {
                // The whole batch is taken off the counts before the first callback, so new
                // messages find room while this batch is being delivered.
                m_undeliveredBytes -= action.message->GetSize();
                if (ConnectionPtr connection = FindLocked(action.connection))
                    --connection->undeliveredMessages;
            }
    }
    for (SAction& action : actions)
        DeliverAction(action);
    // Otherwise this thread's next call would be taken for a nested one and deliver nothing.
    m_deliveringThread = std::thread::id();
}

void CConnectionCore::DeliverAction(SAction& action)
{
    ConnectionPtr connection;
    std::weak_ptr<IConnectionDelegate> weak;
    {
        // Held only to read the entry. The delegate is called after its release and may therefore
        // send, disconnect or reconnect from the callback.
        std::lock_guard<std::mutex> lock(m_tableLock);
        connection = FindLocked(action.connection);
        if (!connection)
            return;
        // Once our side has asked to close, what the peer still sends is not wanted.
        if (action.type == SAction::eType::Message && connection->disconnectRequested)
            return;
        if (action.type == SAction::eType::Ended)
            connection->endDelivered = true;
        weak = connection->delegate;
    }
    // Keeps the delegate alive during the callback, even if its owner lets go of it meanwhile.
    std::shared_ptr<IConnectionDelegate> delegate = weak.lock();
    if (!delegate)
    {
        // Nobody is left to use the connection, so it is closed; after an Ended event there is
        // nothing more to close. The end is posted because this may not be the network thread.
        if (action.type != SAction::eType::Ended)
            EndSoon(connection, ConnectionEnd_Local);
        return;
    }
    switch (action.type)
    {
    case SAction::eType::Established:
        delegate->OnConnectionEstablished(action.connection);
        break;
    case SAction::eType::Accepted:
        delegate->OnConnectionAccepted(action.listener, action.connection);
        break;
    case SAction::eType::Message:
        // The action owns the message, which is gone once the batch has been delivered.
        delegate->OnMessageReceived(action.connection, *action.message);
        break;
    case SAction::eType::Ended:
        delegate->OnConnectionEnded(action.connection, action.reason);
        break;
    }
}
