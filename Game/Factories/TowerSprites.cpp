// Tower sprites: the upgrade-pair table of a type, the sprite of a placed tower, and skins.
#include "Game/Factories/ReaderPlace.h"
#include "Game/Factories/TowerFactory.h"
#include "Graphics/Management/StageData.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"

namespace
{
constexpr const char* TowerSpriteFolder = "Assets/JSON/TowerSprites/";
constexpr int32_t SpriteTableSize = 30;
constexpr int32_t HighestSpriteLevel = 4;

// A name with "/" names its folder: everything up to the last "/".
std::pair<std::string, std::string> SplitSpriteFolder(const std::string& name)
{
    // The slash stays with the folder, so "Skins/Red/base.json" splits into "Skins/Red/" and
    // "base.json", while a plain "base.json" gets the default folder.
    const size_t slash = name.rfind('/');
    if (slash == std::string::npos)
        return {TowerSpriteFolder, name};
    return {name.substr(0, slash + 1), name.substr(slash + 1)};
}
} // namespace

// "Sprites" names up to 30 compounds by index; "UpgradeLevels" gives each pair "ab" its index.
// Pairs with both levels above 2 never occur; an agent has only "00". A missing pair stops the
// reading there.
void CTowerFactory::LoadSpriteUpgradeDefinition(const json_spirit::mObject& table, STowerInfo& info)
{
    CReaderPlace place(Reader);
    Reader.PropertyObject = &table;
    json_spirit::mObject sprites;
    json_spirit::mObject levels;
    Reader.Read(sprites, "Sprites");
    Reader.Read(levels, "UpgradeLevels");
    std::array<std::string, SpriteTableSize> names;
    Reader.PropertyObject = &sprites;
    // Indices may have gaps: an index without a key keeps its empty name, and a pair that points
    // to it ends up with a null compound instead of a load attempt.
    for (int32_t i = 0; i < SpriteTableSize; ++i)
        Reader.ReadIfPresent(names[i], std::to_string(i));
    Reader.PropertyObject = &levels;
    const int32_t lastLevel = info.IsAgent() ? 0 : HighestSpriteLevel;
    for (int32_t a = 0; a <= lastLevel; ++a)
        for (int32_t b = 0; b <= lastLevel; ++b)
        {
            // Of the 25 pairs this drops 33, 34, 43 and 44, which leaves 21 keys to read. The
            // dropped entries are not written and keep their initial null.
            if (a > 2 && b > 2)
                continue;
            uint32_t index = 0;
            const std::string pair = std::to_string(a) + std::to_string(b);
            Reader.Read(index, pair);
            SCompoundSprite* compound = nullptr;
            // The highest usable index is 29. An index of 30 or more is logged and leaves the pair
            // null, and reading goes on with the next pair.
            if (index >= SpriteTableSize)
                SKY_LOG("%s%s: sprite %u of pair %s is outside the table of %d; the pair has no sprite",
                        TowerFolder, CurrentFile.c_str(), index, pair.c_str(), SpriteTableSize);
            else if (!names[index].empty())
                compound = LoadTowerCompound(names[index] + ".json");
            // Both player slots start from the same compound but have their own entries, so that a
            // skin can later switch one player's sprites without touching the other's.
            info.UpgradeSprites[0][a][b] = compound;
            info.UpgradeSprites[1][a][b] = compound;
        }
}

SCompoundSprite* CTowerFactory::LoadTowerCompound(const std::string& name)
{
    if (!TextureManager)
        return nullptr;
    const auto [folder, file] = SplitSpriteFolder(name);
    SCompoundSprite* compound = TextureManager->LoadCompound(folder, file, false);
    if (!compound)
        SKY_LOG("%s%s: no tower sprite %s%s", TowerFolder, CurrentFile.c_str(), folder.c_str(), file.c_str());
    return compound;
}

void CTowerFactory::UpdateSpriteGraphic(CBaseTower* tower, STowerInfo* info)
{
    if (!tower)
    {
        SKY_LOG("pTower is NULL");
        return;
    }
    if (!info)
        info = GetTowerInfo(tower->m_TowerType);
    if (!info)
        return;
    const size_t slot = tower->m_PlayerSlot == 1 ? 1 : 0;
    // A default sprite takes precedence over the pair table and ignores the upgrade levels. Its
    // skin has to be looked up here, because ApplyTowerSkin switches only the entries of the pair
    // table.
    if (const std::string& sprite = info->DefaultSprites[slot]; !sprite.empty())
    {
        std::string name = sprite;
        if (const std::optional<SProjectileSkinInfo>& skin = CurrentSkins[slot])
            if (const auto found = skin->TowerMap.find(name); found != skin->TowerMap.end())
                name = found->second.GetJoinedName();
        SCompoundSprite* compound = LoadTowerCompound(name);
        tower->SetSprite(compound ? std::make_unique<CCompoundSprite>(CVec2(), compound, nullptr) : nullptr);
        return;
    }
    const int32_t a = tower->GetUpgradeLevel(0);
    const int32_t b = tower->GetUpgradeLevel(1);
    // The table has five entries per path, levels 0 to 4. A higher level on either path returns
    // before the indexing, and the tower keeps the sprite it already has.
    if (a > HighestSpriteLevel || b > HighestSpriteLevel)
        return;
    SCompoundSprite* compound = info->UpgradeSprites[slot][a][b];
    tower->SetSprite(compound ? std::make_unique<CCompoundSprite>(CVec2(), compound, nullptr) : nullptr);
}

std::string CTowerFactory::SkinKeyOf(const SCompoundSprite& compound)
{
    // Keeps the text before the first "Assets/". A name without that text comes back whole, since
    // find then gives npos and substr runs to the end.
    return compound.name.substr(0, compound.name.find("Assets/"));
}

void CTowerFactory::ApplyTowerSkin(const SProjectileSkinInfo& skin, uint32_t playerSlot)
{
    const uint32_t slot = playerSlot == 1 ? 1 : 0;
    if (TextureManager)
        for (auto& [name, info] : InfoStore->Infos)
            for (auto& row : info->UpgradeSprites[slot])
                for (SCompoundSprite*& compound : row)
                {
                    if (!compound)
                        continue;
                    const auto found = skin.TowerMap.find(SkinKeyOf(*compound));
                    if (found == skin.TowerMap.end())
                        continue;
                    SCompoundSprite* replacement = TextureManager->LoadCompound(
                        found->second.Location, found->second.GetJoinedName(), false);
                    // A replacement that fails to load leaves the entry with its current sprite,
                    // and the rest of the skin is still applied.
                    if (!replacement)
                    {
                        SKY_LOG("Skin %s: no sprite %s%s", skin.ID.c_str(), found->second.Location.c_str(),
                                found->second.GetJoinedName().c_str());
                        continue;
                    }
                    // The first switch keeps the type's own sprite for the restore.
                    SkinRestoreMaps[slot].emplace(&compound, compound);
                    compound = replacement;
                }
    // Stored even when no entry was switched or there is no texture manager, because
    // UpdateSpriteGraphic consults it for types with a default sprite.
    CurrentSkins[slot] = skin;
}

void CTowerFactory::RestoreTowerSkins()
{
    for (auto& restores : SkinRestoreMaps)
    {
        // Each key is the address of an entry inside a cached definition, so those definitions
        // must still exist when this runs. Clearing the map afterwards lets the next skin record
        // its originals afresh.
        for (const auto& [place, original] : restores)
            *place = original;
        restores.clear();
    }
    CurrentSkins = {};
}
