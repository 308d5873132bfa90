#pragma once

class CWeaponTaskKinds;

// The kinds that decide where and when their children fire: "MultiFire", "RandomFire" and
// "TimerFire".
void RegisterFiringTaskKinds(CWeaponTaskKinds& kinds);
