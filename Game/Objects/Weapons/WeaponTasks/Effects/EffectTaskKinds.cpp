/*
 * Links three task classes to their task types in the table passed in; a new effect kind needs its
 * own Register line here as well as its class.
 */
#include "Game/Objects/Weapons/WeaponTasks/Effects/EffectTaskKinds.h"

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Effects/AddChildSpriteTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Effects/EffectTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Effects/TextEffectTask.h"

void RegisterEffectTaskKinds(CWeaponTaskKinds& kinds)
{
    kinds.Register<CEffectTask>(TaskType::Effect);
    kinds.Register<CTextEffectTask>(TaskType::TextEffect);
    kinds.Register<CAddChildSprite>(TaskType::AddChildSprite);
}
