#pragma once

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"

#include <memory>

class CWeaponTask;
struct SCompoundSprite;
struct SSpriteInfo;

// "Projectile" and its variants.
void RegisterProjectileKinds(CWeaponTaskKinds& kinds);

// The graphic a projectile definition names: "GraphicName", a frame of the in-game sheet, else
// "SpriteFile", a compound. Nothing without a texture manager.
struct SProjectileGraphic
{
    SSpriteInfo* Frame = nullptr;
    SCompoundSprite* Compound = nullptr;
};
SProjectileGraphic ReadProjectileGraphic(const SWeaponTaskReadContext& context);

// The template of a projectile kind T, made with the graphic its definition names.
template <typename T>
std::unique_ptr<CWeaponTask> MakeProjectileTemplate(const SWeaponTaskReadContext& context)
{
    const SProjectileGraphic graphic = ReadProjectileGraphic(context);
    if (graphic.Compound)
        return std::make_unique<T>(context.Factory, graphic.Compound);
    return std::make_unique<T>(context.Factory, graphic.Frame);
}
