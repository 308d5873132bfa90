#include "Game/Screens/Generic/Menu/SaveDataScreen.h"

#include "Game/Managers/PuffetvasionManager.h"
#include "Game/Screens/Popups/ConfirmationScreen.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Support/LocalCloudRun.h"
#include "Utilities/JSON/SaveFile.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// A local cloud whose error words the test sets, as the platform would report them.
class WordsCloud : public CLocalCloudSave
{
public:
    using CLocalCloudSave::CLocalCloudSave;
    void SetWords(uint32_t first, uint32_t second)
    {
        m_statusWords[0] = first;
        m_statusWords[1] = second;
    }
};

// The cloud-save screen over a player of 2,350 zedezo money whose cloud is a local folder, started
// and searched as after the game's first seconds.
class SaveDataScreenTest : public EndOfGameTest
{
protected:
    SaveDataScreenTest()
    {
        p.registry.m_pCloudSave = &cloud;
        p.Profile().ZedezoMoney = 2350;
        p.Profile().Tokens = 40;
        p.Profile().Rank = 7;
        p.Profile().Puffetvasion.AttemptDayIndex = 4;
        invasion.SetSystemPointers(&p.registry);
        invasion.LoadFromProfile();
        p.registry.m_pPuffetvasionManager = &invasion;
        StartCloud(cloud, queue);
    }
    ~SaveDataScreenTest() override
    {
        parent->DestroyScreenTree();
        parent = new PopupParent();
        p.registry.m_pCloudSave = nullptr;
        p.registry.m_pPuffetvasionManager = nullptr;
    }

    CSaveDataScreen* OpenSaveData()
    {
        auto* screen = Open(new CSaveDataScreen(&p.registry), nullptr);
        EXPECT_TRUE(RunUntil(*screen, CPopupScreenBase::POPUP_STATIC));
        Frame();
        return screen;
    }
    // The button's press, the question it asks and the answer.
    void PressAndAnswer(CSaveDataScreen& screen, CBaseButton* button, const char* answer)
    {
        ASSERT_TRUE(RunUntilGone(screen, CConfirmationScreen::ScreenName));
        ASSERT_TRUE(RunUntil(screen, CPopupScreenBase::POPUP_STATIC));
        Press(screen, button);
        auto* question = dynamic_cast<CConfirmationScreen*>(RunUntilChild(screen, CConfirmationScreen::ScreenName));
        ASSERT_NE(question, nullptr);
        ASSERT_TRUE(RunUntil(*question, CPopupScreenBase::POPUP_STATIC));
        Press(*question, std::string(answer) == CConfirmationScreen::YesName ? question->GetYesButton()
                                                                              : question->GetNoButton());
    }
    // The states the screen passes through until it is idle again, each once; the cloud's next
    // update runs once the copy has started waiting for it.
    std::vector<int32_t> StatesUntilIdle(CSaveDataScreen& screen)
    {
        std::vector<int32_t> states{screen.GetCopyState()};
        for (int i = 0; i < 400 && (states.size() < 2 || screen.GetCopyState() != CSaveDataScreen::STATE_IDLE); ++i)
        {
            Frame();
            if (screen.GetCopyState() != states.back())
                states.push_back(screen.GetCopyState());
            if (screen.GetCopyState() == CSaveDataScreen::STATE_WAITING && cloud.IsBusy())
                RunCloudUpdate(cloud, queue);
        }
        return states;
    }
    std::string Document(const std::string& name) const { return p.t.DocumentFolder() + name; }
    void WriteGameSaves() const
    {
        for (const char* save : {"Game.save", "Odyssey.save", "Puffetvasion.save"})
            CSaveFile(p.t.io.get(), save).Write(json_spirit::mValue(json_spirit::mObject{{"Level", "zedezo_lane"}}));
    }
    int32_t GameSavesLeft() const
    {
        int32_t left = 0;
        for (const char* save : {"Game.save", "Odyssey.save", "Puffetvasion.save"})
            left += p.t.folder.Exists(Document(save));
        return left;
    }

    CPuffetvasionManager invasion;
    CMainThreadQueue queue;
    WordsCloud cloud{p.t.io.get(), queue, p.t.folder / "cloud", true};
};
} // namespace

// An upload goes 1, 3, 0 and keeps the games in progress; the cloud card then shows the player's
// save. A download goes 2, 3, 0, brings the cloud's profile back and ends the games in progress.
TEST_F(SaveDataScreenTest, AnUploadAndADownloadGoThroughTheirStates)
{
    WriteGameSaves();
    CSaveDataScreen* screen = OpenSaveData();
    EXPECT_FALSE(screen->GetCard(CSaveDataScreen::CloudCard).valid) << "nothing in the cloud yet";
    EXPECT_EQ(screen->GetCard(CSaveDataScreen::LocalCard).zedezoMoney, 2350u);
    PressAndAnswer(*screen, screen->GetUploadArrow(), CConfirmationScreen::YesName);
    EXPECT_EQ(StatesUntilIdle(*screen), (std::vector<int32_t>{1, 3, 0}));
    EXPECT_EQ(GameSavesLeft(), 3) << "an upload keeps the games in progress";
    const CSaveDataScreen::SCardRecord& copy = screen->GetCard(CSaveDataScreen::CloudCard);
    ASSERT_TRUE(copy.valid);
    EXPECT_EQ(copy.zedezoMoney, 2350u);
    EXPECT_EQ(copy.tokens, 40u);
    EXPECT_EQ(copy.rank, 7u);
    const std::vector<std::string> texts = screen->GetCardTexts(CSaveDataScreen::CloudCard);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "$2350"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), CSaveDataScreen::FormatSaveTime(copy.saveTime)), texts.end());

    p.Profile().ZedezoMoney = 10;
    p.Profile().Puffetvasion.AttemptDayIndex = 1;
    invasion.LoadFromProfile();
    PressAndAnswer(*screen, screen->GetDownloadArrow(), CConfirmationScreen::YesName);
    EXPECT_EQ(StatesUntilIdle(*screen), (std::vector<int32_t>{2, 3, 0}));
    EXPECT_EQ(p.Profile().ZedezoMoney, 2350u);
    EXPECT_EQ(GameSavesLeft(), 0);
    EXPECT_EQ(invasion.GetDayIndex(), 4) << "the invasion's day comes from the cloud's profile";
    EXPECT_FALSE(p.t.folder.Exists(Document("TestProfile"))) << "the peeks and the copy write no stray profile";
}

// A download with nothing in the cloud changes nothing, keeps the games in progress and tells the
// player; "ConfirmNo" leaves everything as it was.
TEST_F(SaveDataScreenTest, AFailedOrRefusedDownloadKeepsEverything)
{
    WriteGameSaves();
    CSaveDataScreen* screen = OpenSaveData();
    PressAndAnswer(*screen, screen->GetDownloadArrow(), CConfirmationScreen::NoName);
    EXPECT_EQ(screen->GetPendingTransfer(), CSaveDataScreen::TRANSFER_NONE);
    EXPECT_EQ(screen->GetPendingWipe(), CSaveDataScreen::WIPE_NONE);
    for (int i = 0; i < 64; ++i)
        Frame();
    EXPECT_EQ(screen->GetCopyState(), CSaveDataScreen::STATE_IDLE);
    EXPECT_FALSE(screen->AreButtonsHidden()) << "the buttons are back";

    PressAndAnswer(*screen, screen->GetDownloadArrow(), CConfirmationScreen::YesName);
    EXPECT_EQ(StatesUntilIdle(*screen), (std::vector<int32_t>{2, 3, 0}));
    EXPECT_EQ(p.Profile().ZedezoMoney, 2350u);
    EXPECT_EQ(GameSavesLeft(), 3);
    EXPECT_TRUE(log.Contains("Alert: "));
}

// Wiping this device leaves a fresh profile with Reverse off and no games in progress; wiping the
// cloud leaves a fresh cloud copy and no file of the fresh profile in the documents.
TEST_F(SaveDataScreenTest, WipesLeaveFreshProfiles)
{
    WriteGameSaves();
    p.Profile().m_bReverseActive = true;
    CSaveDataScreen* screen = OpenSaveData();
    PressAndAnswer(*screen, screen->GetDeleteButton(CSaveDataScreen::LocalCard), CConfirmationScreen::YesName);
    EXPECT_EQ(screen->GetCopyState(), CSaveDataScreen::STATE_WAITING);
    EXPECT_EQ(p.Profile().ZedezoMoney, 0u);
    EXPECT_FALSE(p.Profile().m_bReverseActive);
    EXPECT_EQ(GameSavesLeft(), 0);
    EXPECT_EQ(invasion.GetDayIndex(), 0) << "the invasion's day comes from the fresh profile";
    EXPECT_EQ(screen->GetCard(CSaveDataScreen::LocalCard).zedezoMoney, 0u);

    p.Profile().ZedezoMoney = 900;
    ASSERT_TRUE(p.Profile().SaveToCloud());
    RunCloudUpdate(cloud, queue);
    Answer(*screen, CSaveDataScreen::RefreshName);
    StatesUntilIdle(*screen);
    ASSERT_NE(screen->GetDeleteButton(CSaveDataScreen::CloudCard), nullptr);
    PressAndAnswer(*screen, screen->GetDeleteButton(CSaveDataScreen::CloudCard), CConfirmationScreen::YesName);
    EXPECT_EQ(screen->GetCard(CSaveDataScreen::CloudCard).zedezoMoney, 0u);
    EXPECT_EQ(p.Profile().ZedezoMoney, 900u);
    EXPECT_FALSE(p.t.folder.Exists(Document(CSaveDataScreen::CloudWipeFile)));
    EXPECT_FALSE(p.t.folder.Exists(Document("TestProfile")));
}

// Error words switch copying off: the arrows are disabled and dimmed, the cloud card names the
// words under text 468 and offers "RefreshCloud", and its icon cannot be dragged.
TEST_F(SaveDataScreenTest, ErrorWordsSwitchCopyingOff)
{
    cloud.SetWords(1, 0);
    CSaveDataScreen* screen = OpenSaveData();
    EXPECT_TRUE(screen->IsCloudInError());
    for (CMainButton* arrow : {screen->GetUploadArrow(), screen->GetDownloadArrow()})
    {
        EXPECT_TRUE(arrow->IsDisabled());
        EXPECT_NEAR(arrow->GetAlpha(0), 0.5f, 0.01f);
    }
    const std::vector<std::string> texts = screen->GetCardTexts(CSaveDataScreen::CloudCard);
    EXPECT_NE(std::find(texts.begin(), texts.end(), loc.GetText(468) + "\n(0x1:0x0)"), texts.end());
    ASSERT_NE(screen->GetRefreshButton(), nullptr);
    EXPECT_EQ(screen->GetDeleteButton(CSaveDataScreen::CloudCard), nullptr);

    cloud.SetWords(0, 0);
    Press(*screen, screen->GetRefreshButton());
    EXPECT_EQ(screen->GetCopyState(), CSaveDataScreen::STATE_REFRESHING);
    Frame();
    EXPECT_EQ(screen->GetCopyState(), CSaveDataScreen::STATE_IDLE);
    EXPECT_FALSE(screen->IsCloudInError());
    EXPECT_FALSE(screen->GetUploadArrow()->IsDisabled());
}

// An icon dropped on its own card asks nothing and glides home.
TEST_F(SaveDataScreenTest, AnIconDroppedOnItsOwnCardGlidesHome)
{
    CSaveDataScreen* screen = OpenSaveData();
    CSprite* icon = screen->GetCardIcon(CSaveDataScreen::LocalCard);
    const CVec2 home(icon->GetX(), icon->GetY());
    const CVec3 at = icon->GetAbsolutePosition();
    input.TouchBegan(0, 7, 0, at.x, at.y, 1.0f);
    Frame();
    input.TouchMoved(0, 7, 0, at.x + 10.0f, at.y + 50.0f, 1.0f);
    Frame();
    EXPECT_NE(icon->GetY(), home.y) << "the icon follows the touch";
    input.TouchEnded(0, 7, 0, at.x + 10.0f, at.y + 50.0f);
    for (int i = 0; i < 32; ++i)
        Frame();
    EXPECT_EQ(screen->FindChildScreen(CConfirmationScreen::ScreenName), nullptr);
    EXPECT_NEAR(icon->GetX(), home.x, 0.01f);
    EXPECT_NEAR(icon->GetY(), home.y, 0.01f);
}

// The day is not padded, the month is.
TEST(SaveDataScreenDate, TheMonthIsPaddedAndTheDayIsNot)
{
    EXPECT_EQ(CSaveDataScreen::FormatSaveTime(1435741500), "2015/07/1 (09:05)");
    EXPECT_EQ(CSaveDataScreen::FormatSaveTime(1703980740), "2023/12/30 (23:59)");
}
