/*
 * Runs CheckSoundSets over small asset trees built in a temporary folder and compares the issues
 * it reports. The table varies only the menu set, while the global and game sets stay fixed, so an
 * unexpected message can be traced to the menu entry under test.
 */
#include "skylint/SoundLint.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
// Joins path and message into one string, so a test can check both which file is blamed and why.
std::vector<std::string> SoundMessages(const TempFolder& root)
{
    std::vector<SLintIssue> issues;
    CheckSoundSets(root.Path(), issues);
    std::vector<std::string> messages;
    for (const SLintIssue& issue : issues)
        messages.push_back(issue.path + ": " + issue.message);
    return messages;
}
} // namespace

// Each case writes the menu set over a global set of TAP (tap.wav) and a game set of HIT (hit.wav).
TEST(SoundLintTest, ReportsBrokenEntriesMissingFilesAndSharedFiles)
{
    struct SCase
    {
        const char* menuSet;
        const char* problem; // part of the one message expected; null: none
    };
    // A file may not be listed twice among sets that are loaded together, even within one entry,
    // as the doubled chest.wav shows. An entry needs a name, a number and an array of file names;
    // that array may be empty, as for SPIN.
    const SCase cases[] = {
        {R"({"SFX": [["CHEST", 0.5, ["chest.wav"]], ["SPIN", 0, []]]})", nullptr},
        {R"({"SFX": [["CHEST", 0.5, ["chest.wav"]], ["HIT", 0, ["hit.wav"]]]})", nullptr}, // never loaded together
        {R"({"SFX": [["CHEST", 0.5, ["tap.wav"]]]})", "tap.wav is already listed by TAP"},
        {R"({"SFX": [["CHEST", 0.5, ["chest.wav", "chest.wav"]]]})", "chest.wav is already listed by CHEST"},
        {R"({"SFX": [["CHEST", 0.5, ["gone.wav"]]]})", "no sound file Assets/Audio/gone.wav"},
        {R"({"SFX": [["CHEST", "soon", ["chest.wav"]]]})", "an entry must be"},
        {R"({"SFX": [["CHEST", 0.5]]})", "an entry must be"},
        {R"({"SFX": [["CHEST", 0.5, [1]]]})", "an entry must be"},
        {R"({"Sounds": []})", "\"SFX\" must be an array"},
        {"[]", "must be a JSON object"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.menuSet);
        // A new folder for each case keeps the files of one case from affecting the next.
        TempFolder root;
        // gone.wav is left out on purpose for the missing-file case. Four bytes are enough
        // content, since the cases without a problem pass with them.
        for (const char* sound : {"tap.wav", "hit.wav", "chest.wav"})
            root.Write(std::string("Assets/Audio/") + sound, "RIFF");
        root.Write("Assets/JSON/Audio/global.json", R"({"SFX": [["TAP", 0.05, ["tap.wav"]]]})");
        root.Write("Assets/JSON/Audio/game_sfx.json", R"({"SFX": [["HIT", 0.05, ["hit.wav"]]]})");
        root.Write("Assets/JSON/Audio/menu_sfx.json", c.menuSet);
        const std::vector<std::string> messages = SoundMessages(root);
        if (!c.problem)
        {
            EXPECT_TRUE(messages.empty()) << messages.front();
            continue;
        }
        // Exactly one message also proves that the global and game sets raise nothing themselves,
        // and it makes the index below valid.
        ASSERT_EQ(messages.size(), 1u);
        // tap.wav is listed in both the global and the menu set, but the menu set must get the
        // blame.
        EXPECT_NE(messages[0].find("Assets/JSON/Audio/menu_sfx.json: "), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find(c.problem), std::string::npos) << messages[0];
    }
}

// The folder is left empty, so missing set files and a missing audio folder must not count as
// issues.
TEST(SoundLintTest, ATreeWithoutSoundSetsHasNothingToCheck)
{
    TempFolder root;
    EXPECT_TRUE(SoundMessages(root).empty());
}
