#pragma once

#include "Game/Screens/GameScreen.h"

#include "BaseApplication/GameTime.h"
#include "Game/Factories/GameRules.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Support/ProfileFixtures.h"
#include "Support/ProfileRegistry.h"
#include "Support/SimulatedGame.h"
#include "Support/TestFileIO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

constexpr float Tick = CGameScreen::DefaultTickLength;

// A game screen over the test pack's TestMap, with its rules and game record
// made here instead of by its set-up, so that each test states the rules it
// plays under. The map's waves release three puffets at once.
class GameFlowTest : public testing::Test
{
protected:
    GameFlowTest()
    {
        Registry().m_pPlayerProfile = new CPlayerProfileV1();
        Player().m_fileName = "Profile.save";
        Player().SetClock(&clock);
        CSpecialsManager::GetInstance()->Init(&Registry(), "ZLT5");
        CSpecialsManager::GetInstance()->ClearSpecials();
        screen = std::make_unique<CGameScreen>(&Registry());
        screen->KeepSentRecords(); // the tests read what the game sends
        screen->m_Packet.mapName = "TestMap";
        screen->m_Packet.missionId = "3";
        rules.TargetRound = 40;
        rules.PauseBetweenRounds = true;
        UseRules();
        screen->m_pGameProfile = std::make_unique<CGameProfile>(&Registry(), 0);
        Registry().m_pGameProfile = screen->m_pGameProfile.get();
        Game().m_Ready = true;
        Game().m_Health = 10;
    }
    ~GameFlowTest() override
    {
        CSpecialsManager::GetInstance()->ClearSpecials();
        CSpecialsManager::GetInstance()->Init(nullptr, "ZLT5");
        Registry().m_pGameRules = nullptr;
        Registry().m_pGameProfile = nullptr;
    }

    void UseRules()
    {
        screen->m_pGameRules = std::make_unique<CGameRules>(rules);
        Registry().m_pGameRules = screen->m_pGameRules.get();
    }

    CGameSystemPointers& Registry() { return sim.Game().Registry(); }
    CPlayerProfileV1& Player() { return *Registry().m_pPlayerProfile; }
    CGameProfile& Game() { return *screen->m_pGameProfile; }
    CRoundManager& Rounds() { return *Registry().m_pRoundManager; }
    size_t PuffetsOut() { return Registry().m_pPuffetManager->GetObjects().size(); }

    // The steps run so far, read from the game record's clock.
    long StepsRun() { return std::lround(Game().m_TimePlayed / Tick); }
    void Frame(float seconds)
    {
        GameTime time;
        time.deltaSeconds = seconds;
        screen->Process(time);
    }
    // A round running with its puffets released (by the managers alone, so that
    // the screen has not seen the round end yet); none out when emptyTrack.
    void PlayRound(int32_t round, bool emptyTrack)
    {
        Rounds().StartRound(round);
        GameTime time;
        time.deltaSeconds = Tick;
        for (int step = 0; step < 60 && !Rounds().IsRoundComplete(); ++step)
            Registry().ProcessGameObjects(time);
        ASSERT_TRUE(Rounds().IsRoundComplete());
        ASSERT_EQ(PuffetsOut(), 3u);
        if (emptyTrack)
            Registry().m_pPuffetManager->Clear();
        Rounds().SetRoundNumber(round);
        Rounds().SetRoundRunning(true);
    }

    TestFileIO files; // first: the game's documents go to its folder
    CSimulatedGame sim = CSimulatedGame::OnTestMap("3R@0/0");
    FakeProfileClock clock;
    SGameRulesInfo rules;
    std::unique_ptr<CGameScreen> screen;
};
