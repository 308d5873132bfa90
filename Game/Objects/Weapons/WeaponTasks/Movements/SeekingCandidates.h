#pragma once

class CPuffet;
class CWeaponTask;

// Whether a movement may seek the puffet: still in play, not carried off by another task,
// targetable and not under cover.
bool IsSeekablePuffet(const CPuffet& puffet);
// Whether the task, when it is a projectile, has hit the puffet already (its hit-once memory);
// other tasks keep no such memory.
bool TaskHasHit(const CWeaponTask& task, const CPuffet& puffet);
