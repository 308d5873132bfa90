/*
 * Drives the four cycle-based event managers together and restores a game's records of them.
 * UpdateManagers passes the frame on to each manager that exists. RebuildRecords gives each
 * existing manager the event id and cycle kept in its record, and RebuildRecord takes the answer
 * over only when it is valid.
 */
#include "Game/Managers/RotatingEvents.h"

#include "Game/Managers/MixNMatchManager.h"
#include "Game/Managers/PreferredZedezoManager.h"
#include "Game/Managers/TheCrucibleManager.h"
#include "Game/Managers/ZedezoTeamManager.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Registry/GameSystemPointers.h"

namespace RotatingEvents
{
namespace
{
// The record again from its manager, when the manager knows its event and cycle.
template <class Info, class Rebuild> void RebuildRecord(Info& record, Rebuild rebuild)
{
    // A negative cycle marks a record without one. It has to stop here, as the cast below would
    // turn -1 into 4,294,967,295.
    if (record.eventID.empty() || record.cycle < 0)
        return;
    Info rebuilt = rebuild(static_cast<uint32_t>(record.cycle), record.eventID);
    // A negative cycle in the answer means the manager could not fill it in; the old record then
    // stays whole instead of losing its id and cycle.
    if (rebuilt.cycle >= 0)
        record = std::move(rebuilt);
}
} // namespace

void UpdateManagers(CGameSystemPointers* pointers)
{
    if (!pointers)
        return;
    if (pointers->m_pPreferredZedezoManager)
        pointers->m_pPreferredZedezoManager->Update();
    if (pointers->m_pZedezoTeamManager)
        pointers->m_pZedezoTeamManager->Update();
    if (pointers->m_pCrucibleManager)
        pointers->m_pCrucibleManager->Update();
    if (pointers->m_pMixNMatchManager)
        pointers->m_pMixNMatchManager->Update();
}

void RebuildRecords(CGameProfile& game, CGameSystemPointers* pointers)
{
    if (!pointers)
        return;
    // The managers are independent: a missing one leaves its own record as it was and the others
    // are still rebuilt.
    if (CPreferredZedezoManager* preferred = pointers->m_pPreferredZedezoManager)
        RebuildRecord(*game.GetPreferredZedezoInfo(), [preferred](uint32_t cycle, const std::string& id)
                      { return preferred->GetPreferredZedezoInfoForCycle(cycle, id); });
    if (CZedezoTeamManager* team = pointers->m_pZedezoTeamManager)
        RebuildRecord(*game.GetZedezoTeamInfo(), [team](uint32_t cycle, const std::string& id)
                      { return team->GetZedezoTeamInfoForCycle(cycle, id); });
    if (CTheCrucibleManager* crucible = pointers->m_pCrucibleManager)
        RebuildRecord(*game.GetTheCrucibleInfo(), [crucible](uint32_t cycle, const std::string& id)
                      { return crucible->GetTheCrucibleInfoForCycle(cycle, id); });
    if (CMixNMatchManager* mix = pointers->m_pMixNMatchManager)
        RebuildRecord(*game.GetMixNMatchInfo(), [mix](uint32_t cycle, const std::string& id)
                      { return mix->GetMixNMatchInfoForCycle(cycle, id); });
}
} // namespace RotatingEvents
