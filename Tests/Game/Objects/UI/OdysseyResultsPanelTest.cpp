#include "Game/Objects/UI/OdysseyResultsPanel.h"

#include "BaseApplication/Input.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Managers/OdysseyManager.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Game/Objects/UI/OdysseyRewardItem.h"
#include "Game/Objects/UI/SparkleLayer.h"
#include "Graphics/Objects/TextObject.h"
#include "Graphics/Particles/ParticleEmitter.h"
#include "Support/ProfileRegistry.h"
#include "Support/ShippedUi.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float ResultsFrame = 1.0f / 60.0f;

// The shipped sheets and texts, an odyssey manager whose chosen path pays what a test sets, and
// the registry the panel reads them through.
struct ResultsWorld
{
    ResultsWorld()
    {
        world.registry.m_pTextureManager = ui.Textures();
        world.registry.m_pTransitions = &ui.transitions;
        world.registry.m_pLoc = &ui.loc;
        world.registry.m_pInput = &input;
        world.registry.m_pOdysseyManager = &odyssey;
        odyssey.SetSystemPointers(&world.registry);
        odyssey.PathIndex = 0;
    }
    ~ResultsWorld()
    {
        world.registry.m_pOdysseyManager = nullptr;
        world.registry.m_pTextureManager = nullptr;
        world.registry.m_pTransitions = nullptr;
        world.registry.m_pLoc = nullptr;
        world.registry.m_pInput = nullptr;
    }
    std::unique_ptr<COdysseyResultsPanel> Panel()
    {
        return std::make_unique<COdysseyResultsPanel>(&world.registry, ui.Font(), 0.0f, -30.0f);
    }
    template <typename Widget> void Step(Widget& widget, int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
        {
            ui.transitions.Process(ResultsFrame);
            GameTime time;
            time.deltaSeconds = ResultsFrame;
            widget.Process(time);
            input.EndFrame();
        }
    }
    void Tap()
    {
        input.TouchBegan(0, 7, 0, 10.0f, 10.0f, 1.0f);
    }
    std::unique_ptr<COdysseyRewardItem> Item(int32_t amount, bool sparkle = true)
    {
        return std::make_unique<COdysseyRewardItem>(
            &ui.transitions, new CBasePositionableObject(), ui.Font(), amount, "%d",
            sparkle ? ui.Frame("congrats_rewards_popup", "sparkle") : nullptr, 1.0f, 1.0f, 1.0f, 1.0f);
    }

    ShippedUi ui;
    ProfileRegistry world;
    CInput input;
    COdysseyManager odyssey;
};
} // namespace

// Money is shown times the money special, tokens as they are; the items end in one row, 120
// apart, centred on the panel's start point and a third of the screen below it.
TEST(OdysseyResultsPanel, ItemsTakeTheSpecialAndFillOneCentredRow)
{
    struct SCase
    {
        int32_t money;
        int32_t tokens;
        std::vector<float> xs;
        std::vector<std::string> texts;
    };
    for (const SCase& c : {SCase{2000, 5, {-60.0f, 60.0f}, {"5", "$3000"}}, SCase{2000, 0, {0.0f}, {"$3000"}}})
    {
        SCOPED_TRACE(c.tokens);
        ResultsWorld w;
        SSpecial special;
        special.type = CSpecialsManager::ZedezoMoneyModify;
        special.modifier = 1.5f;
        CSpecialsManager::GetInstance()->AddSpecial(special, CSpecialsManager::ZedezoMoneyModify);
        w.odyssey.MoneyTotal = c.money;
        w.odyssey.TokensTotal = c.tokens;
        const std::unique_ptr<COdysseyResultsPanel> panel = w.Panel();
        const std::vector<COdysseyRewardItem*>& items = panel->GetItems();
        ASSERT_EQ(items.size(), c.xs.size());
        EXPECT_EQ(panel->GetTitle(), nullptr) << "no XP, no title";
        panel->Start();
        w.Step(*panel, 240);
        ASSERT_TRUE(panel->IsShown());
        for (size_t i = 0; i < items.size(); ++i)
        {
            EXPECT_FLOAT_EQ(items[i]->GetX(), c.xs[i]) << i;
            EXPECT_FLOAT_EQ(items[i]->GetY(), -30.0f + 320 / 3) << i;
            EXPECT_EQ(items[i]->GetText()->GetText(), c.texts[i]) << i;
        }
        CSpecialsManager::GetInstance()->ClearSpecials();
    }
}

// Three items stand at x0 - 120, x0 and x0 + 120.
TEST(OdysseyResultsPanel, ThreeItemsAreSpreadAroundTheMiddle)
{
    ResultsWorld w;
    w.odyssey.MoneyTotal = 100;
    w.odyssey.TokensTotal = 3;
    w.odyssey.AgentCount = 0;
    w.odyssey.TowerCount = 1;
    w.odyssey.Rewards[0].Towers = {{1ULL << 1, 1}};
    w.world.DefineTower({.name = "ZodaZuzeve"});
    const std::unique_ptr<COdysseyResultsPanel> panel = w.Panel();
    ASSERT_EQ(panel->GetItemCount(), 3);
    ASSERT_EQ(panel->GetItems().size(), 3u);
    panel->Start();
    w.Step(*panel, 400);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(panel->GetItems()[i]->GetX(), -120.0f + 120.0f * static_cast<float>(i)) << i;
}

TEST(OdysseyResultsPanel, ExperienceReadsWithSeparatorsAndItsWord)
{
    EXPECT_EQ(COdysseyResultsPanel::ExperienceText(12345, ",", " XP"), "12,345 XP");
    EXPECT_EQ(COdysseyResultsPanel::ExperienceText(999, ",", " XP"), "999 XP");
    ResultsWorld w;
    w.odyssey.XPTotal = 12345;
    const std::unique_ptr<COdysseyResultsPanel> panel = w.Panel();
    ASSERT_NE(panel->GetTitle(), nullptr);
    EXPECT_EQ(panel->GetTitle()->GetText(), "12,345" + w.ui.loc.GetText(3106));
}

// A tap before every item is revealed collects nothing; the first tap after collects all, and the
// panel finishes once they have shrunk away.
TEST(OdysseyResultsPanel, ATapCollectsOnlyOnceEverythingIsShown)
{
    ResultsWorld w;
    w.odyssey.MoneyTotal = 50;
    w.odyssey.TokensTotal = 2;
    const std::unique_ptr<COdysseyResultsPanel> panel = w.Panel();
    panel->Start();
    w.Step(*panel, 5);
    w.Tap();
    panel->ProcessTap();
    for (const COdysseyRewardItem* item : panel->GetItems())
        EXPECT_FALSE(item->IsCollected());
    w.Step(*panel, 240);
    ASSERT_TRUE(panel->IsShown());
    EXPECT_FALSE(panel->IsFinished());
    w.Tap();
    panel->ProcessTap();
    for (const COdysseyRewardItem* item : panel->GetItems())
        EXPECT_TRUE(item->IsCollected());
    w.Step(*panel, 30);
    EXPECT_TRUE(panel->IsFinished());
}

// Only XP, or nothing at all: no items, and the panel finishes at once without being started.
TEST(OdysseyResultsPanel, NothingToCollectFinishesAtOnce)
{
    for (const int32_t xp : {0, 40})
    {
        ResultsWorld w;
        w.odyssey.XPTotal = xp;
        const std::unique_ptr<COdysseyResultsPanel> panel = w.Panel();
        w.Step(*panel);
        EXPECT_TRUE(panel->IsShown()) << xp;
        EXPECT_TRUE(panel->IsFinished()) << xp;
    }
}

// The count-up steps by the distance left: 10 up to 160, 5 up to 235, then 1, and the pulse
// starts as 250 is reached.
TEST(OdysseyRewardItem, CountsUpByTheDistanceLeftThenPulses)
{
    std::vector<int32_t> steps;
    for (int32_t shown = 0; shown < 250; shown = COdysseyRewardItem::NextCount(shown, 250))
        steps.push_back(COdysseyRewardItem::NextCount(shown, 250) - shown);
    ASSERT_EQ(steps.size(), 16u + 15u + 15u);
    EXPECT_EQ(std::count(steps.begin(), steps.begin() + 16, 10), 16);
    EXPECT_EQ(std::count(steps.begin() + 16, steps.begin() + 31, 5), 15);
    EXPECT_EQ(std::count(steps.begin() + 31, steps.end(), 1), 15);
    EXPECT_EQ(COdysseyRewardItem::NextCount(0, 1000), 100);

    ResultsWorld w;
    const std::unique_ptr<COdysseyRewardItem> item = w.Item(250);
    item->Start();
    bool pulsedEarly = false;
    for (int i = 0; i < 120 && !item->IsDone(); ++i)
    {
        w.Step(*item);
        pulsedEarly = pulsedEarly || (item->IsPulsing() && item->GetShownAmount() != 250);
    }
    EXPECT_TRUE(item->IsDone());
    EXPECT_EQ(item->GetText()->GetText(), "250");
    EXPECT_TRUE(item->IsPulsing());
    EXPECT_FALSE(pulsedEarly);
}

// An amount of 0 shows no number, is done once it has landed and never pulses.
TEST(OdysseyRewardItem, NothingToCountStaysEmpty)
{
    ResultsWorld w;
    const std::unique_ptr<COdysseyRewardItem> item = w.Item(0);
    item->Start();
    w.Step(*item, 60);
    EXPECT_TRUE(item->IsDone());
    EXPECT_EQ(item->GetText()->GetText(), "");
    EXPECT_FALSE(item->IsPulsing());
}

// The pop's end bursts the sparkles with the win cue; without a sparkle frame neither happens.
TEST(OdysseyRewardItem, SparklesAndTheCueOnlyWithASparkleFrame)
{
    for (const bool sparkle : {true, false})
    {
        SCOPED_TRACE(sparkle);
        ResultsWorld w;
        const std::unique_ptr<COdysseyRewardItem> item = w.Item(10, sparkle);
        C_GameSFXManager::GetInstance()->StartRecording();
        item->Start();
        w.Step(*item, 40);
        const std::vector<int32_t> cues = C_GameSFXManager::GetInstance()->TakeRecordedCues();
        EXPECT_EQ(std::count(cues.begin(), cues.end(), COdysseyRewardItem::PopCue), sparkle ? 1 : 0);
        EXPECT_EQ(item->GetSparkles() != nullptr, sparkle);
        if (sparkle)
        {
            EXPECT_TRUE(item->GetSparkles()->GetEmitter().HasLiveParticles());
        }
    }
}

// The first control point leans against the side the item flies to, and not at all straight down.
TEST(OdysseyRewardItem, TheFirstControlPointLeansAgainstTheTarget)
{
    ResultsWorld w;
    for (const auto& [target, lean] : {std::pair{-50.0f, 10.0f}, std::pair{0.0f, 0.0f}, std::pair{50.0f, -10.0f}})
    {
        const std::unique_ptr<COdysseyRewardItem> item = w.Item(1);
        item->SetXY(0.0f, -30.0f);
        item->SetFlightPath(target, 76.0f);
        EXPECT_FLOAT_EQ(item->GetCurve()[1].x, lean) << target;
        EXPECT_FLOAT_EQ(item->GetCurve()[1].y, -90.0f) << target;
        EXPECT_FLOAT_EQ(item->GetCurve()[2].y, 46.0f) << target;
    }
}

// Collected before it was started, the item shrinks from 1.35 at once.
TEST(OdysseyRewardItem, ACollectBeforeTheStartShrinksFromItsStartValue)
{
    ResultsWorld w;
    const std::unique_ptr<COdysseyRewardItem> item = w.Item(5);
    item->Collect();
    GameTime time;
    item->Process(time);
    EXPECT_FLOAT_EQ(item->GetIcon()->GetScale().x, COdysseyRewardItem::ShrinkStart);
    w.Step(*item, 20);
    EXPECT_TRUE(item->IsCollectDone());
    EXPECT_FLOAT_EQ(item->GetIcon()->GetScale().x, 0.0f);
}
