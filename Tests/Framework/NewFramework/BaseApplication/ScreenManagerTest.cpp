/*
 * Drives a tree of screens through whole frames and checks which of them are processed, given
 * input, drawn and deleted, and in what order. Each TraceScreen writes its name and a letter for
 * the pass into a shared trace, and its destructor writes into a second list. A test builds a tree
 * with Add, runs frames so that the screens start, clears the trace and runs the frame it wants to
 * check. Only then picks one pass out of the mixed trace.
 */
#include "BaseApplication/LegacyFeatures.h"
#include "BaseApplication/ScreenManager.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Both lists live outside the fixture, so a screen destroyed together with the manager can still
// write its name. SetUp clears what an earlier test left behind.
std::vector<std::string> screenTrace;
std::vector<std::string> destroyed;

// Records its passes. "Name:P" processing, "Name:I" input, "Name:D" drawing, "Name:B" back.
class TraceScreen : public CBaseScreen
{
public:
    explicit TraceScreen(const std::string& name, uint32_t flags = 0) : CBaseScreen(name) { m_flags = flags; }
    ~TraceScreen() override { destroyed.push_back(GetName()); }
    void Process(const GameTime&) override { screenTrace.push_back(GetName() + ":P"); }
    void ProcessInput(const GameTime&) override { screenTrace.push_back(GetName() + ":I"); }
    void Draw() override { screenTrace.push_back(GetName() + ":D"); }
    void BackButtonPressed() override
    {
        // Recorded before the base class acts, so the trace shows the order in which handlers were
        // entered.
        screenTrace.push_back(GetName() + ":B");
        CBaseScreen::BackButtonPressed();
    }
};

class ScreenManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        screenTrace.clear();
        destroyed.clear();
        // Legacy switches outlive a test, so they are reset before and after each one; the back
        // button test turns one on.
        LegacyFeatures::ResetAll();
    }
    void TearDown() override { LegacyFeatures::ResetAll(); }

    // The tree takes over the new screen and deletes it later, so the returned pointer is good
    // only until that happens.
    TraceScreen* Add(CBaseScreen* parent, const std::string& name, float priority, uint32_t flags = 0,
                     uint32_t options = 0)
    {
        auto* screen = new TraceScreen(name, flags);
        parent->AddChildScreen(screen, nullptr, options, priority);
        return screen;
    }

    void Frame()
    {
        manager.ProcessFrame(time);
    }

    // Keeps the entries of one pass and cuts the colon and letter off: "root:P" has six characters
    // and becomes "root".
    std::vector<std::string> Only(char pass)
    {
        std::vector<std::string> out;
        for (const std::string& entry : screenTrace)
            if (entry.back() == pass)
                out.push_back(entry.substr(0, entry.size() - 2));
        return out;
    }

    // The manager is constructed from services, so services must be declared first.
    IBasePointers services;
    CScreenManager manager{services};
    GameTime time;
};
} // namespace

TEST_F(ScreenManagerTest, PriorityOrdersProcessingInputAndDrawing)
{
    TraceScreen* root = Add(&manager, "root", 0);
    Add(root, "minus", -1);
    Add(root, "zero", 0);
    Add(root, "five", 5);
    Frame(); // the children start; the root waits for them
    Frame();
    screenTrace.clear();
    Frame();
    // Children run from the highest priority down. With a child above zero, root takes its own
    // step before all of them; the next test has only 0 and -2, and there root comes last.
    EXPECT_EQ(Only('P'), (std::vector<std::string>{"root", "five", "zero", "minus"}));
    EXPECT_EQ(Only('I'), (std::vector<std::string>{"root", "five", "zero", "minus"}));
    // Drawing places root's own step between priorities 0 and -1: five and zero are drawn before
    // it, minus after it.
    EXPECT_EQ(Only('D'), (std::vector<std::string>{"five", "zero", "root", "minus"}));
}

TEST_F(ScreenManagerTest, OwnStepComesAfterChildrenWithoutPositivePriority)
{
    TraceScreen* root = Add(&manager, "root", 0);
    Add(root, "a", 0);
    Add(root, "b", -2);
    Frame();
    screenTrace.clear();
    Frame();
    EXPECT_EQ(Only('P'), (std::vector<std::string>{"a", "b", "root"}));
}

TEST_F(ScreenManagerTest, HoldInputAndPauseBeneathStopLaterScreens)
{
    TraceScreen* root = Add(&manager, "root", 0);
    Add(root, "holder", 0, CBaseScreen::FLAG_HOLD_INPUT);
    Add(root, "later", 0);
    TraceScreen* second = Add(&manager, "second", 0);
    (void)second;
    Frame();
    screenTrace.clear();
    Frame();
    // The holder stops input to its later sibling, its own parent (whose step comes after) and
    // the rest of the tree, while processing goes on everywhere.
    EXPECT_EQ(Only('I'), std::vector<std::string>{"holder"});
    EXPECT_EQ(Only('P'), (std::vector<std::string>{"holder", "later", "root", "second"}));

    screenTrace.clear();
    // Pausing beneath root stops second, its later sibling, but not root's own children.
    root->SetFlags(CBaseScreen::FLAG_PAUSE_BENEATH);
    Frame();
    EXPECT_EQ(Only('P'), (std::vector<std::string>{"holder", "later", "root"}));
}

TEST_F(ScreenManagerTest, HideBeneathHidesEarlierSiblingsUnlessStopped)
{
    TraceScreen* back = Add(&manager, "back", 0);
    TraceScreen* cover = Add(&manager, "cover", 0, CBaseScreen::FLAG_HIDE_BENEATH);
    (void)back;
    Frame();
    screenTrace.clear();
    Frame();
    // back was added earlier than cover and so lies beneath it.
    EXPECT_EQ(Only('D'), std::vector<std::string>{"cover"});

    // Killed covers still hide (they stop and go in the next passes)...
    manager.KillScreen(cover);
    screenTrace.clear();
    // Draws without a processing pass, to catch the moment when cover is killed but has not
    // stopped. It no longer draws itself, yet it still hides back, so nothing is drawn.
    manager.DrawScreenTree();
    EXPECT_EQ(Only('D'), std::vector<std::string>{});
    // ...until they have stopped.
    Frame();
    screenTrace.clear();
    Frame();
    EXPECT_EQ(Only('D'), std::vector<std::string>{"back"});
    EXPECT_EQ(destroyed, std::vector<std::string>{"cover"});
}

TEST_F(ScreenManagerTest, KillExistingChildrenDeletesThemInALaterFrame)
{
    TraceScreen* root = Add(&manager, "root", 0);
    TraceScreen* a = Add(root, "a", 0);
    Add(a, "a-child", 0);
    Add(root, "b", 0);
    Add(root, "c", 0);
    Frame();
    // The option marks the existing children as killed at once, but none is deleted during the
    // call, so pointers to them can still be read until the next frame.
    Add(root, "fresh", 0, 0, CBaseScreen::ADD_KILL_EXISTING);
    EXPECT_EQ(a->GetState(), CBaseScreen::STATE_KILLED);
    EXPECT_TRUE(destroyed.empty());
    Frame();
    // a, b and c went, and a took a-child with it.
    EXPECT_EQ(destroyed.size(), 4u);
    EXPECT_EQ(root->GetChildren().size(), 1u);
    EXPECT_EQ(root->GetChildren()[0]->GetName(), "fresh");
}

TEST_F(ScreenManagerTest, StartRulesAutoStartExclusiveAndKilledOutOfReach)
{
    TraceScreen* manual = Add(&manager, "manual", 0, 0, CBaseScreen::ADD_NO_AUTO_START);
    TraceScreen* other = Add(&manager, "other", 0);
    Frame();
    // Without auto-start a screen stays in the loading state, whatever frames pass, until Start is
    // called.
    EXPECT_EQ(manual->GetState(), CBaseScreen::STATE_LOADING);
    EXPECT_EQ(other->GetState(), CBaseScreen::STATE_RUNNING);
    manual->Start();

    TraceScreen* solo = Add(&manager, "solo", 0, 0, CBaseScreen::ADD_EXCLUSIVE);
    Add(solo, "solo-child", 0);
    Frame(); // the child starts, then the exclusive screen, which kills the other top screens
    EXPECT_EQ(solo->GetState(), CBaseScreen::STATE_RUNNING);
    EXPECT_EQ(manual->GetState(), CBaseScreen::STATE_KILLED);
    EXPECT_EQ(other->GetState(), CBaseScreen::STATE_KILLED);
    Frame();
    // The killed screens leave the tree one frame after they were killed. solo-child is kept, as
    // exclusiveness affects only the siblings of solo.
    EXPECT_EQ(manager.GetChildren().size(), 1u);
    EXPECT_EQ(solo->GetChildren().size(), 1u);

    // A killed screen that no pass reaches stays killed and is kept.
    TraceScreen* unprocessed = Add(solo, "unprocessed", 0, CBaseScreen::FLAG_NO_PROCESSING);
    Frame();
    manager.KillScreen(unprocessed);
    Frame();
    Frame();
    // Stopping and deleting are done by the processing pass, which this flag keeps away. The
    // pointer can therefore still be read after two more frames.
    EXPECT_EQ(unprocessed->GetState(), CBaseScreen::STATE_KILLED);
}

TEST_F(ScreenManagerTest, AdvertisementSuspendsDrawingOnly)
{
    Add(&manager, "game", 0);
    Frame();
    // Processing goes on during an advertisement; only the drawing pass is left out until
    // ResumeDrawing.
    manager.AdStarted();
    screenTrace.clear();
    Frame();
    EXPECT_TRUE(Only('D').empty());
    EXPECT_EQ(Only('P'), std::vector<std::string>{"game"});
    manager.ResumeDrawing();
    Frame();
    EXPECT_EQ(Only('D'), std::vector<std::string>{"game"});
}

TEST_F(ScreenManagerTest, BackButtonWalksTopScreensFromTheLast)
{
    Add(&manager, "first", 0);
    TraceScreen* middle = Add(&manager, "middle", 0, CBaseScreen::FLAG_HOLD_INPUT);
    Add(middle, "middle-child", 0);
    Add(&manager, "deaf", 0, CBaseScreen::FLAG_NO_INPUT);
    Add(&manager, "last", 0);
    Frame();
    screenTrace.clear();
    manager.BroadcastBackButton();
    // The walk starts at last, skips deaf because it takes no input, and ends with middle, which
    // holds input. first is never asked.
    EXPECT_EQ(Only('B'), (std::vector<std::string>{"last", "middle", "middle-child"}));

    LegacyFeatures::BackButtonInInputOrder.Set(true);
    screenTrace.clear();
    manager.BroadcastBackButton();
    // With the switch on, the walk starts at first and a child comes before its parent. middle
    // ends it again, this time before last.
    EXPECT_EQ(Only('B'), (std::vector<std::string>{"first", "middle-child", "middle"}));
}

TEST_F(ScreenManagerTest, TreeDumpFindAndMissingBag)
{
    Add(&manager, "child", 0, CBaseScreen::FLAG_HOLD_INPUT | CBaseScreen::FLAG_PAUSE_BENEATH);
    std::ostringstream out;
    manager.DumpScreenTree(0, out);
    EXPECT_EQ(out.str(), "ScreenManager  \n\tchild  IP\n");
    EXPECT_NE(manager.FindScreen("child"), nullptr);
    EXPECT_EQ(manager.FindScreen("ScreenManager"), &manager);
    EXPECT_EQ(manager.FindScreen("nobody"), nullptr);

    LogCapture capture;
    // This screen stands on the stack and is never added to the manager, which would delete it.
    // Having no asset bag, it logs a message when asked to use an asset.
    TraceScreen loose("loose");
    loose.StartUsingAsset(CAssetBag::Texture, "ui");
    EXPECT_TRUE(capture.Contains("Asset Bag doesn't exist!"));
    manager.AddChildScreen(nullptr, nullptr, 0, 0.0f);
    EXPECT_TRUE(capture.Contains("null screen"));
}
