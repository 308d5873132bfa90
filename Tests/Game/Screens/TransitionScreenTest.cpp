#include "Game/Screens/TransitionScreen.h"

#include "Game/Objects/UI/Spinner.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Support/ContentServices.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
// Steps of exactly 1/16 s, so that the timer's sums are exact.
constexpr float FrameStep = 0.0625f;

struct SCalls
{
    int startLoading = -1;
    int targetInit = -1;
    int targetData = 0; // what the target read from its packet
    int transitionDone = -1;
    bool targetDeleted = false;
    bool dataDeleted = false;
};

struct TestPacket : IScreenData
{
    TestPacket(int value, SCalls& calls) : value(value), calls(calls) {}
    ~TestPacket() override { calls.dataDeleted = true; }
    int value;
    SCalls& calls;
};

int currentFrame = 0;

// The screen the loading screen opens, and (as the game's loader screens are) the loader: it
// finishes the given number of frames after StartLoading, never with -1.
class TargetScreen : public CPuffetsBaseScreen, public ITransitionLoader
{
public:
    TargetScreen(SCalls& calls, int finishAfter)
        : CPuffetsBaseScreen("Target", nullptr), m_Calls(calls), m_FinishAfter(finishAfter)
    {
    }
    ~TargetScreen() override { m_Calls.targetDeleted = true; }
    void Init(const IScreenData* data) override
    {
        CPuffetsBaseScreen::Init(data);
        m_Calls.targetInit = currentFrame;
        if (const auto* packet = dynamic_cast<const TestPacket*>(data))
            m_Calls.targetData = packet->value;
    }

    bool IsLoadFinished() override
    {
        return m_FinishAfter >= 0 && m_Calls.startLoading >= 0 &&
               currentFrame - m_Calls.startLoading >= m_FinishAfter;
    }
    void StartLoading() override { m_Calls.startLoading = currentFrame; }
    void OnTransitionDone() override { m_Calls.transitionDone = currentFrame; }

private:
    SCalls& m_Calls;
    int m_FinishAfter;
};

// A loading screen on a root beside an older screen, stepped frame by frame as the tree steps a
// running screen; the target goes through the tree's own steps, so it starts as soon as its
// (empty) asset bag lets it.
class TransitionScreenTest : public testing::Test
{
protected:
    void SetUp() override { currentFrame = 0; }
    void TearDown() override { Reset(); }

    // Back to no screens and no calls, for the next case of a table.
    void Reset()
    {
        if (root)
            root->DestroyScreenTree();
        root = nullptr;
        currentFrame = 0;
        calls = SCalls();
        std::fill(std::begin(firstFrameOfState), std::end(firstFrameOfState), -1);
        olderKilledAt = -1;
    }

    CTransitionScreen* Open(std::optional<int> loaderFrames, float maximumTime)
    {
        root = new CBaseScreen("Root");
        root->CopyPointers(services.app);
        older = new CBaseScreen("Older");
        root->AddChildScreen(older, nullptr, 0, 1.0f);
        STransitionScreenData data;
        auto target = std::make_unique<TargetScreen>(calls, loaderFrames.value_or(-1));
        if (loaderFrames)
            data.loader = target.get();
        data.target = std::move(target);
        data.targetData = std::make_unique<TestPacket>(42, calls);
        data.maximumTime = maximumTime;
        auto* loading = new CTransitionScreen(nullptr);
        root->AddChildScreen(loading, &data, CBaseScreen::ADD_NO_AUTO_START, CTransitionScreen::Priority);
        EXPECT_EQ(data.target, nullptr);     // taken over
        EXPECT_EQ(data.targetData, nullptr); // taken over
        loading->Start();
        return loading;
    }

    // One frame; the frame each state is first seen in is noted.
    void Frame(CTransitionScreen* loading, float step = FrameStep)
    {
        ++currentFrame;
        GameTime time;
        time.deltaSeconds = step;
        if (loading->GetState() == CBaseScreen::STATE_RUNNING)
            loading->Process(time);
        if (CBaseScreen* target = root->FindChildScreen("Target"))
            target->ProcessScreenState(time);
        const int32_t state = loading->GetTransitionState();
        if (firstFrameOfState[state] < 0)
            firstFrameOfState[state] = currentFrame;
        if (olderKilledAt < 0 && older->GetState() == CBaseScreen::STATE_KILLED)
            olderKilledAt = currentFrame;
    }

    ContentServices services;
    CBaseScreen* root = nullptr;
    CBaseScreen* older = nullptr;
    SCalls calls;
    int firstFrameOfState[6] = {-1, -1, -1, -1, -1, -1};
    int olderKilledAt = -1;
};
} // namespace

TEST_F(TransitionScreenTest, TimingOnAFixedClock)
{
    // Frames counted from the one in which the loading began (state 3); 0.25 s is 4 frames.
    const struct
    {
        const char* name;
        std::optional<int> loaderFrames;
        float maximumTime;
        int switchStarts; // the older screen is killed
    } cases[] = {
        {"no loader", std::nullopt, -1.0f, 4},
        {"instant loader", 0, -1.0f, 4},
        {"loader done 1.5 s after it started", 24, -1.0f, 24},
        {"loader never done, 25-s maximum", -1, 25.0f, 401}, // the first frame the timer exceeds 25
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Reset();
        CTransitionScreen* loading = Open(c.loaderFrames, c.maximumTime);
        ASSERT_NE(loading->GetLayout(), nullptr);
        EXPECT_FALSE(loading->GetSpinner()->IsVisible());
        for (int i = 0; i < 600 && loading->GetState() == CBaseScreen::STATE_RUNNING; ++i)
            Frame(loading);

        // The intro has played before the spinner shows; loading starts in the second frame of
        // state 2, so one whole covered frame is drawn first.
        EXPECT_GT(firstFrameOfState[CTransitionScreen::TRANSITION_LOOP_ACTORS], 1);
        const int loadingBegan = firstFrameOfState[CTransitionScreen::TRANSITION_LOADING];
        EXPECT_EQ(loadingBegan, firstFrameOfState[CTransitionScreen::TRANSITION_COVERED] + 2);
        if (c.loaderFrames)
        {
            EXPECT_EQ(calls.startLoading, loadingBegan);
        }
        EXPECT_EQ(olderKilledAt, loadingBegan + c.switchStarts);
        EXPECT_EQ(calls.targetInit, loadingBegan + c.switchStarts + 1); // the second call of the switch
        EXPECT_EQ(calls.targetData, 42);
        EXPECT_TRUE(calls.dataDeleted);
        EXPECT_FALSE(calls.targetDeleted);
        // The outro plays, then the screen removes itself and tells the loader once.
        EXPECT_EQ(loading->GetState(), CBaseScreen::STATE_KILLED);
        EXPECT_EQ(calls.transitionDone, c.loaderFrames ? currentFrame : -1);
        EXPECT_GT(currentFrame, firstFrameOfState[CTransitionScreen::TRANSITION_DONE]);
    }
}

TEST_F(TransitionScreenTest, ALoaderThatNeverFinishesWithoutAMaximumKeepsTheScreenWaiting)
{
    CTransitionScreen* loading = Open(-1, -1.0f);
    for (int i = 0; i < 800; ++i)
        Frame(loading);
    EXPECT_EQ(loading->GetTransitionState(), CTransitionScreen::TRANSITION_LOADING);
    EXPECT_EQ(calls.targetInit, -1);
    EXPECT_EQ(older->GetState(), CBaseScreen::STATE_LOADING); // as it was added
    EXPECT_TRUE(loading->GetSpinner()->IsVisible());
}

TEST_F(TransitionScreenTest, AFrameLongerThanASecondChangesNothing)
{
    CTransitionScreen* loading = Open(0, -1.0f);
    for (int i = 0; i < 40 && loading->GetTransitionState() != CTransitionScreen::TRANSITION_LOADING; ++i)
    {
        // Every other frame a stall: the layout, the spinner, the loader and the state all stay.
        const float layoutTime = loading->GetLayout()->GetAnimation()->GetTime();
        const int32_t state = loading->GetTransitionState();
        const float timer = loading->GetTimer();
        const float angle = loading->GetSpinner()->GetAngle();
        Frame(loading, 1.5f);
        EXPECT_EQ(loading->GetLayout()->GetAnimation()->GetTime(), layoutTime);
        EXPECT_EQ(loading->GetTransitionState(), state);
        EXPECT_EQ(loading->GetTimer(), timer);
        EXPECT_EQ(loading->GetSpinner()->GetAngle(), angle);
        Frame(loading);
    }
    EXPECT_EQ(loading->GetTransitionState(), CTransitionScreen::TRANSITION_LOADING);
}

TEST_F(TransitionScreenTest, TheTitleKeepsItsPlaceOnTheLayoutWidthAndMovesOnWiderScreens)
{
    const struct
    {
        int32_t fullWidth;
        std::optional<float> x;
    } cases[] = {{512, std::nullopt}, {568, -28.0f}, {480, 16.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fullWidth);
        CScreenInfo::GetInstance()->fullWidth = c.fullWidth;
        CScreenInfo::GetInstance()->width = c.fullWidth;
        CTransitionScreen* loading = Open(0, -1.0f);
        CSprite* title = loading->GetLayout()->GetActorByUID(CTransitionScreen::TitleActorUid);
        ASSERT_NE(title, nullptr);
        const float laidOut = title->GetX();
        for (int i = 0; i < 12; ++i)
        {
            Frame(loading);
            EXPECT_EQ(title->GetX(), c.x.value_or(laidOut));
        }
        Reset();
    }
}

TEST_F(TransitionScreenTest, KilledBeforeItSwitchesItFreesItsTargetAndItsData)
{
    CTransitionScreen* loading = Open(-1, -1.0f);
    for (int i = 0; i < 30; ++i)
        Frame(loading);
    root->KillScreen(loading);
    root->RemoveChildScreen(loading);
    loading->DestroyScreenTree();
    EXPECT_TRUE(calls.targetDeleted);
    EXPECT_TRUE(calls.dataDeleted);
    EXPECT_EQ(calls.targetInit, -1);
}

TEST_F(TransitionScreenTest, WithoutAPacketItPlaysAndLeavesAloneTheOtherScreens)
{
    root = new CBaseScreen("Root");
    root->CopyPointers(services.app);
    older = new CBaseScreen("Older");
    root->AddChildScreen(older, nullptr, 0, 1.0f);
    auto* loading = new CTransitionScreen(nullptr);
    root->AddChildScreen(loading, nullptr, CBaseScreen::ADD_NO_AUTO_START, CTransitionScreen::Priority);
    loading->Start();
    for (int i = 0; i < 100 && loading->GetState() == CBaseScreen::STATE_RUNNING; ++i)
        Frame(loading);
    EXPECT_EQ(loading->GetState(), CBaseScreen::STATE_KILLED);
    EXPECT_EQ(older->GetState(), CBaseScreen::STATE_LOADING); // as it was added
}

TEST_F(TransitionScreenTest, ATargetThatCannotBeMadeFallsBackToTheMainMenu)
{
    root = new CBaseScreen("Root");
    root->CopyPointers(services.app);
    LogCapture log;
    // The target's packet goes with the target that could not be made.
    EXPECT_TRUE(
        OpenThroughLoadingScreen(root, nullptr, "NoSuchScreen", std::make_unique<TestPacket>(1, calls), {}));
    EXPECT_TRUE(calls.dataDeleted);
    EXPECT_TRUE(log.Contains("The screen 'NoSuchScreen' could not be made; going to MainMenuScreen instead"));
    auto* fallback = dynamic_cast<CTransitionScreen*>(root->FindChildScreen(CTransitionScreen::ScreenName));
    ASSERT_TRUE(fallback && fallback->GetPendingTarget());
    EXPECT_EQ(fallback->GetPendingTarget()->GetName(), "MainMenuScreen");
    root->RemoveChildScreen(fallback);
    fallback->DestroyScreenTree();

    // A screen the factory makes goes through a loading screen with its packet.
    ASSERT_TRUE(OpenThroughLoadingScreen(root, nullptr, "TransitionScreen", nullptr, {}));
    auto* loading = dynamic_cast<CTransitionScreen*>(root->FindChildScreen(CTransitionScreen::ScreenName));
    ASSERT_NE(loading, nullptr);
    ASSERT_NE(loading->GetPendingTarget(), nullptr);
    EXPECT_EQ(loading->GetPendingTarget()->GetName(), CTransitionScreen::ScreenName);
    EXPECT_EQ(loading->GetPriority(), CTransitionScreen::Priority);
}
