/*
 * Drives the language chooser over language files written into the test's folder. The fixture
 * builds its own CLoc from them and lends it to the app and the registry; a test then sets a
 * language, opens the chooser, presses a button and checks the CLoc, the profile, the save file
 * and the screen waiting behind the transition. Those pointers are shared with the base fixture,
 * so they are handed back before the CLoc is destroyed.
 */
#include "Game/Screens/MainMenu/LanguageScreen.h"

#include "Graphics/Objects/DynamicScroller.h"
#include "Loc/Loc.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"

#include <cstdio>
#include <memory>

namespace
{
// Starts with en, de, fr, out of code order, so the order the column test expects cannot simply be
// that of Languages.xml.
constexpr const char* ChooserCodes[] = {"en", "de", "fr",    "ar", "da", "es", "fi",      "it",     "ja",
                                        "ko", "no", "pt-br", "ru", "sv", "tr", "zh_hans", "zh_hant"};

// Each file's LOC_TITLE carries its own title, which lets a test tell from GetText which language
// is in use. The other required ids all get the same filler text.
std::string ChooserLanguageFile(const std::string& title)
{
    std::string texts = "<T id=\"LOC_TITLE\" l=\"0\">" + title + "</T>";
    for (const std::string& id : CLoc::RequiredTextIds())
        texts += "<T id=\"" + id + "\" l=\"0\">%d</T>";
    return "<LocData><Language><IDS>" + texts + "</IDS></Language><FontDefinitions/></LocData>";
}

// The chooser over seventeen languages of the test's own files, the Italian one gone after they
// were listed, so that it will not load.
class LanguageScreenTest : public EndOfGameTest
{
protected:
    LanguageScreenTest()
    {
        std::string list;
        for (const std::string code : ChooserCodes)
        {
            list += "<L lang=\"" + code + "\" file=\"" + code + "\">" + code + "</L>";
            WriteLoc(code + ".xml", ChooserLanguageFile("title " + code));
        }
        WriteLoc("Languages.xml", "<Languages>" + list + "</Languages>");
        languages = std::make_unique<CLoc>(p.t.io.get());
        std::remove((p.t.folder / (TestFileIO::AssetFolder() + "Assets/Loc/it.xml")).c_str());
        // The app and the registry each keep their own pointer, so both are switched; the parent
        // copies from the app and therefore comes last.
        services.app.m_pLoc = languages.get();
        p.registry.m_pLoc = languages.get();
        parent->CopyPointers(services.app);
    }
    // The screens go first, while the CLoc they were opened with still exists: members are
    // destroyed only after this body. The pointers then return to the base fixture's loc, and a
    // new parent is left for the base destructor, which runs next.
    ~LanguageScreenTest() override
    {
        parent->DestroyScreenTree();
        parent = new PopupParent();
        services.app.m_pLoc = &loc;
        p.registry.m_pLoc = &loc;
    }
    void WriteLoc(const std::string& name, const std::string& text)
    {
        p.t.folder.Write(TestFileIO::AssetFolder() + "Assets/Loc/" + name, text);
    }
    void UseLanguage(const std::string& code)
    {
        ASSERT_TRUE(languages->LoadLanguage(code, false));
        ASSERT_TRUE(languages->SetLanguage(code, false));
    }
    // Pass false to get the chooser back while it is still opening.
    CLanguageScreen* OpenChooser(bool untilStatic = true)
    {
        auto* chooser = new CLanguageScreen(&p.registry);
        chooser->m_ScreenTable = table;
        const SLanguageScreenData data(0.0f, 0.0f);
        Open(chooser, &data);
        if (untilStatic)
        {
            EXPECT_TRUE(RunUntil(*chooser, CPopupScreenBase::POPUP_STATIC));
        }
        return chooser;
    }
    // Any earlier save is removed first, so a true Saved() afterwards can only come from this
    // press.
    void Pick(CLanguageScreen& chooser, const std::string& code)
    {
        ForgetSave();
        Press(chooser, chooser.FindLanguageButton(code));
    }
    std::string SavePath() const { return p.t.DocumentFolder() + "Profile.save"; }
    bool Saved() const { return p.t.folder.Exists(SavePath()); }
    void ForgetSave()
    {
        p.clock.monotonicSeconds += 2.0;
        std::remove((p.t.folder / SavePath()).c_str());
    }
    // The main menu the loading screen is to bring; empty when none stands.
    std::string RebuiltScreen() const
    {
        // With no such child the cast of null gives null, and a child of another type does too, so
        // the test below covers both.
        const auto* cover =
            dynamic_cast<CTransitionScreen*>(manager->FindChildScreen(CTransitionScreen::ScreenName));
        return cover && cover->GetPendingTarget() ? cover->GetPendingTarget()->GetName() : std::string();
    }
    void DropLoadingScreens()
    {
        // Walks a copy of the list, so that killing a screen cannot disturb the loop. The pass and
        // the deletion that follow clear out the killed screens; a cover left standing would
        // answer RebuiltScreen for the next case.
        for (CBaseScreen* screen : std::vector<CBaseScreen*>(manager->GetChildren()))
            manager->KillScreen(screen);
        GameTime time;
        manager->ProcessScreenTree(time);
        manager->DeleteStoppedScreens();
    }
    // The code must be one of those in Languages.xml, as its entry is read directly.
    bool Loaded(const std::string& code) const { return languages->GetLanguage(code, false)->loaded; }

    std::unique_ptr<CLoc> languages;
};
} // namespace

TEST_F(LanguageScreenTest, TheColumnRunsInCodeOrderWithTheCurrentLanguageCentred)
{
    UseLanguage("fr");
    CLanguageScreen* chooser = OpenChooser();
    std::vector<std::string> order;
    for (const auto& [code, name] : chooser->GetLanguages())
        order.push_back(code);
    EXPECT_EQ(order, (std::vector<std::string>{"ar", "da", "de", "en", "es", "fi", "fr", "it", "ja", "ko",
                                               "no", "pt-br", "ru", "sv", "tr", "zh_hans", "zh_hant"}));
    ASSERT_EQ(chooser->GetScroller()->GetItemCount(), 17);
    // The position is minus the index from zero: ar, da, de, en, es and fi take 0 to 5, so fr at 6
    // gives -6.
    EXPECT_FLOAT_EQ(chooser->GetScroller()->GetScrollPosition(), -6.0f) << "fr is the seventh";
    for (const std::string& code : order)
        EXPECT_FALSE(CLanguageScreen::GetLanguageSprite(code).empty()) << code;
    EXPECT_EQ(CLanguageScreen::GetLanguageSprite("pt-br"), "language_brazilian_portuguese");
    EXPECT_EQ(CLanguageScreen::GetLanguageSprite("zh-hans"), "") << "codes are compared as written";
}

TEST_F(LanguageScreenTest, PickingLoadsTheNewLanguageBeforeLettingTheOldGo)
{
    struct Case
    {
        const char* from;
        const char* to;
        bool fromStaysLoaded;
    };
    // The cases run in turn on one CLoc, so loaded languages carry over from one to the next. In
    // the second, de is in use and fr is picked: fr becomes current, de is unloaded and en
    // remains.
    const Case cases[] = {
        {"en", "de", true},  // English is never unloaded
        {"de", "fr", false}, // any other language goes once the new one loaded
        {"fr", "fr", true},  // the language in use loads and rebuilds again
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        UseLanguage(c.from);
        // The profile starts at the old code, so the check after the pick sees a real change.
        // Where both codes are fr, only the save, the changed flag and the rebuilt menu show that
        // the pick was acted on.
        p.Profile().LanguageCode = c.from;
        CLanguageScreen* chooser = OpenChooser();
        Pick(*chooser, c.to);
        EXPECT_EQ(languages->GetCurrentLanguageCode(), c.to);
        EXPECT_EQ(languages->GetText("LOC_TITLE"), std::string("title ") + c.to);
        EXPECT_EQ(Loaded(c.from), c.fromStaysLoaded);
        EXPECT_TRUE(Loaded("en"));
        EXPECT_TRUE(chooser->HasLanguageChanged());
        EXPECT_EQ(p.Profile().LanguageCode, c.to);
        EXPECT_TRUE(Saved());
        EXPECT_EQ(RebuiltScreen(), "MainMenuScreen");
        DropLoadingScreens();
        parent->KillScreen(chooser);
        Frame();
    }
}

// Italian is still listed and has a button, but its file is gone, so the load fails. The text, the
// loaded flag, the profile, the save and the menu must then all be as they were before the press.
TEST_F(LanguageScreenTest, ALanguageThatWillNotLoadKeepsTheCurrentOneAndSavesNothing)
{
    UseLanguage("de");
    p.Profile().LanguageCode = "de";
    CLanguageScreen* chooser = OpenChooser();
    Pick(*chooser, "it");
    EXPECT_TRUE(log.Contains("The language it could not be loaded; de stays"));
    EXPECT_EQ(languages->GetCurrentLanguageCode(), "de");
    EXPECT_EQ(languages->GetText("LOC_TITLE"), "title de");
    EXPECT_TRUE(Loaded("de"));
    EXPECT_FALSE(chooser->HasLanguageChanged());
    EXPECT_EQ(p.Profile().LanguageCode, "de");
    EXPECT_FALSE(Saved());
    EXPECT_EQ(RebuiltScreen(), "");
}

TEST_F(LanguageScreenTest, BackClosesOnlyWhileStandingStill)
{
    CLanguageScreen* chooser = OpenChooser(false);
    ASSERT_NE(chooser->GetPopupState(), CPopupScreenBase::POPUP_STATIC);
    // Had this press been taken, the popup would be closing and not come to rest in the static
    // state awaited next. The second press, made at rest, must change the state at once, with no
    // frame run in between.
    chooser->BackButtonPressed();
    ASSERT_TRUE(RunUntil(*chooser, CPopupScreenBase::POPUP_STATIC)) << "opening is not closing";
    chooser->BackButtonPressed();
    EXPECT_EQ(chooser->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
}
