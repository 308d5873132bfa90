/*
 * Feeds JSON text to ParsePlayerScript and checks both outcomes for open_popup steps: a list of
 * steps for good text, or a false result with the reason in the error string. One test reads the
 * parsed steps back field by field, the other walks a table of bad scripts. Both stay with the
 * parsing; no popup is opened.
 */
#include "Game/Simulation/PlayerScript.h"

#include <gtest/gtest.h>

#include <string>

// An open_popup step keeps the popup's name and its data; the data keys are the popup's own.
TEST(ScriptedPopups, ReadsOpenPopupStepsWithThePopupsDataKeys)
{
    std::string error;
    const auto steps = ParsePlayerScript(R"([
        {"open_popup": "SettingsScreen"},
        {"open_popup": "AlertScreen", "data": {"text": "Scripted note", "title": "Note"}},
        {"open_popup": "AlertScreen", "data": {}}
    ])",
                                         error);
    ASSERT_TRUE(steps) << error;
    ASSERT_EQ(steps->size(), 3u);
    EXPECT_EQ((*steps)[0].Action, SScriptStep::eAction::OpenPopup);
    EXPECT_EQ((*steps)[0].ScreenName, "SettingsScreen");
    // A step without "data" reads like one with an empty object: both leave PopupData empty, as
    // the third step shows.
    EXPECT_TRUE((*steps)[0].PopupData.empty());
    EXPECT_EQ((*steps)[1].ScreenName, "AlertScreen");
    EXPECT_EQ((*steps)[1].PopupData.at("text").get_str(), "Scripted note");
    EXPECT_EQ((*steps)[1].PopupData.at("title").get_str(), "Note");
    EXPECT_TRUE((*steps)[2].PopupData.empty());
}

// Messages count steps from 1, so the bad popup behind "start_round" is reported as step 2.
TEST(ScriptedPopups, RefusesBadDataNamingTheStep)
{
    const struct
    {
        const char* text;
        // Null where the JSON reader words the refusal; then only the "step 1: " in front is
        // compared.
        const char* error;
    } cases[] = {
        {R"(["start_round", {"open_popup": "AlertScreen", "data": {"text": 3}}])",
         "step 2: the data key \"text\" of AlertScreen takes a text"},
        {R"([{"open_popup": "AlertScreen", "data": {"colour": "red"}}])",
         "step 1: AlertScreen reads no data key \"colour\""},
        {R"([{"open_popup": "SettingsScreen", "data": {"text": "x"}}])",
         "step 1: SettingsScreen reads no data key \"text\""},
        {R"([{"open_popup": ""}])", "step 1: \"open_popup\" takes a screen's name"},
        {R"([{"open_popup": "AlertScreen", "max_frames": 3}])", "step 1: unknown key \"max_frames\""},
        {R"([{"open_popup": "AlertScreen", "data": ["text"]}])", nullptr},
        {R"([{"open_popup": 7}])", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(ParsePlayerScript(c.text, error));
        if (c.error)
            EXPECT_EQ(error, c.error);
        else
            EXPECT_EQ(error.rfind("step 1: ", 0), 0u) << "refused with the reader's words: " << error;
    }
}
