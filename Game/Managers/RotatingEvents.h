#pragma once

class CGameProfile;
class CGameSystemPointers;

// The four managers of the events that rotate on cycles, taken together.
namespace RotatingEvents
{
// Each frame of the main menu and the track selection screen: the managers follow their events.
void UpdateManagers(CGameSystemPointers* pointers);
// The game record's cycle records, which name only an event and a cycle, filled in from the
// managers; a record whose event is gone keeps its names.
void RebuildRecords(CGameProfile& game, CGameSystemPointers* pointers);
} // namespace RotatingEvents
