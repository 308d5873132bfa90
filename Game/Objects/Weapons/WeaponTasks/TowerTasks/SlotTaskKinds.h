#pragma once

class CWeaponTaskKinds;

// The kinds that act on weapon slots and sub-tasks: "EnableNextWeaponSlot", "EnableWeaponSlot",
// "ResetCooldown" and "ChangeSubtaskEnabled".
void RegisterSlotTaskKinds(CWeaponTaskKinds& kinds);
