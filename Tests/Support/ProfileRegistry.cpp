/*
 * Builds a small set of game services around a temporary folder, so that profile and tower code
 * runs without the whole game. The constructor creates the profile and factories and gives the
 * profile a clock the test controls. The Define, Copy and Use methods then write definitions,
 * texts or mode files below the folder's asset root, where the services look for them, so call
 * them before the code that loads those files. The specials manager is shared by the whole
 * process, so it is reset at both ends of the object's life.
 */
#include "Support/ProfileRegistry.h"

#include "BuildPaths.h"
#include "TestPaths.h"
#include "skyloc/LocCompiler.h"

#include "Game/Factories/UpgradeFactory.h"
#include "Game/Factories/WeaponFactory.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Profile/FakeSubscriptionManager.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
// A function, so that the two pointers can be set inside the constructor's initialiser list.
IBasePointers Services(CBaseFileIO* fileIO, CEventManager* events)
{
    IBasePointers services;
    services.m_pFileIO = fileIO;
    services.m_pEventManager = events;
    return services;
}
} // namespace

std::string TowerDefinitionJson(const STestTowerDefinition& d)
{
    // JSON needs the words true and false, where std::to_string would give 1 and 0.
    const auto flag = [](bool value) { return value ? "true" : "false"; };
    // The text is pasted together without escaping: the name must need none, and weapons, upgrades
    // and prices must already be valid JSON.
    std::string json = R"({"TypeName": ")" + d.name + R"(", "TargetingMode": "First",
        "TargetIsWeaponOrigin": false, "DefaultWeapons": )" +
                       d.weapons + R"(, "Icon": "icon", "IsAgent": )" + flag(d.agent) +
                       R"(, "UnlocksInGame": )" + flag(d.unlocksInGame) + R"(, "HideWhenLocked": )" +
                       flag(d.hideWhenLocked) + R"(, "NewTower": )" + flag(d.newTower) + ",";
    // Agents get no price, unlock or upgrade keys at all, rather than zeros.
    if (!d.agent)
        json += R"("BaseCost": 100, "RankToUnlock": )" + std::to_string(d.rankToUnlock) +
                R"(, "PopsToUnlock": )" + std::to_string(d.popsToUnlock) + R"(, "Upgrades": )" + d.upgrades +
                R"(, "UpgradePrices": )" + d.upgradePrices + ",";
    // Both gateway texts must hold something, since a comma is put between them. The extra text
    // follows the last property directly, so it has to begin with a comma unless it is empty.
    return json + R"("UpgradeGateway": [)" + d.gatewaysA + "," + d.gatewaysB + R"(],
        "CanBePlacedInWater": false, "CanBePlacedOnLand": true, "CanBePlacedOnPath": false,
        "PlacementRadius": 9, "CanTargetCamo": false, "RotatesToTarget": true)" +
           d.extra + "}";
}

// Members are initialised in the order of their declaration, so t must be declared before
// registry, which uses its file access, and registry before towers.
ProfileRegistry::ProfileRegistry()
    : registry(Services(t.io.get(), &events), {.PlayerProfile = new CPlayerProfileV1(),
                                               .TowerFactory = new CTowerFactory(),
                                               .WeaponFactory = new CWeaponFactory(),
                                               .UpgradeFactory = new CUpgradeFactory(),
                                               .FakeSubscriptions = new CFakeSubscriptionManager()}),
      towers(*registry.m_pTowerFactory)
{
    Profile().m_fileName = "Profile.save";
    Profile().SetClock(&clock);
    CSpecialsManager::GetInstance()->Init(&registry, "ZLT5");
    // Removes what an earlier user of the singleton left, so one test's specials do not reach the
    // next.
    CSpecialsManager::GetInstance()->ClearSpecials();
    CSpecialsManager::GetInstance()->m_bReloadPending = false;
}

void ProfileRegistry::DefineTower(const STestTowerDefinition& definition)
{
    t.folder.Write(TestFileIO::AssetFolder() + CTowerFactory::TowerFolder + definition.name +
                       CTowerFactory::Extension,
                   TowerDefinitionJson(definition));
}

void ProfileRegistry::DefineUpgrades(const std::string& tower, const std::string& entries)
{
    t.folder.Write(TestFileIO::AssetFolder() + CUpgradeFactory::UpgradeFolder + tower +
                       CUpgradeFactory::Extension,
                   R"({"Upgrades": [)" + entries + "]}");
    // Drops the upgrade data already held, so that entries read earlier do not stand in for the
    // new file.
    registry.m_pUpgradeFactory->GetInfoStore()->Infos.clear();
}

std::string ProfileRegistry::CopyFromPack(const std::string& path)
{
    // A file that cannot be opened reads as empty text, which is then written and returned.
    std::ifstream source(SKYRALLY_TEST_DATA_DIR "/pack/JSON/" + path);
    std::string text(std::istreambuf_iterator<char>(source), {});
    t.folder.Write(TestFileIO::AssetFolder() + "Assets/JSON/" + path, text);
    return text;
}

bool ProfileRegistry::UseShippedTexts()
{
    const std::string source = SKYRALLY_SOURCE_DIR;
    // An empty result means success. On failure the registry keeps the texts it had.
    if (!CompileLocalisation(source + "/Content/Loc", source + "/Content/Fonts/fonts.json",
                             t.folder / (TestFileIO::AssetFolder() + "Assets/Loc"))
             .empty())
        return false;
    texts = std::make_unique<CLoc>(t.io.get());
    // The registry gets a plain pointer while texts keeps ownership, so the two must change
    // together.
    registry.m_pLoc = texts.get();
    return true;
}

void ProfileRegistry::UseShippedModeFiles()
{
    const std::filesystem::path folder = "JSON/GameModeDefinitions";
    const std::filesystem::path target = t.folder / (TestFileIO::AssetFolder() + "Assets");
    // The copy needs the parent folders in place. Overwriting allows a second call, and both steps
    // throw if the file system refuses.
    std::filesystem::create_directories(target / folder);
    std::filesystem::copy(std::filesystem::path(SKYRALLY_SOURCE_DIR) / "Content" / folder, target / folder,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
}

ProfileRegistry::~ProfileRegistry()
{
    registry.m_pLoc = nullptr;
    CSpecialsManager::GetInstance()->ClearSpecials();
    CSpecialsManager::GetInstance()->m_bReloadPending = false;
    // The singleton outlives this object, so it must not keep the registry's address.
    CSpecialsManager::GetInstance()->Init(nullptr, "");
}
