/*
 * Makes the game's screens from a table that pairs a name with a function creating the screen.
 * OpenChildScreen is the full path: it checks the parent, has GetScreenForParadigm search the
 * table, and hands the new screen to the parent. The search itself is in MakeScreenFromTable,
 * which takes the table as an argument and so works on others too. The screen metrics decide
 * between the plain and the wide-phone layout, while the paradigm passed along reaches nothing but
 * the log text.
 */
#include "Game/Screens/ScreenFactory.h"

#include "Game/Screens/EndOfGame/CoopFreeplayChoice.h"
#include "Game/Screens/EndOfGame/CoopGameOverScreen.h"
#include "Game/Screens/EndOfGame/CoopWinScreen.h"
#include "Game/Screens/EndOfGame/GameOverScreen.h"
#include "Game/Screens/EndOfGame/PauseScreen.h"
#include "Game/Screens/EndOfGame/WinScreen.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/GameSelect/GameSelectPopup.h"
#include "Game/Screens/Generic/Game/CoopWelcomePopup.h"
#include "Game/Screens/Generic/Menu/BossFightPopUp.h"
#include "Game/Screens/Generic/Menu/BuyPopup.h"
#include "Game/Screens/Generic/Menu/CoopAvailableGameScreen.h"
#include "Game/Screens/Generic/Menu/CoopEnterCodeScreen.h"
#include "Game/Screens/Generic/Menu/CoopGameSelectPopup.h"
#include "Game/Screens/Generic/Menu/CoopHostPrivateGameScreen.h"
#include "Game/Screens/Generic/Menu/CoopJoinGameScreen.h"
#include "Game/Screens/Generic/Menu/CoopQuickMatchScreen.h"
#include "Game/Screens/Generic/Menu/DailyChallengeScreen.h"
#include "Game/Screens/Generic/Menu/DailyChallengeSelectDifficulty.h"
#include "Game/Screens/Generic/Menu/DailyQuestsPopup.h"
#include "Game/Screens/Generic/Menu/DailyRewardPopup.h"
#include "Game/Screens/Generic/Menu/FakeSubscriptionAwardScreen.h"
#include "Game/Screens/Generic/Menu/GameModeAddonScreen.h"
#include "Game/Screens/Generic/Menu/GameModeScreen.h"
#include "Game/Screens/Generic/Menu/MapUnlockPopup.h"
#include "Game/Screens/Generic/Menu/MasteryUnlockPopup.h"
#include "Game/Screens/Generic/Menu/MissionSelectionScreen.h"
#include "Game/Screens/Generic/Menu/MoreGamesScreen.h"
#include "Game/Screens/Generic/Menu/OdysseyConfirmationScreen.h"
#include "Game/Screens/Generic/Menu/OdysseyPathSelectionScreen.h"
#include "Game/Screens/Generic/Menu/PromoScreen.h"
#include "Game/Screens/Generic/Menu/PuffetHuntInfoScreen.h"
#include "Game/Screens/Generic/Menu/SaveDataScreen.h"
#include "Game/Screens/Generic/Menu/ShopPopUp.h"
#include "Game/Screens/Generic/Menu/SpecialMissionSelectionScreen.h"
#include "Game/Screens/Generic/Menu/SpecialtiesScreen.h"
#include "Game/Screens/Generic/Menu/ToggleUnlockPopup.h"
#include "Game/Screens/Generic/Menu/TowerInfoScreen.h"
#include "Game/Screens/Generic/Menu/TrackListPopup.h"
#include "Game/Screens/Generic/Menu/UpgradesShop.h"
#include "Game/Screens/Generic/Menu/ZedezoLabScreen.h"
#include "Game/Screens/Hints/HintsScreen.h"
#include "Game/Screens/Hints/TipsScreen.h"
#include "Game/Screens/Hud/AbilitiesSelectionScreen_Phone.h"
#include "Game/Screens/Hud/AbilitiesSelectionScreen_Phone5.h"
#include "Game/Screens/Hud/GameHudScreen.h"
#include "Game/Screens/Hud/PuffetSpawningScreen.h"
#include "Game/Screens/Hud/TowerSelectionScreen_Phone.h"
#include "Game/Screens/Hud/TowerSelectionScreen_Phone5.h"
#include "Game/Screens/MainMenu/JZSplashScreen.h"
#include "Game/Screens/MainMenu/LanguageScreen.h"
#include "Game/Screens/MainMenu/MainMenuScreen_Phone.h"
#include "Game/Screens/MainMenu/SettingsScreen.h"
#include "Game/Screens/Pickers/AircraftPathScreen.h"
#include "Game/Screens/Pickers/InGameTowerSelectionScreen.h"
#include "Game/Screens/Pickers/ManualTargetScreen.h"
#include "Game/Screens/Pickers/TowerTargetScreen.h"
#include "Game/Screens/Popups/AlertScreen.h"
#include "Game/Screens/Popups/ConfirmationScreen.h"
#include "Game/Screens/Popups/InfoBoxPopUp.h"
#include "Game/Screens/Popups/ProcessingScreen.h"
#include "Game/Screens/Shops/SpecialAgentScreen.h"
#include "Game/Screens/Social/ChallengeReceivedScreens.h"
#include "Game/Screens/Social/ChallengeSelectionScreen.h"
#include "Game/Screens/Social/FriendSelectionScreen.h"
#include "Game/Screens/Social/HallOfFameLeaderboardsScreen.h"
#include "Game/Screens/Social/HallOfFameScreen.h"
#include "Game/Screens/TowerPlacementScreen.h"
#include "Game/Screens/TrackSelect/TrackSelectionScreen.h"
#include "Game/Screens/TransitionScreen.h"
#include "Game/Screens/Unlocks/AchievementPopupScreen.h"
#include "Game/Screens/Unlocks/PresentPopUp.h"
#include "Game/Screens/Unlocks/TowerLevelUpScreen.h"
#include "Game/Screens/Unlocks/TowerUnlockScreen.h"
#include "Game/Screens/Upgrade/TowerUpgradeScreen_Phone.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

#include <algorithm>

namespace
{
// Each screen joins the factory with one line here.
constexpr SScreenEntry GameScreens[] = {
    {"TransitionScreen", &MakeScreen<CTransitionScreen>},
    {"GameScreen", &MakeScreen<CGameScreen>},
    {"ConfirmationScreen", &MakeScreen<CConfirmationScreen>},
    {"GenericConfirmationScreen", &MakeScreen<CGenericConfirmationScreen>},
    {"AlertScreen", &MakeScreen<CAlertScreen>},
    {"InfoBoxPopUp", &MakeScreen<CInfoBoxPopUp>},
    {"ProcessingScreen", &MakeScreen<CProcessingScreen>},
    {"TowerPlacementScreen", &MakeScreen<CTowerPlacementScreen>},
    {"TowerSelectionScreen", &MakeScreen<CTowerSelectionScreen_Phone>,
     &MakeScreen<CTowerSelectionScreen_Phone5>},
    {"AbilitiesSelectionScreen", &MakeScreen<CAbilitiesSelectionScreen_Phone>,
     &MakeScreen<CAbilitiesSelectionScreen_Phone5>},
    {"GameHudScreen", &MakeScreen<CGameHudScreen_Phone>},
    {"PuffetSpawningScreen", &MakeScreen<CPuffetSpawningScreen_Phone>,
     &MakeScreen<CPuffetSpawningScreen_Phone5>},
    {"TowerUpgradeMenu", &MakeScreen<CTowerUpgradeScreen_Phone>},
    {"ManualTargetScreen", &MakeScreen<CManualTargetScreen>},
    {"TowerTargetScreen", &MakeScreen<CTowerTargetScreen>},
    {"AircraftPathScreen", &MakeScreen<CAircraftPathScreen>},
    {"InGameTowerSelectionScreen", &MakeScreen<CInGameTowerSelectionScreen>},
    {"PauseScreen", &MakeScreen<CPauseScreen>},
    {"GameOverScreen", &MakeScreen<CGameOverScreen>},
    {"WinScreen", &MakeScreen<CWinScreen>},
    {"CoopWinScreen", &MakeScreen<CCoopWinScreen>},
    {"CoopFreeplayChoice", &MakeScreen<CCoopFreeplayChoice>},
    {"CoopGameOverScreen", &MakeScreen<CCoopGameOverScreen>},
    {"HintsPopup", &MakeScreen<CHintsScreen>},
    {"TipsPopup", &MakeScreen<CTipsScreen>},
    {"TowerUnlockScreen", &MakeScreen<CTowerUnlockScreen>},
    {"AchievementPopupScreen", &MakeScreen<CAchievementPopupScreen>},
    {"TowerLevelUpScreen", &MakeScreen<CTowerLevelUpScreen>},
    {"JZSplashScreen", &MakeScreen<CJZSplashScreen>},
    {"MainMenuScreen", &MakeScreen<CMainMenuScreen_Phone>},
    {"GameSelectionScreen", &MakeScreen<CGameSelectPopup>},
    {"BuyPopup", &MakeScreen<CBuyPopup>},
    {"BuyPopupCard", &MakeScreen<CBuyPopupCard>},
    {"ShopPopUp", &MakeScreen<CShopPopUp>},
    {"MasteryUnlockPopupScreen", &MakeScreen<CMasteryUnlockPopup>},
    {"MapUnlockPopupScreen", &MakeScreen<CMapUnlockPopup>},
    {"MissionSelectionScreen", &MakeScreen<CMissionSelectionScreen>},
    {"SpecialMissionSelectionScreen", &MakeScreen<CSpecialMissionSelectionScreen>},
    {"UpgradeShop", &MakeScreen<CUpgradeShopScreen>},
    {"FakeSubscriptionAwardScreen", &MakeScreen<CFakeSubscriptionAwardScreen>},
    {"DailyQuests", &MakeScreen<CDailyQuestsPopup>},
    {"BossFightPopUp", &MakeScreen<CBossFightPopUp>},
    {"DailyChallengeScreen", &MakeScreen<CDailyChallengeScreen>},
    {"DailyChallengeSelectDifficulty", &MakeScreen<CDailyChallengeSelectDifficulty>},
    {"DailyRewardPopup", &MakeScreen<CDailyRewardPopup>},
    {"PuffetHuntInfoScreen", &MakeScreen<CPuffetHuntInfoScreen>},
    {"TowerInfoScreen", &MakeScreen<CTowerInfoScreen>},
    {"PresentPopUp", &MakeScreen<CPresentPopUp>},
    {"TrackSelectionScreen", &MakeScreen<CTrackSelectionScreen>},
    {"GameModeScreen", &MakeScreen<CGameModeScreen>},
    {"GameModeAddonScreen", &MakeScreen<CGameModeAddonScreen>},
    {"SpecialAgentScreen", &MakeScreen<CSpecialAgentScreen>},
    {"SpecialAgentPopup", &MakeScreen<CSpecialAgentScreen>},
    {"ZedezoLabScreen", &MakeScreen<CZedezoLabScreen>},
    {"SpecialtiesScreen", &MakeScreen<CSpecialtiesScreen>},
    {"CoopQuickMatchScreen", &MakeScreen<CCoopQuickMatchScreen>},
    {"CoopGameSelectScreen", &MakeScreen<CCoopGameSelectPopup>},
    {"CoopHostPrivateGameScreen", &MakeScreen<CCoopHostPrivateGameScreen>},
    {"CoopJoinGameScreen", &MakeScreen<CCoopJoinGameScreen>},
    {"CoopAvailableGameScreen", &MakeScreen<CCoopAvailableGameScreen>},
    {"CoopEnterCodeScreen", &MakeScreen<CCoopEnterCodeScreen>},
    {"CoopWelcomePopup", &MakeScreen<CCoopWelcomePopup>},
    {"SettingsScreen", &MakeScreen<CSettingsScreen>},
    {"LanguageScreen", &MakeScreen<CLanguageScreen>},
    {"TrackListPopup", &MakeScreen<CTrackListPopup>},
    {"FriendSelectionScreen", &MakeScreen<CFriendSelectionScreen>},
    {"HallOfFameScreen", &MakeScreen<CHallOfFameScreen>},
    {"HallOfFameLeaderboards", &MakeScreen<CHallOfFameLeaderboardsScreen>},
    {"ChallengeSelectionScreen", &MakeScreen<CChallengeSelectionScreen>},
    {"ChallengeScoreReceivedScreen", &MakeScreen<CChallengeScoreReceivedScreen>},
    {"ChallengeAchievementReceivedScreen", &MakeScreen<CChallengeAchievementReceivedScreen>},
    {"MoreGames", &MakeScreen<CMoreGamesScreen>},
    {"PromoScreen", &MakeScreen<CPromoScreen>},
    {"SaveDataScreen", &MakeScreen<CSaveDataScreen>},
    {"ToggleUnlockPopup", &MakeScreen<CToggleUnlockPopup>},
    {"OdysseyPathSelectionScreen", &MakeScreen<COdysseyPathSelectionScreen>},
    {"OdysseyConfirmationScreen", &MakeScreen<COdysseyConfirmationScreen>},
};
} // namespace

// The result is a string literal, so the caller can keep the pointer and must not free it. The
// switch has no default case: a value outside the enum, such as 2, drops out of it and reaches the
// return at the end.
const char* GetParadigmName(eUserInterfaceParadigm paradigm)
{
    switch (paradigm)
    {
    case UI_PARADIGM_PHONE:
        return "Phone";
    case UI_PARADIGM_TABLET:
        return "Tablet";
    }
    return "Undefined";
}

eUserInterfaceParadigm CurrentParadigm()
{
    // The number in the metrics is taken over unchecked, so it has to follow the enum's values: 0
    // for a phone and 1 for a tablet. Changing the enum's numbers would change what this returns
    // without any compile error.
    return static_cast<eUserInterfaceParadigm>(CScreenInfo::GetInstance()->tablet);
}

// Compares the width in layout units, not pixels, with the threshold, and reaching it exactly is
// enough. With a width of 1136, a layout scale of 2 and a threshold of 568, 1136 / 2 = 568 passes;
// a width of 1134 gives 567 and does not.
bool IsWidePhoneLayout(const CScreenInfo& screen)
{
    // The device test comes first, so the division is done for phones alone. The width becomes a
    // float before it is divided, which keeps the fraction: 1135 / 2 stays 567.5 and is still
    // below a threshold of 568.
    return screen.tablet == UI_PARADIGM_PHONE && static_cast<float>(screen.width) / screen.layoutScale >=
                                                     static_cast<float>(screen.wideLayoutThreshold);
}

// The span points straight at the constant table, which lives as long as the program, so callers
// can hold on to it. The names in it are what openers ask for and need not match the class:
// "HintsPopup" makes a CHintsScreen, and both "SpecialAgentScreen" and "SpecialAgentPopup" make a
// CSpecialAgentScreen. Renaming a class therefore leaves openers alone, but renaming an entry
// breaks those that use its name.
std::span<const SScreenEntry> GetGameScreens()
{
    return GameScreens;
}

// Walks the table from the start and makes the screen of the first entry with the name, so a
// second entry with the same name would never be reached. An empty table, or a name that is not in
// it, ends in the log line and null.
CPuffetsBaseScreen* MakeScreenFromTable(std::span<const SScreenEntry> table, const std::string& name,
                                        eUserInterfaceParadigm paradigm, CGameSystemPointers* pointers)
{
    for (const SScreenEntry& entry : table)
    {
        // Comparing a std::string with the entry's text compares characters, not pointers, and
        // upper and lower case differ: "pausescreen" does not find "PauseScreen".
        if (name != entry.Name)
            continue;
        // The entry is asked before the metrics, so a screen without a wide layout does not need
        // CScreenInfo at all. On a wide phone "TowerSelectionScreen" becomes a
        // CTowerSelectionScreen_Phone5, whereas "PauseScreen", whose WidePhone keeps its null
        // default, goes on to the plain maker below.
        if (entry.WidePhone && IsWidePhoneLayout(*CScreenInfo::GetInstance()))
            return entry.WidePhone(pointers);
        // Plain is called without a test, so every entry in a table must give one, even when it
        // also has a wide layout.
        return entry.Plain(pointers);
    }
    // Reached only when no entry matched, since a match returns from inside the loop.
    SKY_LOG("No screen by name %s for paradigm %s", name, GetParadigmName(paradigm));
    return nullptr;
}

// Compares names the same way as MakeScreenFromTable, so true means that function would find an
// entry in the same table. Nothing is created and a miss is not logged, which makes this the way
// to ask about a name without side effects. An empty table gives false.
bool HasScreenEntry(std::span<const SScreenEntry> table, const std::string& name)
{
    return std::any_of(table.begin(), table.end(),
                       [&](const SScreenEntry& entry) { return name == entry.Name; });
}

// Ties the search to the game's own table. MakeScreen creates its object with new, which throws
// rather than returning null, so a null from here means that the name is not in the table.
CPuffetsBaseScreen* GetScreenForParadigm(const std::string& name, eUserInterfaceParadigm paradigm,
                                         CGameSystemPointers* pointers)
{
    return MakeScreenFromTable(GameScreens, name, paradigm, pointers);
}

// Both failures return before the parent is touched, so an opener that gets false must leave its
// own state as it was. Flags, priority and data are not looked at here and go to the parent as
// they came.
bool OpenChildScreen(CBaseScreen* parent, const std::string& name, CGameSystemPointers* pointers,
                     const IScreenData* data, uint32_t flags, float priority)
{
    // Tested before anything is made, so this way out has no screen to free.
    if (!parent)
    {
        SKY_LOG("No parent to open the screen %s on", name);
        return false;
    }
    // The paradigm is read from the metrics here, so openers need not pass one. It does not affect
    // which screen is made.
    CPuffetsBaseScreen* screen = GetScreenForParadigm(name, CurrentParadigm(), pointers);
    // Passing null on to the parent is avoided here; the factory has already logged the missing
    // name, and this second line adds which parent was left unchanged.
    if (!screen)
    {
        SKY_LOG("The screen %s could not be made; '%s' stays as it is", name, parent->GetName());
        return false;
    }
    // Ownership of the new screen goes to the parent with this call, so it must not be deleted
    // here or by the opener afterwards.
    parent->AddChildScreen(screen, data, flags, priority);
    // True says that the screen was made and handed over, which is the opener's sign that it may
    // now halt, dim or hide itself.
    return true;
}
