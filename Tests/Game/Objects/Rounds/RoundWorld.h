#pragma once

#include "Game/Factories/GameRules.h"
#include "Game/Factories/RoundFactory.h"
#include "Game/Objects/Puffets/PuffetWorld.h"
#include "Game/Objects/Rounds/Round.h"
#include "Game/Profile/GameProfile.h"

#include <memory>
#include <string>
#include <vector>

// The puffet world with what rounds need: rules the test may change, a round factory seeded
// with 7, a game record and the round manager tied to the registry. Red, Blue and Ceramic
// puffets are defined; round files are written by the tests.
class RoundWorld : public PuffetWorld
{
protected:
    RoundWorld()
    {
        Define("Red", 1, "");
        Define("Blue", 2, R"("Red.puffet")");
        Define("Ceramic", 5, R"("Blue.puffet", "Blue.puffet")");
        registry->m_pGameRules = &rules;
        registry->m_pRoundFactory = &roundFactory;
        registry->m_pGameProfile = &game;
        roundFactory.AssignServices(registry.get(), &textures, files.io.get());
        rounds.SetSystemPointers(registry.get());
    }

    ~RoundWorld() override
    {
        registry->m_pGameRules = nullptr;
        registry->m_pRoundFactory = nullptr;
        registry->m_pGameProfile = nullptr;
    }

    void WriteRounds(const std::string& name, const std::string& json)
    {
        files.folder.Write(TestFileIO::AssetFolder() + CRoundFactory::FolderName + name, json);
    }

    // Runs a round in equal steps until it is complete (or the time is up) and gives the time
    // of every puffet it released, from the round's start.
    std::vector<float> SpawnTimes(CRound& round, float step, float limit)
    {
        std::vector<float> times;
        float now = 0.0f;
        while (!round.IsComplete() && now < limit)
        {
            const int before = news.spawned;
            round.Process(Step(step));
            now += step;
            for (int i = before; i < news.spawned; ++i)
                times.push_back(now);
        }
        return times;
    }

    CGameRules rules{SGameRulesInfo{}};
    CRoundFactory roundFactory{7};
    CGameProfile game{nullptr, 0};
};
