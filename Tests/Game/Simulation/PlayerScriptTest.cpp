/*
 * Checks the reader that turns a JSON list of player steps into SScriptStep values, and the
 * helpers beside it that set a profile field, look up a JSON pointer and read a script from disk.
 * The accepting tests parse a literal script, stop if it was refused, and then look steps up by
 * position, so a step added in the middle of a literal moves each index after it. The refusing
 * tests check the message, where steps count from 1 while the vector counts from 0. No game runs
 * here.
 */
#include "Game/Simulation/PlayerScript.h"

#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The checks follow the script's order only as far as index 9: after it come 12 and 13, then 10,
// 14 and 11, so go by the index and not by the place in the test.
TEST(PlayerScript, ReadsEachKindOfStep)
{
    std::string error;
    const auto steps = ParsePlayerScript(R"([
        "start_round",
        "fast_forward",
        {"fast_forward": false},
        {"wait": "round_ended", "round": 3, "max_frames": 40},
        {"wait": "round_started"},
        {"wait": "lost"},
        {"wait": "frames", "frames": 90000},
        {"expect": {"result": "won", "round": 3, "lives": 7, "cash": 512.5}},
        {"place": "ZodaZuzeve", "x": 200, "y": 150.5, "max_frames": 60},
        {"setting": "AutoRoundOn", "value": true},
        {"wait": "popup", "screen": "TowerUnlockScreen", "max_frames": 900},
        {"expect": {"screen": "WinScreen", "shows": ["$50", "20 XP"]}},
        {"wait_screen": "JZSplashScreen"},
        {"wait_screen": "MainMenuScreen", "max_frames": 200},
        {"wait": "popup", "screen": "TipsPopup", "max_frames": 30, "if_shown": true}
    ])",
                                         error);
    // ASSERT ends the test here, since the lines below dereference the result and index it by
    // fixed numbers.
    ASSERT_TRUE(steps) << error;
    ASSERT_EQ(steps->size(), 15u);
    const std::vector<SScriptStep>& s = *steps;
    EXPECT_EQ(s[0].Action, SScriptStep::eAction::StartRound);
    EXPECT_EQ(s[1].Action, SScriptStep::eAction::FastForward);
    // This asks that no value is held, which differs from holding false: the explicit false of the
    // next step must compare equal to false, so that toggling and switching off stay apart.
    EXPECT_FALSE(s[1].FastForwardOn) << "a bare fast_forward toggles";
    EXPECT_EQ(s[2].FastForwardOn, false);
    EXPECT_EQ(s[3].Wait, eScriptWait::RoundEnded);
    EXPECT_EQ(s[3].Round, 3);
    EXPECT_EQ(s[3].MaxFrames, 40u);
    EXPECT_FALSE(s[4].Round) << "the next round start, whichever it is";
    EXPECT_EQ(s[4].MaxFrames, SScriptStep::DefaultMaxFrames);
    EXPECT_EQ(s[5].Wait, eScriptWait::Lost);
    EXPECT_EQ(s[6].Frames, 90000u);
    // At least, not equal: the limit has only to reach the wait's own count, and the reader is
    // free to add slack above it.
    EXPECT_GE(s[6].MaxFrames, 90000u) << "a long frame wait is not cut by the default limit";
    EXPECT_EQ(s[7].Expectation.Result, "won");
    EXPECT_EQ(s[7].Expectation.Lives, 7);
    EXPECT_EQ(s[7].Expectation.Cash, 512.5);
    EXPECT_EQ(s[8].Action, SScriptStep::eAction::Place);
    EXPECT_EQ(s[8].TowerType, "ZodaZuzeve");
    EXPECT_EQ(s[8].X, 200.0f);
    EXPECT_EQ(s[8].Y, 150.5f);
    EXPECT_EQ(s[8].MaxFrames, 60u);
    EXPECT_EQ(s[9].Action, SScriptStep::eAction::Setting);
    EXPECT_EQ(s[9].SettingName, "AutoRoundOn");
    EXPECT_TRUE(s[9].SettingValue);
    EXPECT_EQ(s[12].Action, SScriptStep::eAction::WaitScreen);
    EXPECT_EQ(s[12].ScreenName, "JZSplashScreen");
    EXPECT_EQ(s[12].MaxFrames, SScriptStep::DefaultMaxFrames);
    EXPECT_EQ(s[13].MaxFrames, 200u);
    CPlayerProfileV1 profile;
    // Joins two parts: a name the reader let through must be one the profile knows, and setting it
    // must reach the field read back on the next line.
    EXPECT_TRUE(SetProfileSetting(profile, s[9].SettingName, s[9].SettingValue));
    EXPECT_TRUE(profile.AutoRoundOn);
    EXPECT_EQ(s[10].Wait, eScriptWait::PopupStanding);
    EXPECT_EQ(s[10].ScreenName, "TowerUnlockScreen");
    EXPECT_EQ(s[10].MaxFrames, 900u);
    EXPECT_FALSE(s[10].IfShown);
    EXPECT_TRUE(s[14].IfShown) << "a popup only some rounds open";
    EXPECT_EQ(s[11].Expectation.Screen, "WinScreen");
    EXPECT_EQ(s[11].Expectation.Shows, (std::vector<std::string>{"$50", "20 XP"}));
}

// A tap repeated until its popup stands names the popup and the control that closes any other.
TEST(PlayerScript, ReadsATapRepeatedUntilItsPopup)
{
    std::string error;
    const auto steps = ParsePlayerScript(
        R"([{"tap": "MoreGames", "until_popup": "BossFightPopUp", "closing": "Close", "max_frames": 400},
            {"tap": "MoreGames"}])",
        error);
    ASSERT_TRUE(steps) << error;
    ASSERT_EQ(steps->size(), 2u);
    const SScriptStep& retap = steps->front();
    EXPECT_EQ(retap.Action, SScriptStep::eAction::Tap);
    EXPECT_EQ(retap.TargetName, "MoreGames");
    // The popup's name goes into ScreenName, the field that popup waits and wait_screen fill too,
    // so code using a step must look at Action before giving ScreenName a meaning.
    EXPECT_EQ(retap.ScreenName, "BossFightPopUp");
    EXPECT_EQ(retap.ClosingName, "Close");
    EXPECT_EQ(retap.MaxFrames, 400u);
    // Looking at ClosingName alone is enough, because "until_popup" and "closing" are refused
    // unless they come together.
    EXPECT_TRUE(steps->back().ClosingName.empty()) << "a plain tap is tapped once";
}

// The input steps with their defaults: one frame held, ten moves, the touch lifted at the end.
TEST(PlayerScript, ReadsInputSteps)
{
    std::string error;
    const auto steps = ParsePlayerScript(R"([
        {"tap": "StartRound"},
        {"tap": [12.5, 40], "frames": 30, "pressure": 6, "max_frames": 5},
        {"tap": "Tip", "if_shown": true, "nth": 0},
        {"drag": "ZodaZuzeve", "to": [200, 150]},
        {"drag": [500, 100], "to": [300, 90], "frames": 4, "release": false},
        {"drag_to": [250, 80], "frames": 2},
        {"hover": [120, 60], "frames": 3},
        {"key": "Q"},
        {"key": "escape", "frames": 3},
        {"capture": "hud.png"}
    ])",
                                         error);
    ASSERT_TRUE(steps) << error;
    ASSERT_EQ(steps->size(), 10u);
    // A copy, because the parsed list is const and two steps are erased below.
    std::vector<SScriptStep> s = *steps;
    EXPECT_FALSE(s[0].IfShown);
    EXPECT_TRUE(s[2].IfShown);
    // -1 stands for no "nth" in the script, which keeps it apart from "nth": 0, the first place.
    EXPECT_EQ(s[0].TargetIndex, -1);
    EXPECT_EQ(s[2].TargetIndex, 0);
    // The "if_shown" tap is dropped once checked, so each later index is one less than in the
    // script: the named drag moves from 3 to 2, the drag from a point from 4 to 3, drag_to from 5
    // to 4 and hover from 6 to 5.
    s.erase(s.begin() + 2);
    using eAction = SScriptStep::eAction;
    EXPECT_EQ(s[0].Action, eAction::Tap);
    EXPECT_EQ(s[0].TargetName, "StartRound");
    EXPECT_EQ(s[0].Frames, 1u);
    EXPECT_EQ(s[0].Pressure, 1.0f);
    EXPECT_EQ(s[0].MaxFrames, SScriptStep::DefaultInputMaxFrames);
    EXPECT_TRUE(s[1].TargetName.empty());
    EXPECT_EQ(s[1].X, 12.5f);
    EXPECT_EQ(s[1].Y, 40.0f);
    EXPECT_EQ(s[1].Frames, 30u);
    EXPECT_EQ(s[1].Pressure, 6.0f);
    EXPECT_EQ(s[1].MaxFrames, 5u);
    EXPECT_EQ(s[2].Action, eAction::Drag);
    EXPECT_EQ(s[2].TargetName, "ZodaZuzeve");
    EXPECT_EQ(s[2].Frames, SScriptStep::DefaultDragFrames);
    EXPECT_TRUE(s[2].Release);
    EXPECT_EQ(s[2].ToX, 200.0f);
    EXPECT_EQ(s[2].ToY, 150.0f);
    EXPECT_EQ(s[3].X, 500.0f);
    EXPECT_FALSE(s[3].Release);
    EXPECT_EQ(s[4].Action, eAction::DragTo);
    EXPECT_EQ(s[4].ToX, 250.0f);
    EXPECT_EQ(s[4].Frames, 2u);
    EXPECT_EQ(s[5].Action, eAction::Hover);
    // A hover's point is kept in ToX and ToY, like the end of a drag, while a tap's point is kept
    // in X and Y.
    EXPECT_EQ(s[5].ToX, 120.0f);
    EXPECT_EQ(s[5].ToY, 60.0f);
    EXPECT_EQ(s[5].Frames, 3u);
    // With the hover gone too, the indexes are now two less than in the script: "Q" moves from 7
    // to 5, "escape" from 8 to 6 and the capture from 9 to 7.
    s.erase(s.begin() + 5);
    EXPECT_EQ(s[5].Action, eAction::Key);
    EXPECT_EQ(s[5].KeyCode, 'q') << "keys arrive as the platform names them, lower case";
    // 27 is the ASCII code of escape, so named keys and single characters share the one field.
    EXPECT_EQ(s[6].KeyCode, 27);
    EXPECT_EQ(s[6].Frames, 3u);
    EXPECT_EQ(s[7].Action, eAction::Capture);
    EXPECT_EQ(s[7].File, "hud.png");
}

// Each row pairs a script with its message, which fixes the wording, the step named and, where a
// script breaks two rules, which check speaks first. The "build" row spells out the accepted kinds
// of step, so it has to change along with them.
TEST(PlayerScript, RefusesBadScriptsNamingTheStep)
{
    const struct
    {
        // Several numbers near the end are ones that a plain cut to 32 bits would turn into good
        // values: 4294967314 is 2^32 + 18 and would become co-op message 18, which exists, and
        // 4294967297 would become round 1. Others pass the range of a float, whose largest value
        // is about 3.4e38: 1e39 does not fit, while 1e30 would and is refused as a coordinate by
        // the limit of 1000000.
        const char* text;
        // Null where the words come from the JSON reader, as for "lives": 1e30; then only the
        // step's prefix is checked.
        const char* error;
    } cases[] = {
        {"", "a script is a JSON list of steps"},
        {R"({"wait": "won"})", "a script is a JSON list of steps"},
        {R"(["start_round", "jump"])", "step 2: unknown step \"jump\""},
        {R"([{"wait": "soon"}])",
         "step 1: \"wait\" takes round_started, round_ended, won, lost, frames, popup or popup_gone, not "
         "\"soon\""},
        {R"([{"wait": "won", "round": 2}])", "step 1: \"round\" goes only with round_started or round_ended"},
        {R"([{"wait": "frames"}])", "step 1: \"frames\" goes with, and only with, \"wait\": \"frames\""},
        {R"([{"wait": "won", "frames": 3}])",
         "step 1: \"frames\" goes with, and only with, \"wait\": \"frames\""},
        {R"([{"wait": "frames", "frames": 0}])", "step 1: \"frames\" takes a count of frames from 1"},
        {R"([{"wait": "won", "max_frames": -5}])", "step 1: \"max_frames\" takes a count of frames from 1"},
        {R"([{"wait": "won", "until": 3}])", "step 1: unknown key \"until\""},
        {R"([{"expect": {}}])", "step 1: \"expect\" checks nothing"},
        {R"([{"expect": {"towers": 2}, "side": 2}])", "step 1: \"side\" is 0 or 1"},
        {R"([{"start_round": false}])", "step 1: \"start_round\" takes true"},
        {R"([{"start_round": true, "frames": 3}])", "step 1: unknown key \"frames\""},
        {R"([{"expect": {"towers": 2}, "side": 0, "until": 1}])", "step 1: unknown key \"until\""},
        {R"([{"expect": {"result": "draw"}}])", "step 1: \"result\" is won, lost or none, not \"draw\""},
        {R"([{"expect": {"score": 3}}])", "step 1: unknown key \"score\""},
        {R"([{"expect": {"shows": ["$50"]}}])", "step 1: \"shows\" goes with \"screen\""},
        {R"([{"wait": "popup"}])",
         "step 1: \"screen\" goes with, and only with, \"wait\": \"popup\" or \"popup_gone\""},
        {R"([{"wait": "won", "screen": "WinScreen"}])",
         "step 1: \"screen\" goes with, and only with, \"wait\": \"popup\" or \"popup_gone\""},
        {R"([{"build": "TestTower"}])",
         "step 1: a step is \"start_round\", \"fast_forward\", \"dump_tiles\", \"print_code\", "
         "\"save_to_cloud\", or an object "
         "with \"start_round\", \"wait\", \"wait_screen\", "
         "\"expect\", \"setting\", \"place\", \"fast_forward\", \"tap\", \"drag\", \"drag_to\", "
         "\"hover\", \"key\", \"type\", \"capture\", \"partner\", \"sent\", \"built\", \"set_clock\", "
         "\"advance_clock\" or \"open_popup\""},
        {R"([{"type": ""}])", "step 1: \"type\" takes a text"},
        {R"([{"hover": "Pause"}])", "step 1: \"hover\" takes a point [x, y]"},
        {R"([{"hover": [1, 2], "release": true}])", "step 1: unknown key \"release\""},
        {R"([{"expect": {"puffets": -1}}])", "step 1: \"puffets\" takes a whole number from 0 to 2147483647"},
        {R"([{"wait_screen": ""}])", "step 1: \"wait_screen\" takes a screen's name"},
        {R"([{"wait_screen": "MainMenuScreen", "frames": 3}])", "step 1: unknown key \"frames\""},
        {R"([{"built": 7, "fields": []}])", "step 1: unknown key \"fields\""},
        {R"([{"tap": ""}])", "step 1: \"tap\" takes a control's name or a point [x, y]"},
        {R"([{"tap": [1, 2, 3]}])", "step 1: \"tap\" takes a point [x, y]"},
        {R"([{"tap": "Pause", "to": [1, 2]}])", "step 1: unknown key \"to\""},
        {R"([{"tap": [1, 2], "if_shown": true}])", "step 1: \"if_shown\" goes with a control's name"},
        {R"([{"tap": [1, 2], "nth": 0}])", "step 1: \"nth\" goes with a control's name"},
        {R"([{"tap": "MoreGames", "until_popup": "BossFightPopUp"}])",
         "step 1: \"until_popup\" and \"closing\" go together"},
        {R"([{"tap": "MoreGames", "closing": "Close"}])", "step 1: \"until_popup\" and \"closing\" go together"},
        {R"([{"tap": "MoreGames", "until_popup": "", "closing": "Close"}])",
         "step 1: \"until_popup\" takes a popup's name and \"closing\" a control's name"},
        {R"([{"tap": "MoreGames", "until_popup": "BossFightPopUp", "closing": "Close", "if_shown": true}])",
         "step 1: \"until_popup\" does not go with \"if_shown\""},
        {R"([{"drag": "MoreGames", "to": [1, 2], "closing": "Close"}])", "step 1: unknown key \"closing\""},
        {R"([{"tap": "Invite", "nth": -1}])", "step 1: \"nth\" takes a place from 0 to 99"},
        {R"([{"wait": "won", "if_shown": true}])",
         "step 1: \"if_shown\" goes with a control's name or a popup"},
        {R"([{"tap": "Pause", "pressure": 0}])", "step 1: \"pressure\" takes a number above 0, up to 1000"},
        {R"([{"tap": "Pause", "pressure": 1e30}])",
         "step 1: \"pressure\" takes a number above 0, up to 1000"},
        {R"([{"drag": "ZodaZuzeve"}])", "step 1: \"drag\" needs \"to\""},
        {R"([{"drag": [1, 2], "to": 5}])", "step 1: \"to\" takes a point [x, y]"},
        {R"([{"drag_to": [1, 2], "pressure": 2}])", "step 1: unknown key \"pressure\""},
        {R"([{"drag": [1, 2], "to": [3, 4], "frames": 0}])",
         "step 1: \"frames\" takes a count of frames from 1"},
        {R"([{"key": "qq"}])",
         "step 1: \"key\" takes one character or escape, space, return, tab or backspace, not \"qq\""},
        {R"([{"key": " "}])",
         "step 1: \"key\" takes one character or escape, space, return, tab or backspace, not \" \""},
        {R"([{"capture": ""}])", "step 1: \"capture\" takes a file name"},
        {R"([{"setting": "Volume", "value": true}])", "step 1: no profile setting \"Volume\""},
        {R"([{"setting": "AutoRoundOn"}])", "step 1: \"setting\" needs a \"value\""},
        {R"([{"place": "TestTower", "x": 10}])", "step 1: \"place\" needs \"x\" and \"y\""},
        {R"([{"place": "", "x": 10, "y": 20}])", "step 1: \"place\" takes a tower type"},
        {R"([{"place": "TestTower", "x": 10, "y": 20, "upgrades": 2}])", "step 1: unknown key \"upgrades\""},
        {R"([{"partner": 99}])", "step 1: no co-op message 99"},
        {R"([{"partner": 19, "fields": [1, 2.5]}])",
         "step 1: the fields of co-op message 19 do not match its record"},
        {R"([{"sent": 19, "ok": true}])", "step 1: unknown key \"ok\""},
        // Numbers beyond what their field holds.
        {R"([{"partner": 18, "fields": [1e30, 2, 60, -40, 7, -1, []]}])",
         "step 1: the fields of co-op message 18 do not match its record: a number does not fit its field"},
        {R"([{"partner": 18, "fields": [1.5, 2, 60, -40, 7, -1, []]}])",
         "step 1: the fields of co-op message 18 do not match its record: a number does not fit its field"},
        {R"([{"partner": 18, "fields": [1, -2, 60, -40, 7, -1, []]}])",
         "step 1: the fields of co-op message 18 do not match its record: a number does not fit its field"},
        {R"(["start_round", {"partner": 18, "fields": [1, 2, 1e39, -40, 7, -1, [3e9]]}])",
         "step 2: the fields of co-op message 18 do not match its record: a number does not fit its field"},
        {R"([{"partner": 18, "fields": [1, 2, 60, -40, 7, -1, [4294967296]]}])",
         "step 1: the fields of co-op message 18 do not match its record: a number does not fit its field"},
        {R"([{"partner": 4294967314}])",
         "step 1: \"partner\" takes a whole number from -2147483648 to 2147483647"},
        {R"([{"built": -3000000000}])",
         "step 1: \"built\" takes a whole number from -2147483648 to 2147483647"},
        {R"([{"expect": {"round": 4294967297}}])",
         "step 1: \"round\" takes a whole number from -2147483648 to 2147483647"},
        {R"([{"expect": {"lives": 1e30}}])", nullptr},
        {R"([{"expect": {"cash": 1e300}}])",
         "step 1: \"cash\" takes a number from -1000000000000000 to 1000000000000000"},
        {R"([{"place": "TestTower", "x": 1e30, "y": 20}])",
         "step 1: \"x\" takes a number from -1000000 to 1000000"},
        {R"([{"drag": [1, 2], "to": [3, -1e39]}])", "step 1: \"to\" takes a number from -1000000 to 1000000"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Declared inside the loop so that a message left by the row before cannot pass for this
        // row's.
        std::string error;
        EXPECT_FALSE(ParsePlayerScript(c.text, error));
        // In the second branch, rfind from position 0 can match only at the very start, so a
        // result of 0 means that the message begins with the prefix.
        if (c.error)
            EXPECT_EQ(error, c.error);
        else
            EXPECT_EQ(error.rfind("step 1: ", 0), 0u) << "refused with the reader's words: " << error;
    }
    // A value of the wrong type is refused with the reader's words, still naming the step.
    std::string error;
    // The good step in front shows that the count follows the list: the bad one must be named step
    // 2.
    EXPECT_FALSE(ParsePlayerScript(R"(["start_round", {"expect": {"round": "three"}}])", error));
    EXPECT_EQ(error.rfind("step 2: ", 0), 0u) << error;
}

// A cash change is what the step before it gained or spent: only what was asked is checked.
TEST(PlayerScript, ReadsACashChangeBesideTheOtherChecks)
{
    std::string error;
    const auto steps =
        ParsePlayerScript(R"([{"tap": "FirstUpgrade"}, {"expect": {"cash_change": -110}}])", error);
    ASSERT_TRUE(steps) << error;
    const SScriptExpectation& expect = (*steps)[1].Expectation;
    EXPECT_EQ(expect.CashChange, -110.0);
    // Checks the script leaves out must hold nothing, not a zero: a Cash of 0 would read as a
    // demand that the player has no cash.
    EXPECT_FALSE(expect.Cash);
    EXPECT_FALSE(expect.Result);

    EXPECT_FALSE(ParsePlayerScript(R"([{"expect": {"cash_change": "all"}}])", error));
    EXPECT_EQ(error.rfind("step 1: ", 0), 0u) << error;
}

TEST(PlayerScript, ReadsTheProfilesCurrencies)
{
    std::string error;
    const auto steps = ParsePlayerScript(R"([{"expect": {"zedezo_money": 1500, "tokens": 12}}])", error);
    ASSERT_TRUE(steps) << error;
    const SScriptExpectation& expect = (*steps)[0].Expectation;
    EXPECT_EQ(expect.ZedezoMoney, 1500);
    EXPECT_EQ(expect.Tokens, 12);
    // The profile's currencies have fields of their own, so asking for them must not switch on the
    // check of the cash in the game.
    EXPECT_FALSE(expect.Cash);

    EXPECT_FALSE(ParsePlayerScript(R"([{"expect": {"zedezo_money": "lots"}}])", error));
    EXPECT_EQ(error.rfind("step 1: ", 0), 0u) << error;
}

TEST(PlayerScript, ReadsTheAgentsOwnedByTowerTypeAndRefusesOtherNames)
{
    std::string error;
    const auto steps =
        ParsePlayerScript(R"([{"expect": {"inventory": {"MeerkatSpy": 2, "PontoonPro": 0}}}])", error);
    ASSERT_TRUE(steps) << error;
    // A count of 0 is kept as a check of its own, that no PontoonPro is owned, and is not dropped
    // as if nothing had been asked.
    EXPECT_EQ((*steps)[0].Expectation.Inventory,
              (std::vector<std::pair<std::string, int64_t>>{{"MeerkatSpy", 2}, {"PontoonPro", 0}}));
    // In turn: an inventory that checks nothing, a name that only begins like a known type, a
    // count below 0, and a text where a number belongs. Each is the value of "expect" and is
    // wrapped into a one-step script below.
    for (const char* bad : {R"({"inventory": {}})", R"({"inventory": {"Meerkat": 1}})",
                            R"({"inventory": {"MeerkatSpy": -1}})", R"({"inventory": {"MeerkatSpy": "two"}})"})
    {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParsePlayerScript(std::string(R"([{"expect": )") + bad + "}]", error));
        EXPECT_EQ(error.rfind("step 1: ", 0), 0u) << error;
    }
}

// Premium upgrades by product id and level-up counts by tower type; an unknown tower or a count
// outside 0-8 is refused.
TEST(PlayerScript, ReadsPremiumUpgradesAndLevelUpCounts)
{
    std::string error;
    const auto steps = ParsePlayerScript(
        R"([{"expect": {"premium": {"zlt5healthybananas": true, "zlt5biggerbeacons": false},
            "levelups": {"VuduzuVod": 8}}}])",
        error);
    ASSERT_TRUE(steps) << error;
    const SScriptExpectation& expect = (*steps)[0].Expectation;
    // The pairs come out ordered by key and not as written: the script names zlt5healthybananas
    // first, yet zlt5biggerbeacons is expected in front.
    EXPECT_EQ(expect.Premium, (std::vector<std::pair<std::string, bool>>{{"zlt5biggerbeacons", false},
                                                                          {"zlt5healthybananas", true}}));
    // The tower's name is already turned into its TowerType value here, which is why an unknown
    // name can be refused while reading. 8 is the highest count allowed.
    EXPECT_EQ(expect.LevelUps, (std::vector<std::pair<uint64_t, int32_t>>{{TowerType::VuduzuVod, 8}}));
    // An unknown tower, a count one past the limit, and a number where only true or false is
    // taken: 1 does not pass for true.
    for (const char* text : {R"([{"expect": {"levelups": {"NoSuchTower": 1}}}])",
                             R"([{"expect": {"levelups": {"VuduzuVod": 9}}}])",
                             R"([{"expect": {"premium": {"zlt5healthybananas": 1}}}])"})
    {
        EXPECT_FALSE(ParsePlayerScript(text, error)) << text;
        EXPECT_EQ(error.rfind("step 1: ", 0), 0u) << error;
    }
}

// The clock steps and the profile's values at JSON pointers, read and refused before the launch.
TEST(PlayerScript, ReadsClockStepsAndProfileValuesRefusingBadForms)
{
    std::string error;
    const auto steps = ParsePlayerScript(
        R"([{"set_clock": "2026-03-02T13:00:00Z"}, {"advance_clock": "90m"}, {"advance_clock": "25h"},
            {"advance_clock": "-2d"}, {"expect": {"profile": {"/Bosses/BossIndex": 1, "/Quests/QuestProgress/0/Name": "q"},
            "tokens": 3}}])",
        error);
    ASSERT_TRUE(steps) << error;
    ASSERT_EQ(steps->size(), 5u);
    EXPECT_EQ((*steps)[0].Action, SScriptStep::eAction::SetClock);
    // Milliseconds since the Unix epoch: 1772409600 s up to that day's midnight plus 46800 s for
    // 13 hours, times 1000.
    EXPECT_EQ((*steps)[0].ClockMS, 1772456400000);
    // That is 5400000, 90000000 and -172800000 ms. ClockMS holds an instant for set_clock but a
    // signed span for advance_clock, so Action decides how it is read.
    const int64_t spans[] = {90 * 60'000LL, 25 * 3'600'000LL, -2 * 86'400'000LL};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ((*steps)[i + 1].Action, SScriptStep::eAction::AdvanceClock);
        EXPECT_EQ((*steps)[i + 1].ClockMS, spans[i]);
    }
    const SScriptExpectation& expect = (*steps)[4].Expectation;
    ASSERT_EQ(expect.Profile.size(), 2u);
    EXPECT_EQ(expect.Profile[0].first, "/Bosses/BossIndex");
    EXPECT_EQ(expect.Profile[0].second.get_int64(), 1);
    EXPECT_EQ(expect.Tokens, 3) << "beside the other checks, in the one step";

    // The instants fail for a day February does not have, a space in place of the T, and an offset
    // in place of Z. The spans fail for a missing unit, a fraction, a plus sign and sheer size:
    // 99999999999 days are about 8.64e18 ms, which 64 bits could still hold, so the reader's limit
    // is tighter than the type's.
    const struct
    {
        const char* text;
        // Of the two bad pointers, one lacks the leading slash, and the other has "~2", where a
        // JSON pointer allows only "~0" and "~1" after a tilde.
        const char* error;
    } refused[] = {
        {R"([{"set_clock": "2026-02-30T13:00:00Z"}])",
         "step 1: \"set_clock\" takes a UTC instant such as \"2026-03-02T13:00:00Z\", not "
         "\"2026-02-30T13:00:00Z\""},
        {R"([{"set_clock": "2026-03-02 13:00:00"}])",
         "step 1: \"set_clock\" takes a UTC instant such as \"2026-03-02T13:00:00Z\", not \"2026-03-02 "
         "13:00:00\""},
        {R"(["start_round", {"set_clock": "2026-03-02T13:00:00+01:00"}])",
         "step 2: \"set_clock\" takes a UTC instant such as \"2026-03-02T13:00:00Z\", not "
         "\"2026-03-02T13:00:00+01:00\""},
        {R"([{"advance_clock": "90"}])",
         "step 1: \"advance_clock\" takes a span such as \"90m\", \"25h\" or \"-2d\", not \"90\""},
        {R"([{"advance_clock": "1.5h"}])",
         "step 1: \"advance_clock\" takes a span such as \"90m\", \"25h\" or \"-2d\", not \"1.5h\""},
        {R"([{"advance_clock": "+2d"}])",
         "step 1: \"advance_clock\" takes a span such as \"90m\", \"25h\" or \"-2d\", not \"+2d\""},
        {R"([{"advance_clock": "99999999999d"}])",
         "step 1: \"advance_clock\" takes a span such as \"90m\", \"25h\" or \"-2d\", not \"99999999999d\""},
        {R"([{"advance_clock": "2d", "frames": 1}])", "step 1: unknown key \"frames\""},
        {R"([{"expect": {"profile": {"Bosses/BossIndex": 1}}}])",
         "step 1: \"profile\" takes JSON pointers such as \"/Bosses/BossIndex\", not \"Bosses/BossIndex\""},
        {R"([{"expect": {"profile": {"/Bosses~2": 1}}}])",
         "step 1: \"profile\" takes JSON pointers such as \"/Bosses/BossIndex\", not \"/Bosses~2\""},
        {R"([{"expect": {"profile": {}}}])", "step 1: \"profile\" checks nothing"},
    };
    for (const auto& row : refused)
    {
        // The one error string serves all rows, but no two rows expect the same message, so a
        // stale one would fail the comparison.
        EXPECT_FALSE(ParsePlayerScript(row.text, error)) << row.text;
        EXPECT_EQ(error, row.error);
    }
    EXPECT_FALSE(ParsePlayerScript(R"([{"expect": {"profile": ["/Bosses"]}}])", error));
    EXPECT_EQ(error.rfind("step 1: ", 0), 0u) << error;
}

TEST(PlayerScript, FindsValuesAtJSONPointers)
{
    json_spirit::mValue root;
    // The keys exercise the pointer's escapes: "a/b" is reached as a~1b, "m~n" as m~0n, and the
    // empty key by "/" alone, a separator with an empty name after it.
    ASSERT_TRUE(json_spirit::read(R"({"Bosses": {"BossIndex": 2}, "a/b": {"m~n": [10, 20]}, "": 5})", root));
    const struct
    {
        const char* pointer;
        const char* found; // JSON text; null for nothing there
    } cases[] = {
        {"/Bosses/BossIndex", "2"},       {"/a~1b/m~0n/1", "20"},    {"/", "5"},
        {"/a~1b/m~0n/01", nullptr},       {"/a~1b/m~0n/2", nullptr}, {"/Bosses/Nope", nullptr},
        {"/Bosses/BossIndex/0", nullptr}, {"Bosses", nullptr},
    };
    // The misses must give null and not throw: "01" is no index because of its leading zero, 2 is
    // past a list of two, "Nope" is no key, a number has nothing under it to step into, and
    // "Bosses" lacks the leading slash.
    for (const auto& row : cases)
    {
        const json_spirit::mValue* value = FindAtJSONPointer(root, row.pointer);
        // Writing the value back as JSON lets one comparison serve any type. The word for a miss
        // cannot be mistaken for a found string, which would be written with its quotes.
        EXPECT_EQ(value ? json_spirit::write(*value) : std::string("nothing"),
                  row.found ? row.found : "nothing")
            << row.pointer;
    }
    // The empty pointer names the whole document. Comparing addresses shows that the result points
    // into the caller's tree and is no copy, so it must not outlive root.
    EXPECT_EQ(FindAtJSONPointer(root, ""), &root);
}

// One script drives both games of a co-op pair: a step may name the side it is played on.
TEST(PlayerScript, ReadsTheSideOfAStepAndTheTowersExpected)
{
    std::string error;
    const auto steps =
        ParsePlayerScript(R"([{"expect": {"towers": 2}, "side": 1}, {"place": "BombTower", "x": 1, "y": 2},
                              {"start_round": true, "side": 0, "max_frames": 40}])",
                          error);
    ASSERT_TRUE(steps) << error;
    EXPECT_EQ((*steps)[0].Side, 1);
    EXPECT_EQ((*steps)[0].Expectation.Towers, 2);
    // No side named must stay apart from side 0, which the next step asks for by number.
    EXPECT_FALSE((*steps)[1].Side);
    // The object form gives the same action as the bare word; it is needed here to carry a side
    // and a frame limit.
    EXPECT_EQ((*steps)[2].Action, SScriptStep::eAction::StartRound);
    EXPECT_EQ((*steps)[2].Side, 0);
    EXPECT_EQ((*steps)[2].MaxFrames, 40u);
}

// Only a regular file of a script's size is read.
TEST(PlayerScript, NamesAFileItCannotRead)
{
    std::string error;
    EXPECT_FALSE(ReadPlayerScript("/nonexistent/steps.json", error));
    EXPECT_EQ(error, "/nonexistent/steps.json: cannot be read");

    TempFolder folder;
    // A folder exists and on Linux can even be opened for reading, so it needs a check, and a
    // message, other than that for a missing file.
    EXPECT_FALSE(ReadPlayerScript(folder.Path(), error));
    EXPECT_EQ(error, folder.Path() + ": is not a regular file");
    const std::string huge = folder / "huge.json";
    // The brackets bring the file to 1048578 bytes, two over the limit, and the text is
    // well-formed JSON, so only its size can earn this message.
    folder.Write("huge.json", "[" + std::string(MaxScriptFileBytes, ' ') + "]");
    EXPECT_FALSE(ReadPlayerScript(huge, error));
    EXPECT_EQ(error, huge + ": is larger than a script may be (1048576 bytes)");
    folder.Write("steps.json", R"(["start_round"])");
    // The same folder with a small regular file shows that the refusals above come from the files
    // and not from the place.
    EXPECT_TRUE(ReadPlayerScript(folder / "steps.json", error)) << error;
}
