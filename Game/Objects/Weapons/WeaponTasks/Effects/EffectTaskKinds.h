#pragma once

class CWeaponTaskKinds;

// The kinds that are only seen: "Effect", "TextEffect" and "AddChildSprite".
void RegisterEffectTaskKinds(CWeaponTaskKinds& kinds);
