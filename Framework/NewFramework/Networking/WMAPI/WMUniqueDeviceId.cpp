/*
 * Obtains the device id, either on the calling thread or on a worker that posts the outcome as an
 * event. Each worker is entered in a shared list under a lock, and JoinWorkers takes that list
 * over and waits for its threads.
 */
#include "Networking/WMAPI/WMUniqueDeviceId.h"

#include "Events/EventManager.h"
#include "Platform/Core.h"
#include "Utilities/Logger.h"

#include <mutex>
#include <thread>
#include <vector>

namespace
{
// Workers are joined, never detached, so that none outlives what it posts to.
struct SWorkers
{
    std::mutex lock;
    std::vector<std::thread> threads;
};

// Leaving the object undestroyed matters because destroying a std::thread that is still joinable
// ends the process.
SWorkers& Workers()
{
    static SWorkers* workers = new SWorkers; // joined by JoinWorkers, never destroyed
    return *workers;
}

void RetrieveOnWorker(CEventManager* eventManager)
{
    CCore::SetThreadName("Device Id");
    const ResultOrError<std::string> result = wm_unique_device_id();
    if (result.IsError())
        SKY_LOG("%s", *result.error);
    // A failure is posted too, so a listener gets an answer either way. Without an event manager
    // the outcome is dropped, apart from the logged error.
    if (eventManager)
        eventManager->QueueEvent(result.IsError()
                                     ? new WMUniqueDeviceId::CWMUniqueDeviceIdEvent(std::string(), false)
                                     : new WMUniqueDeviceId::CWMUniqueDeviceIdEvent(result.value, true));
}
} // namespace

ResultOrError<std::string> wm_unique_device_id()
{
    ResultOrError<std::string> result;
    result.value = CCore::GetVendorID();
    if (result.value.empty())
    {
        SKY_LOG("unique device id is blank");
        result.AddError("unique device id is blank");
    }
    return result;
}

void WMUniqueDeviceId::retrieve_wm_udid(CEventManager* eventManager)
{
    SWorkers& workers = Workers();
    std::lock_guard<std::mutex> guard(workers.lock);
    workers.threads.emplace_back(RetrieveOnWorker, eventManager);
}

void WMUniqueDeviceId::JoinWorkers()
{
    std::vector<std::thread> started;
    {
        SWorkers& workers = Workers();
        std::lock_guard<std::mutex> guard(workers.lock);
        // Taking the list out lets the joins run without the lock, so retrieve_wm_udid is not held
        // up; a worker started meanwhile waits for the next JoinWorkers.
        started.swap(workers.threads);
    }
    for (std::thread& worker : started)
        worker.join();
}
