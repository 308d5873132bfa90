#pragma once

#include "Networking/Core/ConnectionCore.h"

class CEventManager;

// The application's realtime connection manager: a connection core on the "Network Transport"
// thread that also queues a CConnectionEndedEvent for every connection that ends.
class CConnectionManager : public CConnectionCore
{
public:
    // The service record hands over the address of a slot of its own; nothing is kept there.
    CConnectionManager(CEventManager* eventManager, void** serviceSlot,
                       CNetworkConfig& config = CNetworkConfig::GetInstance());
    ~CConnectionManager() override;

    void StartNetworkThread();

protected:
    void ConnectionEnded(ConnectionHandle connection, eConnectionEndReason reason) override;

private:
    CEventManager* m_eventManager;
};
