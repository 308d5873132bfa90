/*
 * Defines three tasks and bundles them into one compound. Retrieving the device id spans two
 * calls: Start subscribes and sends the request, and HandleEvent stores the answer and marks the
 * task done. The two attribution tasks only send a request from Start.
 */
#include "Game/Screens/MainMenu/VitalTasks.h"

#include "Analytics/JZAnalytics.h"
#include "Events/EventManager.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Networking/WMAPI/Modules/WMModulePayment.h"
#include "Networking/WMAPI/REDuzeduzezur.h"
#include "Networking/WMAPI/WMLinearTasks.h"
#include "Networking/WMAPI/WMManager.h"
#include "Platform/Core.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

void vital_tasks::RetrieveUDIDTask::Start()
{
    CEventManager* events = m_pServices->m_pEventManager;
    // Subscribed before the request, so an answer sent from within the call is not missed.
    Subscribe(events);
    WMUniqueDeviceId::retrieve_wm_udid(events);
}

void vital_tasks::RetrieveUDIDTask::HandleEvent(WMUniqueDeviceId::CWMUniqueDeviceIdEvent* event)
{
    // Set on failure too, and the event below is sent either way, so its arrival does not prove
    // that an id was stored.
    m_bDone = true;
    if (event->success)
        WMManager::GetInstance()->SetDeviceID(event->id);
    m_pServices->m_pEventManager->SendEvent(new WMLinearTasks::CWMRetrievedUDIDEvent());
}

void vital_tasks::VyrnAttributionTask::Start()
{
    const WMManager& manager = *WMManager::GetInstance();
    REDuzeduzezur::send_vyrn_attribution_event(manager.GetDeviceID(), manager.GetAppID(), manager.GetSkuID(),
                                               JZAnalytics::GetInstance()->GetDeviceID());
}

void vital_tasks::AppleAttributionTask::Start()
{
    WMModulePayment* payment = WMManager::GetInstance()->GetPaymentModule();
    WMMessagePaymentAppleAttribution request;
    request.token = CCore::GetAttributionToken();
    request.sessionid = StringHelper::Format("%d", JZAnalytics::GetInstance()->GetSessionID());
    // Without a token no request is sent.
    if (request.token.empty())
        return;
    payment->RequestAppleAttribution(request,
                                     [](const WMError* error, WMPaymentAppleAttributionResponse)
                                     {
                                         if (error)
                                             SKY_LOG("Attribution Error: %s", error->ToString());
                                     });
}

std::shared_ptr<CompoundTask> vital_tasks::CreateVitalTasks(CGameSystemPointers& registry)
{
    auto tasks = std::make_shared<CompoundTask>();
    // Added ahead of VyrnAttributionTask, which reads the device id this one stores. It uses
    // registry again when the answer arrives, so registry has to live until then.
    tasks->AddTask(std::make_shared<RetrieveUDIDTask>(&registry));
    tasks->AddTask(std::make_shared<VyrnAttributionTask>());
    tasks->AddTask(std::make_shared<AppleAttributionTask>());
    return tasks;
}
