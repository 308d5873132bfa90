#pragma once

#include <string>
#include <vector>

class IAdListener;
using AdListenerList = std::vector<IAdListener*>;

// Receiver of ad notifications. With a listener list it registers itself and leaves the list
// when destroyed.
class IAdListener
{
public:
    explicit IAdListener(AdListenerList* list = nullptr);
    virtual ~IAdListener();
    IAdListener(const IAdListener&) = delete;
    IAdListener& operator=(const IAdListener&) = delete;

    virtual void AdStarted() {}
    // failed: the ad could not be shown (rather than closed after it played).
    virtual void AdEnded(bool failed) {}
    virtual void AdAvailable() {}
    virtual void AdUnavailable() {}
    virtual void AdFailedToShow() {}
    virtual void AdRewardReceived(const std::string& currency, int32_t amount) {}

    // The ad manager clears this when it goes first, so a listener never reaches a dead list.
    void DetachFromList() { m_list = nullptr; }

private:
    AdListenerList* m_list;
};
