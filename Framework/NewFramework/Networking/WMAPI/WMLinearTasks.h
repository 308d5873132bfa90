#pragma once

#include "Events/Event.h"

#include <string>

namespace WMLinearTasks
{
// The web API knows the device's unique id; queued for the main thread.
class CWMRetrievedUDIDEvent : public IEvent
{
public:
    explicit CWMRetrievedUDIDEvent(std::string udid = "") : m_UDID(std::move(udid)) {}
    std::string m_UDID;
};
} // namespace WMLinearTasks
