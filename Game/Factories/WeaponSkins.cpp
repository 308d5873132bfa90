// Projectile skins: weapon sprites swapped for a skin's and back.
#include "Game/Factories/WeaponFactory.h"
#include "Graphics/Management/StageData.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"

void CWeaponFactory::ApplySkinToSprite(CCompoundSprite* sprite, const tSpriteMap& map, bool record)
{
    SCompoundSprite* compound = sprite ? sprite->GetCompound() : nullptr;
    if (!compound || !TextureManager)
        return;
    const std::string lookup = compound->name.substr(0, compound->name.find("Assets/"));
    const auto found = map.find(lookup);
    if (found == map.end())
        return;
    const SSpriteReplacement& replacement = found->second;
    SCompoundSprite* skinned =
        TextureManager->LoadCompound(replacement.Location, replacement.GetJoinedName(), false);
    if (!skinned)
    {
        SKY_LOG("Projectile skin: no sprite %s%s for %s", replacement.Location.c_str(),
                replacement.GetJoinedName().c_str(), lookup.c_str());
        return;
    }
    if (record)
        SkinRestoreMap[replacement.GetJoinedName()] = {"", lookup, compound->directory};
    sprite->SetCompound(skinned, true, true);
}

void CWeaponFactory::SetProjectileSkin(const SProjectileSkinInfo& skin)
{
    ClearProjectileSkin();
    for (auto& [name, info] : InfoStore->Infos)
        if (info && info->Prototype)
            ApplySkinToSprite(info->Prototype->GetSprite(), skin.ProjectileMap, true);
    ActiveSkin = skin;
}

void CWeaponFactory::ClearProjectileSkin()
{
    if (!ActiveSkin)
        return;
    for (auto& [name, info] : InfoStore->Infos)
        if (info && info->Prototype)
            ApplySkinToSprite(info->Prototype->GetSprite(), SkinRestoreMap, false);
    SkinRestoreMap.clear();
    ActiveSkin.reset();
}
