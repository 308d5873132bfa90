#include "Game/Objects/UI/OdysseyPathDisplay.h"

#include "Game/Objects/UI/BuildingName.h"
#include "Game/Objects/UI/OdysseyTrackInfoScrollerItem.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Support/ProfileRegistry.h"
#include "Support/ShippedUi.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float StripFrame = 1.0f / 60.0f;

// The shipped sheets and layouts, an odyssey whose path 0 has three maps, and the registry the
// strip reads it through.
struct StripWorld
{
    explicit StripWorld(eOdysseyStatus status = OdysseyNotStarted, int32_t progress = 0)
    {
        world.registry.m_pTextureManager = ui.Textures();
        world.registry.m_pTransitions = &ui.transitions;
        world.registry.m_pLoc = &ui.loc;
        world.registry.m_pOdysseyManager = &odyssey;
        odyssey.SetSystemPointers(&world.registry);
        odyssey.Paths[0].Maps = {{"zedezo_lane", 0}, {"z_factor", 0}, {"twin_brook", 0}};
        odyssey.Status = status;
        odyssey.Progress[0] = progress;
    }
    ~StripWorld()
    {
        world.registry.m_pOdysseyManager = nullptr;
        world.registry.m_pTextureManager = nullptr;
        world.registry.m_pTransitions = nullptr;
        world.registry.m_pLoc = nullptr;
    }
    std::unique_ptr<COdysseyPathDisplay> Strip()
    {
        return std::make_unique<COdysseyPathDisplay>(&world.registry, &world.registry, 0, ui.Font());
    }
    void Step(COdysseyPathDisplay& strip, int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
        {
            ui.transitions.Process(StripFrame);
            GameTime time;
            time.deltaSeconds = StripFrame;
            strip.Process(time);
        }
    }
    SCompoundSprite* Layout(const char* file)
    {
        return ui.Textures()->LoadCompound(COdysseyManager::LayoutFolder, file, false);
    }

    ShippedUi ui;
    ProfileRegistry world;
    COdysseyManager odyssey;
};

float ShipTime(const COdysseyTrackInfoScrollerItem& card)
{
    return card.GetShip()->GetAnimation()->GetTime();
}
} // namespace

// Three maps give four cards alternating +50 and -50, a scroller of four spacings and a display
// two half-cards wider than the three gaps.
TEST(OdysseyPathDisplay, CardsAlternateAroundTheCentreLine)
{
    StripWorld w;
    const std::unique_ptr<COdysseyPathDisplay> strip = w.Strip();
    const std::vector<COdysseyTrackInfoScrollerItem*>& cards = strip->GetCards();
    ASSERT_EQ(cards.size(), 4u);
    const float ys[] = {50.0f, -50.0f, 50.0f, -50.0f};
    for (size_t i = 0; i < cards.size(); ++i)
    {
        EXPECT_EQ(cards[i]->GetCardY(), ys[i]) << i;
        EXPECT_EQ(cards[i]->GetScale().x, 0.0f) << "cards wait to pop in";
    }
    EXPECT_EQ(strip->GetScroller()->GetW(), 448.0f);
    EXPECT_EQ(strip->GetDisplayWidth(), 496);
}

// The labels by the odyssey's status: the start and the current map's name before a path is
// under way, the current map's name while it is, none once it is done.
TEST(OdysseyPathDisplay, LabelsFollowTheStatus)
{
    struct SCase
    {
        eOdysseyStatus status;
        int32_t progress;
        bool topOnFirst;
        int32_t bottomOn; // -1: none
    };
    for (const SCase& c :
         {SCase{OdysseyNotStarted, 0, true, 0}, SCase{OdysseyInProgress, 1, false, 1},
          SCase{OdysseyPathComplete, 3, false, -1}, SCase{OdysseyRewardsAwarded, 3, false, -1}})
    {
        SCOPED_TRACE(c.status);
        StripWorld w(c.status, c.progress);
        const std::unique_ptr<COdysseyPathDisplay> strip = w.Strip();
        const std::vector<COdysseyTrackInfoScrollerItem*>& cards = strip->GetCards();
        for (size_t i = 0; i < cards.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(cards[i]->GetTopLabel() != nullptr, c.topOnFirst && i == 0);
            EXPECT_EQ(cards[i]->GetBottomLabel() != nullptr, static_cast<int32_t>(i) == c.bottomOn);
            EXPECT_EQ(cards[i]->completed, static_cast<int32_t>(i) < c.progress);
        }
        if (c.topOnFirst)
        {
            EXPECT_EQ(cards[0]->GetTopLabel()->GetText(), w.ui.loc.GetText(298));
        }
        if (c.bottomOn >= 0)
        {
            EXPECT_EQ(cards[static_cast<size_t>(c.bottomOn)]->GetBottomLabel()->GetText(),
                      w.ui.loc.GetText(c.bottomOn == 0 ? "LOC_MAP_zedezo_lane" : "LOC_MAP_z_factor"));
        }
    }
}

// A tap on the chest reports the map count; the chest as the current card darkens the screen,
// at once when asked, with the chest on its last frame.
TEST(OdysseyPathDisplay, TheChestCardTapAndFocus)
{
    StripWorld w;
    const std::unique_ptr<COdysseyPathDisplay> strip = w.Strip();
    ReceivedEvents<CPressedMapEvent> pressed(w.world.events);
    strip->ItemTapped(strip->GetScroller(), 3);
    ASSERT_EQ(pressed.events.size(), 1u);
    EXPECT_EQ(pressed.events[0].mapIndex, 3);

    strip->SetCurrentMap(1, false);
    EXPECT_FALSE(strip->HasChestFocus());
    EXPECT_TRUE(strip->GetCards()[1]->current);
    strip->SetCurrentMap(3, false);
    EXPECT_TRUE(strip->HasChestFocus());
    EXPECT_FALSE(strip->GetCards()[1]->current);
    strip->FocusChest(true);
    EXPECT_EQ(strip->GetFade()->GetColour(0).a, static_cast<uint8_t>(0.85f * 255.0f));
    const COdysseyTrackInfoScrollerItem& chest = *strip->GetCards()[3];
    ASSERT_NE(chest.GetChest(), nullptr);
    const CAnimationSystem& opening = *chest.GetChest()->GetAnimation();
    EXPECT_FLOAT_EQ(opening.GetTime(), opening.GetLength() - 0.0001f);

    // Without the immediate flag the fade comes in over half a second.
    strip->FocusChest(false);
    EXPECT_EQ(strip->GetFade()->GetColour(0).a, 0);
    w.Step(*strip, 15);
    const uint8_t half = strip->GetFade()->GetColour(0).a;
    EXPECT_GT(half, 90);
    EXPECT_LT(half, 130);
}

// Cards pop in one after another and the strip is still while none moves; a show started during a
// hide starts every card from nothing again.
TEST(OdysseyPathDisplay, CardsPopInAndOut)
{
    StripWorld w;
    const std::unique_ptr<COdysseyPathDisplay> strip = w.Strip();
    strip->ShowItems();
    EXPECT_TRUE(strip->IsAnimatingItems());
    w.Step(*strip, 12); // 0.2 s: the first card is in, the last still waits
    EXPECT_FLOAT_EQ(strip->GetCards()[0]->GetScale().x, 1.0f);
    EXPECT_EQ(strip->GetCards()[3]->GetScale().x, 0.0f);
    w.Step(*strip, 30);
    EXPECT_FALSE(strip->IsAnimatingItems());
    for (COdysseyTrackInfoScrollerItem* card : strip->GetCards())
        EXPECT_FLOAT_EQ(card->GetScale().x, 1.0f);
    strip->HideItems();
    w.Step(*strip, 3);
    strip->ShowItems();
    for (COdysseyTrackInfoScrollerItem* card : strip->GetCards())
        EXPECT_EQ(card->GetScale().x, 0.0f);
}

// The parts by the card's place: the last map's trail ends the strip, the first card's ship starts
// it, the chest card has no island or trail; trails flip below the line, ships above it.
TEST(OdysseyTrackCard, PartsByPlaceAndSide)
{
    StripWorld w;
    const std::unique_ptr<COdysseyPathDisplay> strip = w.Strip();
    const std::vector<COdysseyTrackInfoScrollerItem*>& cards = strip->GetCards();
    struct SCase
    {
        const char* trail; // nullptr: none
        const char* ship;
    };
    const SCase cases[] = {{"odyssey_island_trail.json", "odyssey_ship_start.json"},
                           {"odyssey_island_trail.json", "odyssey_ship_move_2.json"},
                           {"odyssey_island_trail_end.json", "odyssey_ship_move_2.json"},
                           {nullptr, "odyssey_ship_move_end.json"}};
    for (size_t i = 0; i < cards.size(); ++i)
    {
        SCOPED_TRACE(i);
        const COdysseyTrackInfoScrollerItem& card = *cards[i];
        ASSERT_NE(card.GetShip(), nullptr);
        EXPECT_EQ(card.GetShip()->GetCompound(), w.Layout(cases[i].ship));
        EXPECT_EQ(card.GetIsland() != nullptr, cases[i].trail != nullptr);
        if (cases[i].trail)
        {
            ASSERT_NE(card.GetTrail(), nullptr);
            EXPECT_EQ(card.GetTrail()->GetCompound(), w.Layout(cases[i].trail));
            EXPECT_EQ(card.GetTrail()->GetScale().y, card.GetCardY() < 0.0f ? -1.0f : 1.0f);
        }
        else
        {
            EXPECT_EQ(card.GetTrail(), nullptr);
        }
        EXPECT_EQ(card.GetShip()->GetScale().y, card.GetCardY() > 0.0f ? -1.0f : 1.0f);
    }
    EXPECT_EQ(cards[3]->GetChest()->GetCompound(), w.Layout("odyssey_bronze.json"));
    EXPECT_EQ(cards[0]->OpenChest(false), 0.0f) << "a map card has no chest";
}

// The chest card's ship starts halfway; the chest counts as busy only until it is half open.
TEST(OdysseyTrackCard, TheChestCardsShipAndOpening)
{
    StripWorld w;
    const std::unique_ptr<COdysseyPathDisplay> strip = w.Strip();
    COdysseyTrackInfoScrollerItem& chest = *strip->GetCards()[3];
    chest.current = true;
    chest.SetAsCurrent(true);
    const float shipEnd = chest.GetShip()->GetAnimation()->GetLength() - 0.0001f;
    EXPECT_FLOAT_EQ(ShipTime(chest), shipEnd * 0.5f);
    EXPECT_TRUE(chest.IsShipShown());
    EXPECT_TRUE(chest.IsAnimating());
    w.Step(*strip, 120); // the ship is in
    EXPECT_FALSE(chest.IsAnimating());

    const float end = chest.OpenChest(false);
    EXPECT_GT(end, 0.0f);
    EXPECT_TRUE(strip->IsChestBusy());
    const CAnimationSystem& opening = *chest.GetChest()->GetAnimation();
    for (int frame = 0; frame < 600 && opening.GetTime() <= end * 0.5f; ++frame)
        w.Step(*strip);
    ASSERT_GT(opening.GetTime(), end * 0.5f);
    EXPECT_FALSE(strip->IsChestBusy());
    EXPECT_NE(opening.GetState(), ANIMATION_PAUSED) << "the chest keeps opening";
}
