#pragma once

#include "Events/Observer.h"
#include "Networking/WMAPI/WMUniqueDeviceId.h"
#include "Utilities/Tasks.h"

#include <memory>

class CGameSystemPointers;
class IBasePointers;

// The start-up jobs the main menu runs once per menu: the device id, then the account service's
// attribution event, then the Apple attribution request. Fire and forget; main thread.
namespace vital_tasks
{
// Looks the device id up on a worker thread and waits for its event: the web-API manager keeps a
// good id, and WMLinearTasks::CWMRetrievedUDIDEvent goes out either way. Released before the
// event comes, it no longer hears it.
class RetrieveUDIDTask : public TaskBase, public CObserver<WMUniqueDeviceId::CWMUniqueDeviceIdEvent>
{
public:
    explicit RetrieveUDIDTask(IBasePointers* services) : m_pServices(services) {}
    void Start() override;
    bool IsDone() override { return m_bDone; }
    void HandleEvent(WMUniqueDeviceId::CWMUniqueDeviceIdEvent* event) override;

private:
    bool m_bDone = false;
    IBasePointers* m_pServices;
};

// The "attribution" event of the web-API manager's device id; done at once.
class VyrnAttributionTask : public TaskBase
{
public:
    void Start() override;
    bool IsDone() override { return true; }
};

// The platform's attribution token and the analytics session id to the payment service, when
// there is a token; done at once, the reply only logged when it is an error.
class AppleAttributionTask : public TaskBase
{
public:
    void Start() override;
    bool IsDone() override { return true; }
};

// The three in order, none started.
std::shared_ptr<CompoundTask> CreateVitalTasks(CGameSystemPointers& registry);
} // namespace vital_tasks
