/*
 * Puts agent cards into a deck and checks what they show after their count, experience or viewed
 * state changes. The count animation advances only as the deck is run, so that test steps the deck
 * to chosen moments and reads the card's text, scale and particles there. The experience and
 * newness checks read the card straight after the call that sets it up, with no frame in between.
 */
#include "CardWorld.h"

#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Objects/UI/AgentItem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Particles/ParticleEmitter.h"
#include "Graphics/Objects/TextObject.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
class AgentItemTest : public CardWorld
{
protected:
    // The registry borrows the texture manager from ui. The destructor body runs before the deck
    // member is destroyed, so the pointer is already cleared by then.
    AgentItemTest() { registry.m_pTextureManager = ui.Textures(); }
    ~AgentItemTest() override { registry.m_pTextureManager = nullptr; }

    // Every card gets the same picture, name and icon, so tests that compare cards differ only in
    // the type they pass.
    CAgentItem* AddAgent(uint64_t type)
    {
        auto* picture = new CSprite(ui.Frame("special_agent_hut_avatars_icons", "meerkatspy_avatar"), false, 0.0f,
                                    0.0f);
        auto* back = new CCompoundSprite(CVec2(0.0f, 0.0f),
                                         ui.Textures()->LoadCompound("Assets/JSON/UILayout/",
                                                                     "wooden_card_w_hidden_parch.json", false),
                                         nullptr);
        auto* card = new CAgentItem(picture, type, "Spy", 30, ui.Font("oetztype_24"), back, &registry, nullptr, 0,
                                    "meerkatspy_icon", ui.Font("oetztype_24_black_stroke"));
        deck.AddItem(card);
        deck.SetScrollPosition(0.0f);
        return card;
    }
    // Dead particles can still be in the emitter's list, so they are filtered out instead of
    // taking the list's size. A card without an emitter counts as 0.
    static size_t LiveSparkles(const CAgentItem& card)
    {
        const PARTICLES::CParticleEmitter* emitter = card.GetEmitter();
        if (!emitter)
            return 0;
        return static_cast<size_t>(std::count_if(emitter->GetParticles().begin(), emitter->GetParticles().end(),
                                                 [](const auto& particle) { return !particle->IsDead(); }));
    }

    CDeck deck{&registry, 240.0f, 160.0f, 480.0f, 260.0f};
};
} // namespace

TEST_F(AgentItemTest, ThePurchaseDipsGrowsSwitchesAtItsPeakAndShrinksBack)
{
    CAgentItem* card = AddAgent(TowerType::MeerkatSpy);
    card->SetCount(1, true);
    EXPECT_EQ(card->GetCountText()->GetText(), "x1");
    card->SetCount(2, false);
    // Each mark a frame or so after the step it closes: the dip's end, the switch, the rest.
    const struct
    {
        // Seconds since the animated SetCount, not since the previous mark; the loop runs just the
        // difference.
        float at;
        float scale;
        float tolerance;
        const char* text;
        size_t sparkles;
    } marks[] = {{0.2f - Frame60, 0.8f, 0.01f, "x1", 0},
                 {0.4f + Frame60, 1.8f, 0.05f, "x2", CAgentItem::SparkleCount},
                 {0.55f + 2.0f * Frame60, 1.0f, 1e-3f, "x2", 0}};
    float elapsed = 0.0f;
    for (const auto& mark : marks)
    {
        SCOPED_TRACE(mark.at);
        Run(deck, mark.at - elapsed);
        elapsed = mark.at;
        EXPECT_NEAR(card->GetCountText()->GetScale().x, mark.scale, mark.tolerance);
        EXPECT_EQ(card->GetCountText()->GetText(), mark.text);
        // A 0 in the table means the sparkles are not checked at that mark, since some of the
        // burst may still be alive at the last one.
        if (mark.sparkles > 0)
        {
            EXPECT_EQ(LiveSparkles(*card), mark.sparkles) << "one burst at the switch";
            EXPECT_TRUE(card->GetFlare()->IsVisible());
        }
    }
    EXPECT_EQ(card->GetShownCount(), 2);
    // Long enough for the whole burst to die, so a live sparkle here would come from a second one.
    Run(deck, 2.0f);
    EXPECT_EQ(LiveSparkles(*card), 0u) << "no second burst";
    EXPECT_NEAR(card->GetCountText()->GetScale().x, 1.0f, 1e-3f);
}

TEST_F(AgentItemTest, NoExperienceShowsAnEmptyBarAndAZeroThresholdDividesNothing)
{
    CAgentItem* card = AddAgent(TowerType::MeerkatSpy);
    for (uint32_t threshold : {2000u, 0u})
    {
        SCOPED_TRACE(threshold);
        card->SetXP(0, threshold);
        EXPECT_EQ(card->GetXpText()->GetText(), "XP 0/" + std::to_string(threshold));
        EXPECT_EQ(card->GetXpFill()->GetScaledW(), 0.0f);
    }
    // 5000 of 2000 would be 2.5 times the bar, but the fill is held at its full width, the bar's
    // width less 10.
    card->SetXP(5000, 2000);
    EXPECT_NEAR(card->GetXpFill()->GetScaledW(), card->GetXpBar()->GetScaledW() - 10.0f, 1e-3f)
        << "the fill stops at the bar's end";
}

TEST_F(AgentItemTest, OnlyAnUnviewedWexmoorIsNew)
{
    EXPECT_FALSE(AddAgent(TowerType::MeerkatSpy)->IsNew());
    EXPECT_FALSE(AddAgent(TowerType::WexmoorPro)->IsNew());
    EXPECT_TRUE(AddAgent(TowerType::Wexmoor)->IsNew());
    // Viewing is recorded in the profile, so a card built afterwards is no longer new.
    Profile().SetViewedAgent(TowerType::Wexmoor);
    EXPECT_FALSE(AddAgent(TowerType::Wexmoor)->IsNew());
}
