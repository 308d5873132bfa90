/*
 * Checks how the achievement popup finds its title in the hall-of-fame file and what building it
 * does to the player profile. The title test calls the lookup directly, with hall-of-fame files it
 * writes itself. The recording test opens real popups against the file the game ships, then reads
 * the profile back from its save through a second profile object, so that memory and disk are
 * compared separately. Each popup is closed by a tap and must have left the parent before the next
 * case opens another.
 */
#include "Game/Screens/Unlocks/AchievementPopupScreen.h"

#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Screens/InGamePopupData.h"
#include "Game/Screens/Social/HallOfFameScreen.h"
#include "Graphics/Objects/TextObject.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class AchievementPopupTest : public EndOfGameTest
{
protected:
    void UseHallOfFameFile(const std::string& json) const
    {
        // Writing to the same path replaces the previous contents, so one test can go through
        // several files in turn.
        p.t.folder.Write(TestFileIO::AssetFolder() + CHallOfFameScreen::File, json);
    }
    std::string TitleOf(const std::string& id) const
    {
        return CAchievementPopupScreen::GetAchievementName(p.registry.m_pFileIO, id);
    }
    CAchievementPopupScreen* OpenAchievement(const std::string& id)
    {
        // The data is a local whose address goes to Open, so it lives only until the popup has
        // been handed back.
        SAchievementPopupData data;
        data.Id = id;
        data.Value = 100.0f;
        return Open(new CAchievementPopupScreen(&p.registry), &data);
    }
    // The profile as its file holds it.
    void LoadSaved(CPlayerProfileV1& saved)
    {
        // The copy takes the live profile's file name and clock, so Load reads the very file the
        // popup's save wrote.
        saved.m_fileName = p.Profile().m_fileName;
        saved.SetClock(&p.clock);
        EXPECT_TRUE(saved.Load(p.registry.m_pFileIO, true));
    }
};
} // namespace

TEST_F(AchievementPopupTest, TitlesComeFromTheFirstMatchingEntryOfTheHallOfFame)
{
    // A type need not be the id without its prefix: "VaziAssassin" serves "ZLT5_VAZIAssassin" and
    // "AchievementZedezoLane" serves "ZLT5_ZedezoLaneOlympian", while "AchievementMountMagma"
    // serves "ZLT5_MountMagma" but not the Olympian id.
    UseHallOfFameFile(R"({"Achievements": [
        {"Type": "Nope", "BackupTitle": "T_NOPE"},
        {"Type": "VaziAssassin", "BackupTitle": "T_VAZI"},
        {"Type": "AchievementZedezoLane", "BackupTitle": "T_LANE"},
        {"Type": "AchievementMountMagma", "BackupTitle": "T_MAGMA"},
        {"Type": "Moneybags", "BackupTitle": "T_MONEY_FIRST"},
        {"Type": "Moneybags", "BackupTitle": "T_MONEY_SECOND"},
        {"Type": "OnlyOne"},
        {"Type": "Zarodazeze", "BackupTitle": "T_ZARODAZEZE"}]})");
    const struct
    {
        const char* id;
        const char* title;
    } cases[] = {
        {"ZLT5_VAZIAssassin", "T_VAZI"},
        {"ZLT5_ZedezoLaneOlympian", "T_LANE"},
        {"ZLT5_MountMagma", "T_MAGMA"},
        {"ZLT5_MountMagmaOlympian", ""},
        {"ZLT5_Moneybags", "T_MONEY_FIRST"},
        // The entry without "BackupTitle" ends the search before the one that matches.
        {"ZLT5_Zarodazeze", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(TitleOf(c.id), c.title);
    }
    // An unknown type is logged and passed over, since the entries after it still give their
    // titles.
    EXPECT_TRUE(log.Contains("Unknown achievement info: Nope"));
    EXPECT_TRUE(log.Contains("BackupTitle"));

    // With no entry to match, or no readable file at all, the title is empty.
    UseHallOfFameFile(R"({"Achievements": []})");
    EXPECT_EQ(TitleOf("ZLT5_VAZIAssassin"), "");
    EXPECT_TRUE(log.Contains("Could not find matching type 'ZLT5_VAZIAssassin'."));
    UseHallOfFameFile("not json");
    EXPECT_EQ(TitleOf("ZLT5_VAZIAssassin"), "");
}

// The popup records the achievement as seen, once, and saves, whether or not its title is known;
// a tap closes it.
TEST_F(AchievementPopupTest, TheAchievementIsRecordedOnceAndSavedAsThePopupIsBuilt)
{
    // The popup reads the game's own hall-of-fame file.
    const struct
    {
        const char* name;
        const char* id;
        bool viewedBefore;
        bool titled;
    } cases[] = {
        {"a new achievement", "ZLT5_Moneybags", false, true},
        {"one already seen", "ZLT5_Moneybags", true, true},
        {"one the file lacks", "ZLT5_Steeley", false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The list is emptied so that what an earlier case recorded cannot count for this one.
        p.Profile().ViewedAchievementUnlocks.clear();
        if (c.viewedBefore)
            p.Profile().SetAchievementViewed(c.id, true);
        p.Profile().ZedezoMoney += 1; // told apart from the last save
        p.clock.monotonicSeconds += 10.0; // past the profile's spacing between writes
        CAchievementPopupScreen* popup = OpenAchievement(c.id);
        // One entry is expected in each case, so the case that was already seen would fail here if
        // the popup added a second.
        EXPECT_EQ(p.Profile().ViewedAchievementUnlocks, (std::vector<std::string>{c.id}));
        CPlayerProfileV1 saved;
        LoadSaved(saved);
        EXPECT_EQ(saved.ViewedAchievementUnlocks, (std::vector<std::string>{c.id}));
        EXPECT_EQ(saved.ZedezoMoney, p.Profile().ZedezoMoney) << "saved even when nothing was added";
        EXPECT_EQ(popup->GetHeading()->GetText(), loc.GetText(CAchievementPopupScreen::HeadingText));
        // An id the file lacks leaves the title empty, yet the popup still opens and is recorded.
        EXPECT_EQ(popup->GetAchievementTitle()->GetText(), c.titled ? loc.GetText("LOC_ACH_MONEYBAGS_TITLE") : "");

        // The tap waits until the popup has finished opening.
        ASSERT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
        Tap(CVec2(400.0f, 300.0f));
        Frame();
        EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
        ASSERT_TRUE(RunUntilGone(*parent, CAchievementPopupScreen::ScreenName));
    }
}
