/*
 * Gives the connection core its thread name and id, and reports each ended connection as an event.
 */
#include "Networking/Core/ConnectionManager.h"

#include "Events/EventManager.h"
#include "Networking/Core/ConnectionEndedEvent.h"
#include "Platform/Core.h"
#include "Utilities/Assert.h"

CConnectionManager::CConnectionManager(CEventManager* eventManager, void**, CNetworkConfig& config)
    : CConnectionCore("Network Transport", THREAD_NETWORK_TRANSPORT, config), m_eventManager(eventManager)
{
}

CConnectionManager::~CConnectionManager()
{
    // Here rather than in the base, so that the last connections still post their events.
    Shutdown();
}

void CConnectionManager::StartNetworkThread()
{
    // On false the thread already running carries on untouched.
    if (!StartThread())
        SKY_ASSERT(false, "Tried to make another network thread");
}

void CConnectionManager::ConnectionEnded(ConnectionHandle connection, eConnectionEndReason reason)
{
    // Runs on whichever thread ended the connection; without an event manager the end goes
    // unreported here.
    if (m_eventManager)
        m_eventManager->QueueEvent(new CConnectionEndedEvent(connection, reason));
}
