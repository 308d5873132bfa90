/*
 * Reads the profile's server clock, measures how far a given time lies into an event, and saves
 * the profile.
 */
#include "Game/Managers/EventManagerClock.h"

#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Utilities/Assert.h"

#include <algorithm>

namespace EventManagerClock
{
uint64_t NowMs(const CGameSystemPointers* pointers)
{
    const CPlayerProfileV1* profile = pointers ? pointers->m_pPlayerProfile : nullptr;
    // Clamped before the cast, since a negative time would become a huge unsigned one.
    return profile ? static_cast<uint64_t>(std::max<int64_t>(profile->GetClock().GetServerTimeMs(), 0)) : 0;
}

uint64_t SecondsIntoEvent(const CSpecialEvents::SpecialEvent* event, uint64_t nowMs, const char* gone)
{
    SKY_ASSERT(event != nullptr, gone);
    // Compared first because the unsigned subtraction would wrap before the start; start 10000 and
    // now 12999 give 2.
    return event && nowMs > event->start ? (nowMs - event->start) / 1000 : 0;
}

void SaveProfile(const CGameSystemPointers* pointers)
{
    if (pointers && pointers->m_pPlayerProfile)
        pointers->m_pPlayerProfile->InternalSave(pointers->m_pFileIO, false, false);
}
} // namespace EventManagerClock
