#pragma once

#include <cstdint>

class CEnabledSubtaskFilter;
class ITowerStatModifier;
struct SWeaponTaskAddress;

// Children 0 to 19 of the node at address that the modifier switches for the slot: a child it
// enables loses its exclusion, a child it disables gets one. Children from 20 on answer only to
// the definition's own exclusions. Nothing changes when the modifier lists no sub-task.
void ApplySubtaskOverrides(CEnabledSubtaskFilter& filter, const ITowerStatModifier& modifier,
                           int32_t slotIndex, const SWeaponTaskAddress& address);
