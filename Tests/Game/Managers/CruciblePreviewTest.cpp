#include "Game/Managers/TheCrucibleManager.h"

#include "BaseApplication/GameTime.h"
#include "Events/EventManager.h"
#include "Game/Events/TowerEvents.h"
#include "Game/Factories/GameRuleFactory.h"
#include "Game/Factories/GameRules.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/StatModifiers/ModifierStack.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskManager.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Screens/CrucibleLanding.h"
#include "Game/Screens/GameScreen.h"
#include "Networking/WMAPI/WMSKUSettings.h"
#include "Support/AnalyticsRecorder.h"
#include "Support/ContentRegistryWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
// Points of the shipped crucible map: its two basins and dry land beside them.
const CVec2 LeftBasin{175.0f, 165.0f};
const CVec2 LeftBasinEdge{190.0f, 175.0f};
const CVec2 RightBasin{305.0f, 165.0f};
const CVec2 DryLand{100.0f, 260.0f};

// A game on the shipped crucible map as the game screen sets one up: the crucible's rules, the
// map, the game record of the type and the hidden dummy tower with the crucible weapons, held by
// a game screen that is not opened. The crucible manager follows the game's tower events. A game
// starts and ends as the game screen's does, with the landing it makes for the game.
class CruciblePreviewWorld : public testing::Test
{
protected:
    CruciblePreviewWorld()
    {
        CGameSystemPointers& r = Registry();
        WMSKUSettings& sku = *WMSKUSettings::GetInstance();
        sku.Reset();
        int32_t appID = 9;
        int32_t skuID = 902;
        sku.Init(&r, appID, skuID, {}, "Assets", [](bool) {});
        json_spirit::mObject selectors{{"default", json_spirit::mObject{{"ZedezoMoney", 50}}}};
        const json_spirit::mObject settings{{"globalRewardSelectors", selectors}};
        sku.ApplyLocalSettings(json_spirit::mObject{{"settings", settings}});
        crucible.SetSystemPointers(&r);
        crucible.SetupSKUData();

        rules = ComposeGameRules(&r,
                                 {"Default/Default.mode", "Difficulty/Medium.mode", "special_missions/the_crucible.mode"},
                                 nullptr, SLabLoadout());
        r.m_pGameRules = rules.get();
        map = std::make_unique<CMap>(&r);
        loaded = map->Load("the_crucible", false, CVec2(0.0f, 0.0f), false, false);
        r.m_pMap = map.get();
        screen = std::make_unique<CGameScreen>(&r);
        screen->m_pDummyTower = r.m_pTowerFactory->InstantiateByName(CGameScreen::DummyTowerName, 0);
        r.m_pGameScreen = screen.get();
    }
    ~CruciblePreviewWorld() override
    {
        CGameSystemPointers& r = Registry();
        r.m_pWeaponTaskManager->Clear();
        r.m_pTowerManager->Clear();
        landing.reset();
        r.m_pGameScreen = nullptr;
        r.m_pGameProfile = nullptr;
        r.m_pMap = nullptr;
        r.m_pGameRules = nullptr;
        WMSKUSettings::GetInstance()->Reset();
    }

    CGameSystemPointers& Registry() { return *world.registry; }

    void StartGame(int32_t gameType)
    {
        record = std::make_unique<CGameProfile>(&Registry(), 0);
        record->m_GameType = gameType;
        Registry().m_pGameProfile = record.get();
        landing = std::make_unique<CCrucibleLanding>(Registry(), screen->GetDummyTower());
        // The game's frames run the dummy tower, which switches its weapons on.
        GameTime frame;
        frame.deltaSeconds = CGameScreen::DefaultTickLength;
        screen->GetDummyTower()->Process(frame);
    }
    void EndGame()
    {
        landing.reset();
        Registry().m_pGameProfile = nullptr;
        record.reset();
    }

    AnalyticsRecorder analytics;
    ContentRegistryWorld world;
    CTheCrucibleManager& crucible = *world.registry->m_pCrucibleManager;
    std::unique_ptr<CGameRules> rules;
    std::unique_ptr<CMap> map;
    bool loaded = false;
    std::unique_ptr<CGameScreen> screen;
    std::unique_ptr<CGameProfile> record;
    std::unique_ptr<CCrucibleLanding> landing;
};

std::vector<uint32_t> LevelZeroIds(const CBaseTower& tower)
{
    std::vector<uint32_t> ids;
    const CModifierStack::tLevels& levels = tower.GetModifierStack().GetLevels();
    if (!levels.empty())
        for (const CModifierStack::SEntry& entry : levels[0])
            ids.push_back(entry.Id);
    return ids;
}
} // namespace

// A tower dragged into a basin carries the crucible's boost as a preview, once however it is
// dragged on inside; it loses it when dragged out, when its placing is cancelled, and when it
// lands, where the crucible's own shot then boosts it (a road spike, which the crucible never
// takes, keeps nothing). A game that ends during a drag leaves no preview behind: the next game's
// first drag into a basin previews again. Outside crucible games the generic boost is previewed.
TEST_F(CruciblePreviewWorld, ThePreviewIsAddedOnceAndGoesOnLeavingLandingAndTheGamesEnd)
{
    ASSERT_TRUE(loaded);
    ASSERT_NE(screen->GetDummyTower(), nullptr);
    enum eAction
    {
        Drag,
        Land,
        Cancel,
        Frame, // one frame of the game's towers and weapon tasks
        NextGame, // the game ends with the tower still being placed, and the next one starts
    };
    struct SStep
    {
        eAction action;
        CVec2 at;
        bool preview;
        float rangeFactor; // the tower's range over its own: 1 for nothing on it
    };
    struct SCase
    {
        const char* name;
        const char* tower;
        int32_t gameType;
        std::vector<SStep> steps;
        bool takenByTheCrucible;
    };
    const SCase cases[] = {
        {"dragged on inside a basin",
         "ZodaZuzeve",
         TheCrucibleGame,
         {{Drag, LeftBasin, true, 1.25f},
          {Drag, LeftBasinEdge, true, 1.25f},
          {Drag, LeftBasin, true, 1.25f},
          {Frame, {}, true, 1.25f}},
         false},
        {"dragged out and into the other basin",
         "ZodaZuzeve",
         TheCrucibleGame,
         {{Drag, DryLand, false, 1.0f},
          {Drag, LeftBasin, true, 1.25f},
          {Drag, DryLand, false, 1.0f},
          {Drag, RightBasin, true, 1.25f}},
         false},
        {"placed in a basin",
         "ZodaZuzeve",
         TheCrucibleGame,
         {{Drag, LeftBasin, true, 1.25f}, {Land, LeftBasin, false, 1.0f}, {Frame, {}, false, 1.25f}},
         true},
        {"placed on land after leaving",
         "ZodaZuzeve",
         TheCrucibleGame,
         {{Drag, RightBasin, true, 1.25f}, {Drag, DryLand, false, 1.0f}, {Land, DryLand, false, 1.0f}},
         false},
        {"road spikes placed in a basin",
         "RoadSpikes",
         TheCrucibleGame,
         {{Drag, LeftBasin, true, 1.25f}, {Land, LeftBasin, false, 1.0f}, {Frame, {}, false, 1.0f}},
         false},
        {"placing cancelled", "ZodaZuzeve", TheCrucibleGame, {{Drag, LeftBasin, true, 1.25f}, {Cancel, {}, false, 1.0f}}, false},
        {"the game ends during the drag",
         "ZodaZuzeve",
         TheCrucibleGame,
         {{Drag, LeftBasin, true, 1.25f}, {NextGame, {}, false, 1.0f}, {Drag, RightBasin, true, 1.25f}},
         false},
        {"another game type",
         "ZodaZuzeve",
         MixNMatchGame,
         {{Drag, LeftBasin, true, 1.15f},
          {Drag, LeftBasinEdge, true, 1.15f},
          {Land, LeftBasin, false, 1.0f},
          {Frame, {}, false, 1.15f}},
         true},
    };
    CGameSystemPointers& r = Registry();
    CTowerManager& towers = *r.m_pTowerManager;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        StartGame(c.gameType);
        ASSERT_FALSE(crucible.HasPreview());
        auto newTower = [&] {
            std::unique_ptr<CBaseTower> made = r.m_pTowerFactory->InstantiateByName(std::string(c.tower) + ".tower", 0);
            if (made)
                towers.AddPending(made.get());
            return made;
        };
        std::unique_ptr<CBaseTower> owned = newTower();
        ASSERT_NE(owned, nullptr);
        CBaseTower* tower = owned.get();
        const float ownRange = tower->GetModifierStack().ModifyTargetRange(100.0f);
        ASSERT_FLOAT_EQ(ownRange, 100.0f);
        std::optional<uint32_t> previewID;
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            const SStep& step = c.steps[i];
            SCOPED_TRACE(i);
            switch (step.action)
            {
            case Drag:
                tower->SetXY(step.at);
                r.m_pEventManager->SendEvent(new CTowerMovedEvent(tower, false, -9999.0f));
                break;
            case Land:
                tower->SetXY(step.at);
                towers.RemovePending(tower);
                towers.Add(owned.release());
                break;
            case Cancel:
                towers.ClearPending();
                r.m_pEventManager->SendEvent(new CTowerRemovedEvent(tower));
                break;
            case Frame:
            {
                GameTime frame;
                frame.deltaSeconds = CGameScreen::DefaultTickLength;
                r.m_pWeaponTaskManager->Process(frame);
                towers.Process(frame);
                break;
            }
            case NextGame:
                // The placement goes with the game screen and throws its tower away unheard.
                towers.RemovePending(tower);
                owned.reset();
                EndGame();
                EXPECT_FALSE(crucible.HasPreview());
                StartGame(c.gameType);
                owned = newTower();
                tower = owned.get();
                previewID.reset();
                break;
            }
            EXPECT_EQ(crucible.HasPreview(), step.preview);
            const std::vector<uint32_t> ids = LevelZeroIds(*tower);
            EXPECT_EQ(ids.size(), step.rangeFactor == 1.0f ? 0u : 1u);
            EXPECT_FLOAT_EQ(tower->GetModifierStack().ModifyTargetRange(100.0f), 100.0f * step.rangeFactor);
            if (step.preview && ids.size() == 1)
            {
                previewID = ids[0];
            }
            else if (previewID)
            {
                EXPECT_EQ(std::count(ids.begin(), ids.end(), *previewID), 0) << "the preview stayed on the tower";
            }
        }
        EXPECT_EQ(tower->m_IsInCrucible, c.takenByTheCrucible);
        r.m_pWeaponTaskManager->Clear();
        towers.Clear();
        owned.reset();
        EndGame();
        EXPECT_FALSE(crucible.HasPreview());
    }
}
