#pragma once

#include "Events/EventManager.h"
#include "Events/Observer.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Loc/Loc.h"
#include "Support/ProfileFixtures.h"
#include "Support/TestFileIO.h"

#include <map>
#include <memory>
#include <vector>

// A tower definition file that reads through, with what the profile and the unlock checks
// look at. Gateways are JSON arrays of {"Rank", "XP"} objects, path A then path B.
struct STestTowerDefinition
{
    std::string name;
    bool agent = false;
    std::string gatewaysA = "[]";
    std::string gatewaysB = "[]";
    uint32_t rankToUnlock = 0;
    uint32_t popsToUnlock = 0;
    bool unlocksInGame = true;
    bool hideWhenLocked = false;
    bool newTower = false;
    // Upgrade names and prices per path, default weapons, and more keys (",\"Key\": value").
    std::string upgrades = "[[], []]";
    std::string upgradePrices = "[[], []]";
    std::string weapons = "[]";
    std::string extra = "";
};
std::string TowerDefinitionJson(const STestTowerDefinition& definition);

// Keeps a copy of every event of type T the manager delivers.
template <typename T> struct ReceivedEvents : CObserver<T>
{
    explicit ReceivedEvents(CEventManager& manager) { this->Subscribe(&manager); }
    void HandleEvent(T* event) override { events.push_back(*event); }
    std::vector<T> events;
};

// A profile in its registry, as the game holds it: documents and assets in a temporary folder,
// an event manager, a clock, the tower, weapon and upgrade factories reading the definitions
// the test writes, and the specials list pointed at it (emptied before and after).
struct ProfileRegistry
{
    ProfileRegistry();
    ~ProfileRegistry();

    CPlayerProfileV1& Profile() { return *registry.m_pPlayerProfile; }
    // Writes the type's definition file where the factory finds it.
    void DefineTower(const STestTowerDefinition& definition);
    // Writes "<tower>.upgrades" with these entries (the inside of its "Upgrades" array), read
    // afresh by the next look-up.
    void DefineUpgrades(const std::string& tower, const std::string& entries);
    // Copies a file of the test pack's "JSON" folder to where the game reads it; its text.
    std::string CopyFromPack(const std::string& path);
    // The game's own language files, compiled where the game reads them, as the registry's texts.
    // False when they do not compile.
    bool UseShippedTexts();
    // The game's own mode files (Default, difficulties, modes, maps) where the rule factories read them.
    void UseShippedModeFiles();

    TestFileIO t;
    CEventManager events;
    FakeProfileClock clock;
    CGameSystemPointers registry;
    CTowerFactory& towers;
    std::unique_ptr<CLoc> texts;
};
