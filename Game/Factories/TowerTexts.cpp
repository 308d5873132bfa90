// Texts and pictures of tower types and their upgrades, and the plain and Pro forms of agents.
#include "BaseApplication/Input.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"
#include "Loc/Loc.h"
#include "Utilities/StringHelper.h"

#include <algorithm>

namespace
{
// Makes the localisation keys of tower types and upgrades, turns them into text, and finds upgrade
// pictures and a type's plain or Pro partner. TowerTextKey and UpgradeTextKey return an empty key
// when no definition backs the request, and the public text calls answer that with EmptyText. The
// picture getters reuse the key as their validity test before ResolveFrame fills a frame on first
// use. The Pro checks need no definition and work from the tower vocabulary alone.
constexpr uint32_t ProStatusCategory = 4;
constexpr uint32_t CounterpartCategory = 5;
} // namespace

std::string CTowerFactory::TowerTextKey(uint64_t type, const char* format)
{
    if (!GetTowerInfo(type))
        return "";
    return StringHelper::Format(format, FlagToString(0, type));
}

// Path is 0 or 1 and Level counts from 0, while the keys count from 1: path 1, level 2 gives
// LOC_UPGRADE_B3_ and the type's name.
std::string CTowerFactory::UpgradeTextKey(uint64_t type, STowerUpgradeId upgrade, bool description)
{
    const STowerInfo* info = GetTowerInfo(type);
    if (!info || upgrade.Path > 1)
        return "";
    // The longer path bounds both: with 4 names on one path and 3 on the other, level 3 gets a key
    // on either. A key is therefore no proof that the path itself has that level.
    const size_t levels = std::max(info->UpgradeNames[0].size(), info->UpgradeNames[1].size());
    if (upgrade.Level >= levels)
        return "";
    const char letter = upgrade.Path == 0 ? 'A' : 'B';
    const uint32_t number = upgrade.Level + 1;
    const std::string name = FlagToString(0, type);
    return description ? StringHelper::Format("LOC_%s_UPGRADE_DESC_%c%d", name, letter, number)
                       : StringHelper::Format("LOC_UPGRADE_%c%d_%s", letter, number, name);
}

std::string CTowerFactory::LocalisedOrEmpty(const std::string& key)
{
    if (key.empty())
        return EmptyText;
    const CLoc* loc = SystemPointers ? SystemPointers->m_pLoc : nullptr;
    return loc ? loc->GetText(key) : key;
}

std::string CTowerFactory::GetTowerNameKey(uint64_t type)
{
    const std::string key = TowerTextKey(type, "LOC_%s_TOWER");
    return key.empty() ? EmptyText : key;
}

std::string CTowerFactory::GetTowerName(uint64_t type)
{
    return LocalisedOrEmpty(TowerTextKey(type, "LOC_%s_TOWER"));
}

std::string CTowerFactory::GetTowerNameCaps(uint64_t type)
{
    return LocalisedOrEmpty(TowerTextKey(type, "LOC_%s_TOWER_CAPS"));
}

std::string CTowerFactory::GetTowerDescription(uint64_t type)
{
    const CInput* input = SystemPointers ? SystemPointers->m_pInput : nullptr;
    const bool mouse = input && input->IsUsingMouse();
    return LocalisedOrEmpty(TowerTextKey(type, mouse ? "LOC_TOWER_DESC_OSX_%s" : "LOC_TOWER_DESC_%s"));
}

std::string CTowerFactory::GetUpgradeNameKey(uint64_t type, STowerUpgradeId upgrade)
{
    const std::string key = UpgradeTextKey(type, upgrade, false);
    return key.empty() ? EmptyText : key;
}

std::string CTowerFactory::GetUpgradeName(uint64_t type, STowerUpgradeId upgrade)
{
    return LocalisedOrEmpty(UpgradeTextKey(type, upgrade, false));
}

std::string CTowerFactory::GetUpgradeDescriptionKey(uint64_t type, STowerUpgradeId upgrade)
{
    const std::string key = UpgradeTextKey(type, upgrade, true);
    return key.empty() ? EmptyText : key;
}

std::string CTowerFactory::GetUpgradeDescription(uint64_t type, STowerUpgradeId upgrade)
{
    return LocalisedOrEmpty(UpgradeTextKey(type, upgrade, true));
}

// Works as a cache inside the tower definition: frames is written through the reference, and its
// size decides which levels exist. It must be sized beforehand, because nothing here grows it.
const SSpriteInfo* CTowerFactory::ResolveFrame(std::vector<const SSpriteInfo*>& frames,
                                               const std::vector<std::string>& names, uint32_t level,
                                               const char* sheet)
{
    if (level >= frames.size())
        return nullptr;
    // A sprite that does not exist yet leaves the entry null, so the next call looks again instead
    // of remembering the failure.
    if (!frames[level] && level < names.size() && TextureManager &&
        TextureManager->SpriteExists(sheet, names[level]))
        frames[level] = TextureManager->GetSpriteInfoPtr(sheet, names[level]);
    return frames[level];
}

const SSpriteInfo* CTowerFactory::GetUpgradeIcon(uint64_t type, STowerUpgradeId upgrade)
{
    // A key proves that the definition exists and the path is 0 or 1, which the dereference and
    // the indexing below rely on. ResolveFrame checks the level against the path's own frames.
    if (UpgradeTextKey(type, upgrade, false).empty())
        return nullptr;
    STowerInfo& info = *GetTowerInfo(type);
    return ResolveFrame(info.UpgradeIcons[upgrade.Path], info.UpgradeIconNames[upgrade.Path], upgrade.Level,
                        IconSheet);
}

const SSpriteInfo* CTowerFactory::GetUpgradeAvatar(uint64_t type, STowerUpgradeId upgrade)
{
    if (UpgradeTextKey(type, upgrade, false).empty())
        return nullptr;
    STowerInfo& info = *GetTowerInfo(type);
    return ResolveFrame(info.UpgradeAvatars[upgrade.Path], info.UpgradeAvatarNames[upgrade.Path],
                        upgrade.Level, AvatarSheet);
}

bool CTowerFactory::IsProVersion(uint64_t type)
{
    return TowerCategoryNames().FlagToString(ProStatusCategory, type) == "Pro";
}

bool CTowerFactory::HasProVersion(uint64_t type)
{
    const std::string status = TowerCategoryNames().FlagToString(ProStatusCategory, type);
    return status == "NonPro" || status == "Pro";
}

// A type already in the wanted form comes back unchanged, and one with neither status gives 0,
// which callers must check for. The function argument only labels the log line.
uint64_t CTowerFactory::ProCounterpart(uint64_t type, const char* self, const char* other,
                                       const char* function)
{
    const CFlagStringConvertor& names = TowerCategoryNames();
    const std::string status = names.FlagToString(ProStatusCategory, type);
    if (status == self)
        return type;
    // The partner is stored as a name, so it takes a second lookup in category 0 to become a type
    // flag.
    if (status == other)
        return names.GetFlagFromString(0, names.FlagToString(CounterpartCategory, type));
    SKY_LOG("%s: Attempting to get pro version of unsupported tower: %s.", function,
            names.FlagToString(0, type).c_str());
    return 0;
}

uint64_t CTowerFactory::GetProVersion(uint64_t type)
{
    return ProCounterpart(type, "Pro", "NonPro", "uint64 CTowerFactory::GetProVersion(uint64)");
}

uint64_t CTowerFactory::GetNonProVersion(uint64_t type)
{
    return ProCounterpart(type, "NonPro", "Pro", "uint64 CTowerFactory::GetNonProVersion(uint64)");
}
