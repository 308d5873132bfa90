// Projectile skins: the sprites of weapons and of their tasks swapped for a skin's and back.
#include "Game/Factories/WeaponFactory.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"
#include "Graphics/Management/SpriteInfo.h"
#include "Graphics/Management/StageData.h"
#include "Graphics/Management/Texture.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"

// Both swapping and restoring go through here; the map passed in decides the direction.
void CWeaponFactory::ApplySkinToSprite(CSprite* sprite, const tSpriteMap& map, bool record)
{
    if (!sprite || !TextureManager)
        return;
    // The compound test comes first because a compound sprite is also a CSprite and would
    // otherwise be looked up by its frame.
    if (auto* compound = dynamic_cast<CCompoundSprite*>(sprite))
        ApplySkinToCompound(*compound, map, record);
    else
        ApplySkinToFrame(*sprite, map, record);
}

void CWeaponFactory::ApplySkinToCompound(CCompoundSprite& sprite, const tSpriteMap& map, bool record)
{
    SCompoundSprite* compound = sprite.GetCompound();
    if (!compound)
        return;
    // The name is cut where "Assets/" begins, so "dartAssets/JSON/" is looked up as "dart". A name
    // without that text is used whole, as find then returns npos.
    const std::string lookup = compound->name.substr(0, compound->name.find("Assets/"));
    const auto found = map.find(lookup);
    if (found == map.end())
        return;
    const SSpriteReplacement& replacement = found->second;
    SCompoundSprite* skinned =
        TextureManager->LoadCompound(replacement.Location, replacement.GetJoinedName(), false);
    // Leaving before the record below keeps the restore map free of swaps that did not happen.
    if (!skinned)
    {
        SKY_LOG("Projectile skin: no sprite %s%s for %s", replacement.Location.c_str(),
                replacement.GetJoinedName().c_str(), lookup.c_str());
        return;
    }
    // The entry is the swap reversed: its key is the name the sprite goes by once skinned, its
    // value the old name and directory. The clear can then run this same function with the restore
    // map. It passes record as false, because recording would write into the map being read.
    if (record)
        SkinRestoreMap[replacement.GetJoinedName()] = {"", lookup, compound->directory};
    sprite.SetCompound(skinned, true, true);
}

// A frame is known by its name and the sheet it is cut from.
void CWeaponFactory::ApplySkinToFrame(CSprite& sprite, const tSpriteMap& map, bool record)
{
    const SSpriteInfo* frame = sprite.GetSpriteInfo();
    if (!frame)
        return;
    const auto found = map.find(frame->name);
    if (found == map.end())
        return;
    const SSpriteReplacement& replacement = found->second;
    const std::string name = replacement.GetJoinedName();
    // The sheet is asked before anything changes, so a missing frame leaves the sprite as it was
    // and adds no restore entry.
    if (!TextureManager->SpriteExists(replacement.Location, name))
    {
        SKY_LOG("Projectile skin: no frame %s in sheet %s for %s", name.c_str(), replacement.Location.c_str(),
                frame->name.c_str());
        return;
    }
    // The old frame's name and sheet are noted before the sprite is given its new frame. A frame
    // without a texture is recorded with an empty sheet name.
    if (record)
        SkinRestoreMap[name] = {"", frame->name, frame->texture ? frame->texture->m_name : std::string()};
    sprite.SetSpriteInfo(TextureManager->GetSpriteInfoPtr(replacement.Location, name), true);
}

void CWeaponFactory::ApplySkinToTaskTree(SWeaponTaskNode& node, const tSpriteMap& map, bool record)
{
    for (const std::unique_ptr<SWeaponTaskNode>& child : node.Children)
        ApplySkinToTaskTree(*child, map, record);
    // The root and nodes whose read failed have no task, but their children have already been
    // visited above.
    if (node.Task)
        ApplySkinToSprite(node.Task->GetSkinnedSprite(), map, record);
}

void CWeaponFactory::ApplySkinToDefinition(SWeaponInfo& info, const tSpriteMap& map, bool record)
{
    if (info.Prototype)
        ApplySkinToSprite(info.Prototype->GetSprite(), map, record);
    if (info.Tasks)
        ApplySkinToTaskTree(*info.Tasks, map, record);
    // Trees not yet built need nothing here: GetUpgradedTree applies the active skin when it
    // builds one.
    info.UpgradedTrees.ForEachBuilt([&](SWeaponTaskNode& tree) { ApplySkinToTaskTree(tree, map, record); });
}

void CWeaponFactory::SetProjectileSkin(const SProjectileSkinInfo& skin)
{
    // Skin maps are keyed by unskinned names, so a previous skin has to come off before the new
    // names can match.
    ClearProjectileSkin();
    for (auto& [name, info] : InfoStore->Infos)
        if (info)
            ApplySkinToDefinition(*info, skin.ProjectileMap, true);
    ActiveSkin = skin;
}

void CWeaponFactory::ClearProjectileSkin()
{
    if (!ActiveSkin)
        return;
    // The same walk as for setting a skin, with the restore map in place of the skin's. The map
    // may be emptied only after every definition has been visited.
    for (auto& [name, info] : InfoStore->Infos)
        if (info)
            ApplySkinToDefinition(*info, SkinRestoreMap, false);
    SkinRestoreMap.clear();
    ActiveSkin.reset();
}
