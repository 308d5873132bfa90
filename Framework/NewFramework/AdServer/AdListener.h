#pragma once

#include "AdServer/AdInterface.h"

#include <cstdint>
#include <string>

class C_AdManager;

// Receiver of the ad manager's notifications. Built with a manager (or given one later by
// SetAdManager) it registers itself, and leaves the manager's list when destroyed. Every
// notification defaults to doing nothing.
class IAdListener
{
public:
    explicit IAdListener(C_AdManager* manager = nullptr);
    virtual ~IAdListener();
    IAdListener(const IAdListener&) = delete;
    IAdListener& operator=(const IAdListener&) = delete;

    virtual void AdStarted() {}
    // failed: the ad could not be shown (rather than closed after it played).
    virtual void AdEnded(bool failed, eAdFormat format) {}
    virtual void AdAvailable() {}
    virtual void AdUnavailable() {}
    virtual void AdFailedToShow() {}
    virtual void AdRewardReceived(const std::string& currency, uint32_t amount) {}

    // For listeners made before the manager: registers with it (again, when already registered:
    // each registration hears every notification). Null does nothing.
    void SetAdManager(C_AdManager* manager);
    C_AdManager* GetAdManager() const { return m_pAdManager; }
    // The manager clears this when it goes first, so a listener never reaches a dead manager.
    void ForgetAdManager() { m_pAdManager = nullptr; }

private:
    C_AdManager* m_pAdManager = nullptr;
};
