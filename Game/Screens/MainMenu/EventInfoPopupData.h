#pragma once

#include "Game/Screens/Popups/InfoBoxPopUp.h"
#include "Networking/WMAPI/SpecialEvents.h"

#include <cstdint>

class CGameSystemPointers;

// The information popup's packet of a preferred-zedezo or zedezo-team event: its title and
// text, the preferred tower's skin as the picture and an avatar of each of the event's towers,
// with the sheets they need. Any other event gives an empty packet. The icons become the popup's
// once it opens; a caller that opens none deletes them (DeleteEventInfoIcons).
SInfoBoxPopUpData BuildEventInfoPopupData(CGameSystemPointers* pointers,
                                          const CSpecialEvents::SpecialEvent* event);
// The time clamped into the event: at least a millisecond after its start and before its end.
uint64_t TimeInsideEvent(const CSpecialEvents::SpecialEvent& event, uint64_t time);
// The packet's icons, for a packet that opened no popup.
void DeleteEventInfoIcons(SInfoBoxPopUpData& packet);
