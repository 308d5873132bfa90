#pragma once

#include "Events/Event.h"
#include "Utilities/StringHelper.h"

#include <optional>
#include <string>

class CEventManager;

// A value, or the errors met while obtaining it: each a formatted line ending in "\n", appended
// in order. A result is an error exactly when it has error text.
template <typename T> struct ResultOrError
{
    template <typename... Args> void AddError(const std::string& format, const Args&... args)
    {
        const std::string line = StringHelper::Format(format, args...) + "\n";
        error = error ? *error + line : line;
    }
    bool IsError() const { return error.has_value(); }

    T value{};
    std::optional<std::string> error;
};

// This installation's id for the account service and attribution: the platform's vendor id, on
// this thread. A blank id is an error.
ResultOrError<std::string> wm_unique_device_id();

namespace WMUniqueDeviceId
{
// The device id, on the main thread; an empty id when it could not be had.
class CWMUniqueDeviceIdEvent : public IEvent
{
public:
    CWMUniqueDeviceIdEvent(std::string id, bool success) : id(std::move(id)), success(success) {}

    std::string id;
    bool success;
};

// Looks the id up on a worker thread of its own, which queues one CWMUniqueDeviceIdEvent on the
// event manager (delivered with the next frame's queued events) and ends. The event manager must
// outlive the worker: JoinWorkers before it goes.
void retrieve_wm_udid(CEventManager* eventManager);
// Waits for every worker started so far; at shutdown, before the event managers they post to go.
void JoinWorkers();
} // namespace WMUniqueDeviceId
