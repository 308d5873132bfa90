/*
 * Checks how screens are made from their names. A table links a name to a maker and, for some
 * panels, to a second maker for wide phones; the choice depends on the screen metrics, which the
 * tests set and put back. Further tests look up real screens, check what is logged for names that
 * do not match, and open a child screen on a parent.
 */
#include "Game/Screens/ScreenFactory.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/TransitionScreen.h"

#include "Support/ContentServices.h"
#include "Support/LogCapture.h"
#include "Utilities/ScreenInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// This panel and the wide one below differ only in the name they pass on, so GetName tells which
// of the two makers was called.
class PlainPanel : public CPuffetsBaseScreen
{
public:
    explicit PlainPanel(CGameSystemPointers* pointers) : CPuffetsBaseScreen("Plain", pointers) {}
};

class WidePanel : public CPuffetsBaseScreen
{
public:
    explicit WidePanel(CGameSystemPointers* pointers) : CPuffetsBaseScreen("Wide", pointers) {}
};

// The second maker is optional: PauseScreen has none and so gets its plain panel on a wide phone
// too.
const SScreenEntry PanelTable[] = {
    {"PuffetSpawningScreen", &MakeScreen<PlainPanel>, &MakeScreen<WidePanel>},
    {"PauseScreen", &MakeScreen<PlainPanel>},
};

// Changes the shared screen metrics for one scope. The saved copy is taken by the member's
// initialiser, which runs before the constructor body writes the new width and tablet values.
struct ScopedScreen
{
    ScopedScreen(int32_t width, int32_t tablet)
    {
        CScreenInfo::GetInstance()->width = width;
        CScreenInfo::GetInstance()->tablet = tablet;
    }
    // The whole structure is put back, so fields that a test changes after construction, such as
    // the layout scale, are restored as well.
    ~ScopedScreen() { *CScreenInfo::GetInstance() = saved; }
    CScreenInfo saved = *CScreenInfo::GetInstance();
};
} // namespace

TEST(ScreenFactory, WidePhonesGetTheWideLayoutOfPanelsThatHaveOne)
{
    // What counts is the width divided by the layout scale, with 512 as the lowest wide value: 568
    // / 1.0 is wide, but 568 / 1.25 = 454.4 is not.
    const struct
    {
        int32_t width;
        int32_t tablet;
        float layoutScale;
        const char* name;
        const char* made;
    } cases[] = {
        {568, 0, 1.0f, "PuffetSpawningScreen", "Wide"},
        {512, 0, 1.0f, "PuffetSpawningScreen", "Wide"}, // the threshold itself is wide
        {480, 0, 1.0f, "PuffetSpawningScreen", "Plain"},
        {568, 0, 1.25f, "PuffetSpawningScreen", "Plain"}, // 454.4 layout points
        {1024, 1, 1.0f, "PuffetSpawningScreen", "Plain"}, // tablets never
        {568, 0, 1.0f, "PauseScreen", "Plain"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << (c.tablet ? " tablet " : " phone ") << c.name);
        ScopedScreen screen(c.width, c.tablet);
        // Set after the guard has saved the metrics, so the guard's destructor undoes this too.
        CScreenInfo::GetInstance()->layoutScale = c.layoutScale;
        std::unique_ptr<CPuffetsBaseScreen> made(
            MakeScreenFromTable(PanelTable, c.name, CurrentParadigm(), nullptr));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetName(), c.made);
    }
}

TEST(ScreenFactory, NamesMatchExactlyAndAnUnknownOneIsLogged)
{
    std::unique_ptr<CPuffetsBaseScreen> loading(
        GetScreenForParadigm("TransitionScreen", UI_PARADIGM_PHONE, nullptr));
    ASSERT_NE(dynamic_cast<CTransitionScreen*>(loading.get()), nullptr);
    // The screen's own name differs from the name it is looked up by, which is why a lookup of
    // LoadingScreen fails below.
    EXPECT_EQ(loading->GetName(), "LoadingScreen");
    EXPECT_EQ(loading->GetState(), CBaseScreen::STATE_NEW); // not initialised
    std::unique_ptr<CPuffetsBaseScreen> game(GetScreenForParadigm("GameScreen", UI_PARADIGM_PHONE, nullptr));
    ASSERT_NE(dynamic_cast<CGameScreen*>(game.get()), nullptr);
    EXPECT_EQ(game->GetName(), "GameScreen");

    // The misses cover a screen's own name, a difference in case and a trailing space, which shows
    // as a double space in the log. The value 2 is neither phone nor tablet and is logged as
    // Undefined.
    const struct
    {
        const char* name;
        int32_t paradigm;
        const char* logged;
    } cases[] = {
        {"LoadingScreen", UI_PARADIGM_PHONE, "No screen by name LoadingScreen for paradigm Phone"},
        {"transitionscreen", UI_PARADIGM_TABLET, "No screen by name transitionscreen for paradigm Tablet"},
        {"TransitionScreen ", UI_PARADIGM_PHONE, "No screen by name TransitionScreen  for paradigm Phone"},
        {"NoSuchScreen", 2, "No screen by name NoSuchScreen for paradigm Undefined"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(GetScreenForParadigm(c.name, static_cast<eUserInterfaceParadigm>(c.paradigm), nullptr),
                  nullptr);
        EXPECT_TRUE(log.Contains(c.logged));
    }
    // The paradigm only names the device: a tablet value still makes the screen.
    std::unique_ptr<CPuffetsBaseScreen> other(
        GetScreenForParadigm("TransitionScreen", static_cast<eUserInterfaceParadigm>(2), nullptr));
    EXPECT_NE(other, nullptr);
}

TEST(ScreenFactory, AnOpenerChangesNothingWhenTheChildCannotBeMade)
{
    ContentServices services;
    CBaseScreen parent("Parent");
    parent.CopyPointers(services.app);
    LogCapture log;
    // A failed opening returns false and adds no child, so the same parent can be used for the
    // successful opening that follows.
    EXPECT_FALSE(OpenChildScreen(&parent, "NoSuchScreen", nullptr, nullptr, 0, 1.0f));
    EXPECT_TRUE(parent.GetChildren().empty());
    EXPECT_TRUE(log.Contains("The screen NoSuchScreen could not be made; 'Parent' stays as it is"));

    EXPECT_TRUE(OpenChildScreen(&parent, "TransitionScreen", nullptr, nullptr, 0, 5.0f));
    ASSERT_EQ(parent.GetChildren().size(), 1u);
    EXPECT_EQ(parent.GetChildren()[0]->GetState(), CBaseScreen::STATE_LOADING); // Init ran
}
