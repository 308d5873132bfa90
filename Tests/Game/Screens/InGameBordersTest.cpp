/*
 * Checks CInGameBorders through a table of device paradigms and play area offsets. Each row opens
 * a fresh game world, sets both values, then adds borders of its own to the game screen and reads
 * back whether they show, their frames and the position of the two edges.
 */
#include "Game/Screens/InGameBorders.h"

#include "Game/Screens/GameScreen.h"
#include "Graphics/Objects/Sprite.h"
#include "Support/GameScreenWorld.h"
#include "Utilities/ScreenInfo.h"

#include <gtest/gtest.h>

namespace
{
// The game screen makes the borders after its HUD; on tablets they fill the map's margins, wooden
// up to an offset of 40 and plain above.
TEST(InGameBordersTest, OnlyTabletsWithAMapOffsetShowBordersWoodenUpTo40)
{
    const struct
    {
        const char* name;
        int32_t paradigm;
        float offset;
        const char* frames; // null: not shown
    } cases[] = {
        {"a phone", UI_PARADIGM_PHONE, 40.0f, nullptr},
        {"a tablet without an offset", UI_PARADIGM_TABLET, 0.0f, nullptr},
        {"a tablet at 40", UI_PARADIGM_TABLET, 40.0f, "in_game_edge_wood"},
        {"a tablet at 41", UI_PARADIGM_TABLET, 41.0f, "in_game_edge"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameScreenWorld world;
        CGameScreen& game = world.Open(GameScreenWorld::Packet(StandardGame));
        EXPECT_NE(game.FindChildScreen(CInGameBorders::ScreenName), nullptr) << "made with the game";
        // Both values go in before the new borders are added; the ones found above were already
        // made during Open and say nothing about this row.
        CScreenInfo::GetInstance()->tablet = c.paradigm;
        game.m_fPlayAreaOffsetX = c.offset;
        auto* borders = new CInGameBorders(world.registry.get());
        SInGameBordersData data;
        data.GameScreen = &game;
        game.AddChildScreen(borders, &data, 0, -1.0f);
        EXPECT_EQ(borders->IsShown(), c.frames != nullptr);
        // Hidden borders have no edge sprites, so the row ends here, before the checks below would
        // follow a null edge.
        if (!c.frames)
        {
            EXPECT_EQ(borders->GetEdge(0), nullptr);
            continue;
        }
        EXPECT_EQ(borders->GetEdgeFrames(), c.frames);
        ASSERT_NE(borders->GetEdge(1), nullptr);
        const auto width = static_cast<float>(CScreenInfo::GetInstance()->width);
        // The edges stand one offset in from each side: at 40 the left is at x 40 and the right at
        // the screen width less 40.
        EXPECT_EQ(borders->GetEdge(0)->GetXY(), CVec2(c.offset, 0.0f));
        EXPECT_EQ(borders->GetEdge(1)->GetXY(), CVec2(width - c.offset, 0.0f));
    }
}
} // namespace
