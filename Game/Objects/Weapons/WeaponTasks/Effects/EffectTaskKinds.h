#pragma once

class CWeaponTaskKinds;

// The kinds that are only seen: "Effect" and "TextEffect".
void RegisterEffectTaskKinds(CWeaponTaskKinds& kinds);
