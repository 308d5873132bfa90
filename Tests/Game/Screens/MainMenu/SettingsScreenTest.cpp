/*
 * Drives the settings popup through presses and frames and checks its effects on the profile, the
 * music manager, the cloud button and the language chooser. A fixture adds a cloud save over a
 * local folder to the end-of-game fixture and puts it in the registry before a popup is opened.
 * Tests open the popup, wait until it stands still, then press its buttons. The cloud begins
 * unstarted, so a test that needs it usable starts it first.
 */
#include "Game/Screens/MainMenu/SettingsScreen.h"

#include "Game/Managers/GameMusicManager.h"
#include "Game/Objects/UI/ToggleButton.h"
#include "Game/Screens/MainMenu/LanguageScreen.h"
#include "Graphics/Objects/TextObject.h"
#include "Support/LocalCloudRun.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"

#include <cstdio>
#include <utility>

namespace
{
// The settings popup over a profile whose cloud is a local folder the test starts.
class SettingsScreenTest : public EndOfGameTest
{
protected:
    SettingsScreenTest() { p.registry.m_pCloudSave = &cloud; }
    ~SettingsScreenTest() override
    {
        // The screens go while the cloud and queue still exist: this body runs before the members
        // are destroyed, and the base destructor only after them. The fresh parent keeps the
        // pointer off the destroyed tree.
        parent->DestroyScreenTree();
        parent = new PopupParent();
        p.registry.m_pCloudSave = nullptr;
    }

    CSettingsScreen* OpenSettings()
    {
        auto* settings = new CSettingsScreen(&p.registry);
        settings->m_ScreenTable = table;
        Open(settings, nullptr);
        EXPECT_TRUE(RunUntil(*settings, CPopupScreenBase::POPUP_STATIC));
        return settings;
    }
    std::string SavePath() const { return p.t.DocumentFolder() + "Profile.save"; }
    bool Saved() const { return p.t.folder.Exists(SavePath()); }
    // Makes a later Saved() mean a new write: the old file is gone and the clock has moved on. A
    // file that does not exist is no error, as the result of the removal is ignored.
    void ForgetSave()
    {
        // Past the profile's one write a second.
        p.clock.monotonicSeconds += 2.0;
        std::remove((p.t.folder / SavePath()).c_str());
    }

    // Declared before the cloud, which takes it in its constructor; members are destroyed in
    // reverse order, so the queue also outlives the cloud.
    CMainThreadQueue queue;
    CLocalCloudSave cloud{p.t.io.get(), queue, p.t.folder / "cloud", true};
};
} // namespace

TEST_F(SettingsScreenTest, WithoutARecorderTheRowHoldsThreeButtonsAndTheVersionEndsWithTheBuild)
{
    CSettingsScreen* settings = OpenSettings();
    EXPECT_EQ(settings->GetRecordingToggle(), nullptr);
    EXPECT_EQ(settings->GetButtons().size(), 3u);
    const std::string version = settings->GetVersionText()->GetText();
    EXPECT_TRUE(version.ends_with(" (22474)")) << version;
    EXPECT_EQ(CSettingsScreen::VersionLine("Version %s", "1.2"), "Version 1.2 (22474)");
    // A format that does not take the version is shown as it stands.
    EXPECT_EQ(CSettingsScreen::VersionLine("Version %d", "1.2"), "Version %d (22474)");
}

TEST_F(SettingsScreenTest, MusicOffThenOnFollowsInTheProfileAndWritesNoFile)
{
    C_GameMusicManager& music = *C_GameMusicManager::GetInstance();
    // Music starts on, so the first press must give false and the second true.
    p.Profile().MusicOn = true;
    music.Init(&p.registry);
    CSettingsScreen* settings = OpenSettings();
    ForgetSave();
    for (bool on : {false, true})
    {
        Press(*settings, settings->GetMusicToggle());
        EXPECT_EQ(music.m_bEnabled, on);
        EXPECT_EQ(p.Profile().MusicOn, on);
        EXPECT_EQ(settings->GetMusicToggle()->IsToggled(), on);
    }
    // The clock was moved on before the presses, so the write limit cannot be what kept the file
    // away.
    EXPECT_FALSE(Saved());
    // The manager forgets the profile before it goes.
    CPlayerProfileV1* profile = std::exchange(p.registry.m_pPlayerProfile, nullptr);
    // Runs while the registry's profile is null; the pointer is put back afterwards for the rest
    // of the fixture.
    music.Init(&p.registry);
    p.registry.m_pPlayerProfile = profile;
}

TEST_F(SettingsScreenTest, ControlFlipsBetweenOffAndTheSwitchedOnSchemeSavingEachPress)
{
    CSettingsScreen* settings = OpenSettings();
    ASSERT_EQ(p.Profile().GetControlScheme(), 0);
    EXPECT_EQ(settings->GetControlText()->GetText(), loc.GetText(184));
    // From scheme 0 the three presses give 1, 0, 1, with text 185 for scheme 1 and 184 for scheme
    // 0.
    for (const uint32_t text : {185u, 184u, 185u})
    {
        ForgetSave();
        Press(*settings, settings->GetControlButton());
        EXPECT_TRUE(Saved());
        EXPECT_EQ(settings->GetControlText()->GetText(), loc.GetText(text));
        EXPECT_EQ(p.Profile().GetControlScheme(), text == 185u ? 1 : 0);
    }
}

TEST_F(SettingsScreenTest, TheCloudButtonTurnsUsableInTheFrameTheCloudDoes)
{
    CSettingsScreen* settings = OpenSettings();
    CMainButton* button = settings->GetCloudButton();
    EXPECT_TRUE(button->IsDisabled());
    EXPECT_EQ(button->GetColour(0), CRGBA(128, 128, 128, 128));
    LogCapture log;
    Press(*settings, button);
    EXPECT_FALSE(settings->AreButtonsHidden()) << "a cloud that is not ready opens nothing";

    StartCloud(cloud, queue);
    ASSERT_TRUE(cloud.IsUsable());
    // A single frame, so a button that turned usable any later would fail here.
    Frame();
    EXPECT_FALSE(button->IsDisabled());
    EXPECT_EQ(button->GetColour(0), CRGBA(255, 255, 255, 255));
    // The press hides the settings' buttons and opens the cloud-save screen over them.
    Press(*settings, button);
    EXPECT_TRUE(settings->AreButtonsHidden());
    EXPECT_NE(RunUntilChild(*settings, CSettingsScreen::CloudScreenName), nullptr);
}

TEST_F(SettingsScreenTest, TheBackButtonWithTheChooserOpenKeepsThePopup)
{
    CSettingsScreen* settings = OpenSettings();
    Press(*settings, settings->GetLanguageButton());
    EXPECT_TRUE(settings->AreButtonsHidden());
    auto* chooser = dynamic_cast<CLanguageScreen*>(RunUntilChild(*settings, CLanguageScreen::ScreenName));
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(RunUntil(*chooser, CPopupScreenBase::POPUP_STATIC));

    // With the chooser open this press removes only the chooser; the same call below, with it
    // gone, closes the settings.
    settings->BackButtonPressed();
    EXPECT_NE(settings->GetPopupState(), CPopupScreenBase::POPUP_CLOSING) << "still standing";
    EXPECT_TRUE(RunUntilGone(*settings, CLanguageScreen::ScreenName));
    EXPECT_TRUE(RunUntil(*settings, CPopupScreenBase::POPUP_STATIC));
    EXPECT_FALSE(settings->AreButtonsHidden()) << "the buttons come back with the chooser gone";

    settings->BackButtonPressed();
    EXPECT_EQ(settings->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
}
