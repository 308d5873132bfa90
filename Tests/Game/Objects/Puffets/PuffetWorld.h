/*
 * Supplies the fixture on which puffet tests run: real textures, events, path, factory, manager
 * and round, fed from files the test writes to a test folder. The constructor writes the sheet and
 * pictures, loads them and wires the services together; a test then writes definitions with
 * Define, gets puffets from Spawn and moves time on with Step or Run. PuffetNews listens on the
 * same event manager, so a test can read afterwards what the manager announced. The order of the
 * members matters, because they refer to one another while being built and torn down.
 */
#pragma once

#include "Events/EventManager.h"
#include "Events/Observer.h"
#include "Game/Events/PuffetEvents.h"
#include "Game/Factories/PuffetFactory.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Objects/Maps/Paths/Path.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Math/Transitions/Transitions.h"
#include "Support/LogCapture.h"
#include "Support/SheetFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Counts the manager's news and keeps the popped events' fields.
struct PuffetNews : CObserver<CPuffetSpawnedEvent>,
                    CObserver<CPuffetEscapedEvent>,
                    CObserver<CPuffetPoppedEvent>,
                    CObserver<CPuffetUpgradedEvent>
{
    explicit PuffetNews(CEventManager* manager)
    {
        // Each base brings its own Subscribe, so the call has to name the base; the bare name
        // would be ambiguous.
        CObserver<CPuffetSpawnedEvent>::Subscribe(manager);
        CObserver<CPuffetEscapedEvent>::Subscribe(manager);
        CObserver<CPuffetPoppedEvent>::Subscribe(manager);
        CObserver<CPuffetUpgradedEvent>::Subscribe(manager);
    }
    void HandleEvent(CPuffetSpawnedEvent*) override { ++spawned; }
    void HandleEvent(CPuffetEscapedEvent*) override { ++escaped; }
    void HandleEvent(CPuffetPoppedEvent* event) override
    {
        // The type is copied now, so it can be read without the puffet later. Both lists grow
        // together, and the same index in each belongs to the same pop.
        popped.push_back(event->Puffet->GetType());
        destroyedOutright.push_back(event->DestroyedOutright);
    }
    void HandleEvent(CPuffetUpgradedEvent* event) override { upgradedTo.push_back(event->NewPuffet); }

    int spawned = 0;
    int escaped = 0;
    std::vector<uint32_t> popped;
    std::vector<bool> destroyedOutright;
    // Plain pointers that own nothing: they are good only as long as the puffets themselves live.
    std::vector<CPuffet*> upgradedTo;
};

// A game's puffet side without a screen: an "InGame" sheet with effect frames and two puffet
// pictures 30 and 100 wide, puffet definitions written by the test, a straight 1000-long path
// across the screen, and the registry holding the factory, manager and round.
class PuffetWorld : public testing::Test
{
protected:
    PuffetWorld()
    {
        sheets.Image("Low/InGame.png", 256, 64, CRGBA(255, 255, 255, 255));
        sheets.Sheet(
            "Low", "InGame", "png", 256, 64,
            R"(<Cell name="box30" x="0" y="0" w="30" h="20"/><Cell name="box100" x="0" y="20" w="100" h="20"/>)"
            R"(<Cell name="pop" x="100" y="0" w="8" h="8"/><Cell name="lead_fx" x="110" y="0" w="4" h="4"/>)"
            R"(<Cell name="glue_effect_01" x="120" y="0" w="8" h="8"/><Cell name="glue_effect_02" x="130" y="0" w="8" h="8"/>)"
            R"(<Cell name="ice_effect" x="140" y="0" w="8" h="8"/><Cell name="ice_effect_regen" x="150" y="0" w="8" h="8"/>)");
        sheets.Xml("SpriteInfo.xml",
                   R"(<SpriteInformation><SpriteInfoXml name="InGame"/></SpriteInformation>)");
        // Reads the files written above, so the image, the sheet and the list naming it have to be
        // there first.
        textures.LoadTextureXMLFile("Assets/Textures/SpriteInfo.xml", false);
        Picture("small.json", "box30");
        Picture("wide.json", "box100");

        SGraphNode line;
        // The path starts 100 to the left of x = 0, so a puffet at distance 100 stands at x = 0.
        line.points = {CVec2(-100.0f, 160.0f), CVec2(900.0f, 160.0f)};
        graph.AddNode(line);
        path.SetNodes({0});

        services.m_pTextureManager = &textures;
        services.m_pEventManager = &events;
        services.m_pFileIO = files.io.get();
        services.m_pTransitions = &transitions;
        // The registry is built from the services, so they are filled in first; the factory and
        // manager get the registry only after it names all three game objects.
        registry = std::make_unique<CGameSystemPointers>(services, SGameSystemMembers{});
        registry->m_pPuffetFactory = &factory;
        registry->m_pPuffetManager = &manager;
        registry->m_pRoundManager = &rounds;
        factory.AssignServices(registry.get(), &textures, files.io.get());
        manager.SetSystemPointers(registry.get());
        manager.CreatePopEffects();
        manager.SetSpawnPath(&path);
    }

    // The registry would delete what it names; these belong to the fixture.
    ~PuffetWorld() override
    {
        registry->m_pPuffetFactory = nullptr;
        registry->m_pPuffetManager = nullptr;
        registry->m_pRoundManager = nullptr;
    }

    void Picture(const std::string& name, const std::string& cell)
    {
        // The cell name goes in twice, as the sprite's entry and as the actor's sprite, and has to
        // be one of the cells in the InGame sheet.
        files.folder.Write(
            TestFileIO::AssetFolder() + "Assets/JSON/PuffetSprites/" + name,
            R"({"stageOptions": {"Version": 1, "StageLength": 1, "SpriteInfo": [{"SpriteInfo": ")" + cell +
                R"(", "Texture": "InGame"}]}, "actors": [{"uid": 0, "sprite": ")" + cell +
                R"(", "Position": [0, 0], "Scale": [1, 1], "Alignment": [0, 0], "Alpha": 1}], "timelines": [], "events": []})");
    }

    // A definition with the usual required keys; extra is more JSON members (with a leading comma).
    void Define(const std::string& type, int rpe, const std::string& children, const std::string& extra = "",
                const std::string& sprite = "small")
    {
        // The type serves as both file name and Type. Because extra comes last, it can repeat a
        // key written before it, and the later value counts: with "InitialHealth": 10 in extra,
        // the puffet has 10 health, not 1.
        files.folder.Write(
            TestFileIO::AssetFolder() + "Assets/JSON/PuffetDefinitions/" + type + ".puffet",
            R"({"Type": ")" + type + R"(", "StatusImmunity": [], "DamageImmunity": [], "RPE": )" +
                std::to_string(rpe) +
                R"(, "InitialHealth": 1, "BaseSpeed": 14, "SpeedMultiplier": 0, "ChildPuffets": [)" +
                children + R"(], "SpriteFile": ")" + sprite + "\"" + extra + "}");
    }

    // The line of ordinary puffets, each popping into the one below.
    void DefineLine()
    {
        // Each RPE is one more than that of the child below it, so Pink's 5 covers Pink and the
        // four under it.
        Define("Red", 1, "");
        Define("Blue", 2, R"("Red.puffet")");
        Define("Green", 3, R"("Blue.puffet")");
        Define("Yellow", 4, R"("Green.puffet")");
        Define("Pink", 5, R"("Yellow.puffet")");
    }

    // The type must have a complete definition by now, since the factory's result is used
    // unchecked. The puffet passes from the factory to the manager, so a test must not delete it.
    // With a distance of 0 it stays where the manager put it.
    CPuffet* Spawn(const std::string& type, float distance = 0.0f)
    {
        CPuffet* puffet = factory.InstantiateByName(type + ".puffet", 0).release();
        manager.Add(puffet);
        if (distance > 0.0f)
            puffet->PlaceOnPath(&path, distance);
        return puffet;
    }

    static GameTime Step(float seconds)
    {
        GameTime time;
        time.deltaSeconds = seconds;
        return time;
    }

    // The seconds are per step, so Run(0.5f, 4) covers two seconds. It drives the manager, unlike
    // calling Process on a single puffet.
    void Run(float seconds, int steps)
    {
        for (int i = 0; i < steps; ++i)
            manager.Process(Step(seconds));
    }

    // Members are built from top to bottom and destroyed in reverse. Quality comes first so that
    // it is low before any texture is loaded, matching the "Low" folder the sheet is written to,
    // and files comes before everything that reads through it.
    ScopedQuality quality{QUALITY_LOW};
    LogCapture log;
    TestFileIO files;
    SheetWriter sheets{files};
    CTextureLoader loader{files.io.get()};
    CTextureManager textures{&loader, files.io.get()};
    CEventManager events;
    CTransitions transitions;
    CSparseGraph graph;
    CPath path{&graph};
    IBasePointers services;
    CPuffetFactory factory;
    CPuffetManager manager;
    CRoundManager rounds;
    std::unique_ptr<CGameSystemPointers> registry;
    // Subscribes to events while being built, so it has to be declared after it.
    PuffetNews news{&events};
};
