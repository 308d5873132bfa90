/*
 * Checks a scroller item that wraps one object: how it clips its drawing to the scroller, when it
 * draws nothing, and when it deletes the object. The fixture puts three such items in a real
 * scroller under an offset panel, and the tests read the render commands that a direct Draw call
 * records. Whether an item is in view is settled by the scroller, so the scroll position is set
 * after items are added.
 */
#include "Game/Objects/UI/ObjectScrollerItem.h"

#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/Sprite.h"
#include "Support/RenderRecording.h"
#include "Support/ShippedUi.h"

#include <gtest/gtest.h>

namespace
{
// Three pages side by side in a 300 × 100 scroller centred at (250, 170) of a panel at (10, 10):
// its rectangle on screen spans 100..400 by 120..220. The third page lies out of view.
class ObjectScrollerItemTest : public RenderRecording
{
protected:
    void SetUp() override
    {
        RenderRecording::SetUp();
        systems.m_pTransitions = &ui.transitions;
        panel.SetXY(10.0f, 10.0f);
        scroller.SetParent(&panel);
        scroller.SetItemSpacing(CVec2(300.0f, 0.0f));
        scroller.SetItemLength(300.0f);
        for (int i = 0; i < 3; ++i)
            scroller.AddItem(new CObjectScrollerItem(Page()));
        // Set after the pages are added, which settles what is in view: page 2 lies 600 from the
        // centre, far beyond the half width of 150.
        scroller.SetScrollPosition(0.0f);
    }

    CSprite* Page() { return new CSprite(ui.Frame("newshared", "newshared_button"), false, 0.0f, 0.0f); }
    // The cast holds because the tests add no other kind of item to this scroller.
    CObjectScrollerItem& Item(int32_t index)
    {
        return *static_cast<CObjectScrollerItem*>(scroller.GetItem(index));
    }
    size_t Commands(int32_t type)
    {
        size_t count = 0;
        for (const SRenderCommand& command : Recorded())
            count += command.type == type ? 1 : 0;
        return count;
    }

    ShippedUi ui;
    IBasePointers systems;
    CBasePositionableObject panel;
    CDynamicScroller scroller{&systems, 240.0f, 160.0f, 300.0f, 100.0f};
};
} // namespace

// The margin comes off both sides: with 20 and 5, x goes from 100 to 120 and the width from 300 to
// 260, y from 120 to 125 and the height from 100 to 90.
TEST_F(ObjectScrollerItemTest, AClippedItemDrawsInsideTheScrollersRectangleLessItsMargins)
{
    const struct
    {
        float marginX, marginY;
        float x, y, w, h;
    } cases[] = {{0.0f, 0.0f, 100.0f, 120.0f, 300.0f, 100.0f}, {20.0f, 5.0f, 120.0f, 125.0f, 260.0f, 90.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.marginX);
        // Drops the commands of the previous case, so the counts below belong to one draw.
        Reset();
        CObjectScrollerItem& item = Item(0);
        item.clipToScroller = true;
        item.clipMarginX = c.marginX;
        item.clipMarginY = c.marginY;
        item.Draw(true);
        const std::vector<SScissorCommand> pushed = Scissors();
        ASSERT_EQ(pushed.size(), 1u);
        EXPECT_EQ(pushed[0].x, c.x);
        EXPECT_EQ(pushed[0].y, c.y);
        EXPECT_EQ(pushed[0].w, c.w);
        EXPECT_EQ(pushed[0].h, c.h);
        EXPECT_EQ(Commands(RC_POP_SCISSOR), 1u);
        // The pop must come last, or the scissor would stay on for whatever is drawn next.
        EXPECT_EQ(Recorded().back().type, RC_POP_SCISSOR);
        EXPECT_EQ(Batches().size(), 1u);
    }

    Reset();
    scroller.SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_TOP); // the position is now the top-left corner
    // Item 0 still carries the margins of the last case, 20 and 5.
    Item(0).clipMarginX = Item(0).clipMarginY = 0.0f;
    Item(0).Draw(true);
    ASSERT_EQ(Scissors().size(), 1u);
    EXPECT_EQ(Scissors()[0].x, 250.0f);
    EXPECT_EQ(Scissors()[0].y, 170.0f);
}

TEST_F(ObjectScrollerItemTest, AnItemOutOfViewOrWithoutAnObjectDrawsNothing)
{
    ASSERT_FALSE(Item(2).inView);
    for (bool clip : {false, true})
    {
        SCOPED_TRACE(clip);
        Reset();
        Item(2).clipToScroller = clip;
        // Marked dirty by hand, so that a clean matrix afterwards proves that Draw updated it.
        Item(2).SetMatrixDirty();
        Item(2).Draw(true);
        EXPECT_TRUE(Recorded().empty());
        EXPECT_FALSE(Item(2).IsMatrixDirty()) << "the matrix is still updated";
    }

    Reset();
    auto* empty = new CObjectScrollerItem(nullptr);
    empty->clipToScroller = true;
    scroller.InsertItem(empty, 0);
    // Scrolled again so that the inserted item is placed in view; otherwise an empty recording
    // would prove nothing about the null object.
    scroller.SetScrollPosition(0.0f);
    ASSERT_TRUE(empty->inView);
    empty->Draw(true);
    EXPECT_TRUE(Recorded().empty());
    scroller.RemoveItem(0); // deletes nothing but the item
    EXPECT_EQ(scroller.GetItemCount(), 3);
}

TEST_F(ObjectScrollerItemTest, TheWrappedObjectLivesExactlyAsLongAsItsItem)
{
    // Static, so the callbacks can count without capturing anything; it is set to 0 on each run
    // because it keeps its value between them.
    static int destroyed = 0;
    destroyed = 0;
    auto* page = Page();
    auto* part = new CBasePositionableObject;
    part->SetDestroyCallback([](CBasePositionableObject*) { ++destroyed; });
    page->AddChild(part);
    page->SetDestroyCallback([](CBasePositionableObject*) { ++destroyed; });
    scroller.AddItem(new CObjectScrollerItem(page));
    EXPECT_EQ(Item(3).GetObject(), page);
    EXPECT_EQ(page->GetParent(), &Item(3));
    scroller.RemoveItem(3);
    EXPECT_EQ(destroyed, 2) << "the object and its parts";

    auto* kept = Page();
    kept->SetDestroyCallback([](CBasePositionableObject*) { ++destroyed; });
    scroller.AddItem(new CObjectScrollerItem(kept));
    // The count goes from 2 to 3, one more for the kept page; a second deletion would make it 4.
    scroller.DestroyChildren(); // through the tree: each deleted once
    EXPECT_EQ(destroyed, 3);
}
