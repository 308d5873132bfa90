#pragma once

#include "Events/Event.h"

namespace WMLinearTasks
{
// The start-up has looked the device's unique id up (the web-API manager holds it when the lookup
// succeeded); sent at once on the main thread.
class CWMRetrievedUDIDEvent : public IEvent
{
};
} // namespace WMLinearTasks
