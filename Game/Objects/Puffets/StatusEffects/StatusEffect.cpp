/*
 * Keeps an effect's counted tower reference and the state its clones inherit; pop credit and
 * random draws go through that tower.
 */
#include "Game/Objects/Puffets/StatusEffects/StatusEffect.h"

#include "Game/Objects/Towers/BaseTower.h"

CStatusEffect::CStatusEffect(int32_t layers) : Layers(layers), LayersRemaining(layers) {}

CStatusEffect::~CStatusEffect()
{
    // Gives back the counted reference.
    SetTower(nullptr);
}

void CStatusEffect::CreditPops(uint32_t count)
{
    if (Tower)
        Tower->AddPops(count, nullptr);
}

void CStatusEffect::SetTower(CBaseTower* tower)
{
    if (Tower)
        Tower->RemoveReference();
    Tower = tower;
    if (Tower)
        Tower->AddReference();
}

// Duration and tower are not copied; Clone must supply them where needed.
void CStatusEffect::CopyStateFrom(const CStatusEffect& source)
{
    Layers = source.Layers;
    LayersRemaining = source.LayersRemaining;
    TimeRemaining = source.TimeRemaining;
}

float CStatusEffect::NextTowerUnit()
{
    return Tower ? Tower->NextRandomUnit() : 0.0f;
}
