/*
 * Keeps a listener in its manager's list from the moment it gets a non-null manager until it is
 * destroyed.
 */
#include "AdServer/AdListener.h"

#include "AdServer/AdManager.h"

IAdListener::IAdListener(C_AdManager* manager)
{
    SetAdManager(manager);
}

IAdListener::~IAdListener()
{
    if (m_pAdManager)
        m_pAdManager->RemoveListener(this);
}

void IAdListener::SetAdManager(C_AdManager* manager)
{
    if (!manager)
        return;
    m_pAdManager = manager;
    manager->AddListener(this);
}
