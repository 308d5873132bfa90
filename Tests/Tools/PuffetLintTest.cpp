/*
 * Checks CheckPuffetFiles against small packs of puffet definitions. The fixture writes a
 * consistent pack in which Blue holds two Reds, and tests use it as it is or replace its cache
 * list. The table test writes a pack of its own for each case and adds one faulty Green.puffet, so
 * no case sees the files of another.
 */
#include "skylint/PuffetLint.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
const std::string PuffetFolder = "Assets/JSON/PuffetDefinitions/";

// Builds a definition by joining text. The children are quoted file names separated by commas, and
// extra must begin with a comma because it follows the last key directly. Nothing is escaped, so
// the arguments must already be valid JSON pieces.
std::string Definition(const std::string& type, int rpe, const std::string& children,
                       const std::string& extra = "")
{
    return R"({"Type": ")" + type + R"(", "StatusImmunity": [], "DamageImmunity": [], "RPE": )" +
           std::to_string(rpe) +
           R"(, "InitialHealth": 1, "BaseSpeed": 40, "SpeedMultiplier": 0, "ChildPuffets": [)" + children +
           R"(], "SpriteFile": "puffet")" + extra + "}";
}

std::vector<std::string> PuffetMessages(const TempFolder& root)
{
    std::vector<SLintIssue> issues;
    CheckPuffetFiles(root.Path(), issues);
    std::vector<std::string> messages;
    for (const SLintIssue& issue : issues)
        messages.push_back(issue.path + ": " + issue.message);
    return messages;
}

// A pack whose Blue pops into two Reds.
struct PuffetLintTest : ::testing::Test
{
    // Blue's RPE of 3 is 1 for itself plus 1 for each Red. Changing a child or its RPE means
    // changing this number too, or the consistent pack would be reported.
    PuffetLintTest()
    {
        root.Write(PuffetFolder + "Red.puffet", Definition("Red", 1, ""));
        root.Write(PuffetFolder + "Blue.puffet", Definition("Blue", 3, R"("Red.puffet", "Red.puffet")"));
        root.Write(PuffetFolder + "CacheList.json", R"({"Files": ["Red.puffet", "Blue.puffet"]})");
    }
    TempFolder root;
};
} // namespace

TEST_F(PuffetLintTest, AcceptsAConsistentPack)
{
    EXPECT_EQ(PuffetMessages(root), std::vector<std::string>{});
}

TEST_F(PuffetLintTest, ReportsWhatThePuffetReaderWouldMisread)
{
    // The same broken text appears twice because it must give two messages: "DamageImmunity" is
    // not a known name, and the keys after "RPE" are missing. In the RPE case Green holds a Blue,
    // so 1 + 3 = 4 is wanted where 5 is written. An empty "SpriteFilesAtDamageLevels" does not
    // take the place of "SpriteFile".
    const struct
    {
        const char* file;
        std::string text;
        const char* expected;
    } cases[] = {
        {"Green.puffet", Definition("Pink", 1, ""), "must be named after its \"Type\" (Pink.puffet)"},
        {"Green.puffet", Definition("Green", 1, "", R"(, "ApplyStatus": ["Regrow"])"),
         "\"ApplyStatus\": \"Regrow\" is not a known name"},
        {"Green.puffet", R"({"Type": "Green", "StatusImmunity": [], "DamageImmunity": "Pins", "RPE": 1})",
         "the reader stops at \"InitialHealth\""},
        {"Green.puffet", R"({"Type": "Green", "StatusImmunity": [], "DamageImmunity": "Pins", "RPE": 1})",
         "\"DamageImmunity\": \"Pins\" is not a known name"},
        {"Green.puffet", Definition("Green", 2, R"("Yellow.puffet")"),
         "child \"Yellow.puffet\" does not exist"},
        {"Green.puffet", Definition("Green", 5, R"("Blue.puffet")"),
         "\"RPE\" is 5, 1 plus its children's is 4"},
        {"Green.puffet", R"({"Type": "Green", "StatusImmunity": [], "DamageImmunity": [], "RPE": 1,
            "InitialHealth": 1, "BaseSpeed": 40, "SpeedMultiplier": 0, "ChildPuffets": [],
            "SpriteFilesAtDamageLevels": []})",
         "the reader stops at \"SpriteFile\""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        TempFolder pack;
        pack.Write(PuffetFolder + "CacheList.json", R"({"Files": ["Blue.puffet", "Red.puffet"]})");
        pack.Write(PuffetFolder + "Red.puffet", Definition("Red", 1, ""));
        pack.Write(PuffetFolder + "Blue.puffet", Definition("Blue", 3, R"("Red.puffet", "Red.puffet")"));
        pack.Write(PuffetFolder + c.file, c.text);
        const std::vector<std::string> messages = PuffetMessages(pack);
        // One fault can lead to several messages, so the expected one may stand anywhere in the
        // list.
        const bool found = std::any_of(messages.begin(), messages.end(),
                                       [&](const std::string& message)
                                       { return message.find(c.expected) != std::string::npos; });
        EXPECT_TRUE(found) << testing::PrintToString(messages);
    }
}

TEST_F(PuffetLintTest, TheCacheListNamesExistingFiles)
{
    // Overwrites the fixture's list. Blue is no longer named, yet the single message is about
    // Grey: a listed file must exist, but an existing file need not be listed.
    root.Write(PuffetFolder + "CacheList.json", R"({"Files": ["Red.puffet", "Grey.puffet"]})");
    EXPECT_EQ(PuffetMessages(root),
              std::vector<std::string>{PuffetFolder + "CacheList.json: lists \"Grey.puffet\", which does "
                                                "not exist"});
}
