/*
 * Checks that each listed language has a tile, loads, and has texts its fonts can draw and its
 * callers can format. CheckLanguages loads the languages through the game's own localisation code,
 * then compares their texts with the characters in the built font files and with the English
 * entries. The character sets are read once per atlas and shared between languages. Issues are
 * collected in the caller's list, so one broken language does not hide the others.
 */
#include "LocLint.h"

#include "Game/Screens/MainMenu/LanguageScreen.h"
#include "Loc/Loc.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "Utilities/StringHelper.h"
#include "common/ToolFiles.h"
#include "skyloc/LocCompiler.h"

#include <utf8.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

namespace
{
constexpr const char* LanguageList = "Assets/Loc/Languages.xml";

// The characters an atlas holds, from its font file of every size class the build wrote.
std::set<uint32_t> AtlasCharacters(const fs::path& root, const std::string& atlas)
{
    static constexpr std::string_view CharId = "<char id=\"";
    std::set<uint32_t> characters;
    std::error_code error;
    // With the error code, a missing fonts folder gives an empty set instead of an exception.
    for (const auto& folder : fs::directory_iterator(root / "Assets/Fonts", error))
    {
        const fs::path file = folder.path() / (atlas + ".fnt");
        if (!fs::exists(file))
            continue;
        const std::string text = ToolFiles::ReadAll(file);
        // The number starts right behind the marker and strtoul stops at the closing quote, so
        // <char id="65" yields 65.
        for (size_t at = text.find(CharId); at != std::string::npos; at = text.find(CharId, at + 1))
            characters.insert(
                static_cast<uint32_t>(std::strtoul(text.c_str() + at + CharId.size(), nullptr, 10)));
    }
    return characters;
}

// Reports at most one issue per text and atlas, as it stops at the first character that is
// lacking.
void CheckCharacters(const std::string& where, const SLocText& text, const std::set<uint32_t>& characters,
                     const std::string& atlas, std::vector<SLintIssue>& issues)
{
    try
    {
        for (auto it = text.text.begin(); it != text.text.end();)
        {
            // Decodes one character and moves the iterator past it; malformed or truncated UTF-8
            // throws, which ends up in the handler below.
            const uint32_t character = utf8::next(it, text.text.end());
            if (character != '\n' && !characters.count(character))
            {
                issues.push_back({where, "'" + text.id + "' uses the character U+" +
                                             StringHelper::Format("%04X", character) + ", which the atlas '" +
                                             atlas + "' lacks"});
                return;
            }
        }
    }
    catch (const utf8::exception&)
    {
        issues.push_back({where, "'" + text.id + "' is not valid UTF-8"});
    }
}

// A text the language brings itself: English's own, or a translation rather than the English fill-in.
bool IsOwnText(const SLocText& text, const CLoc& loc)
{
    // Comparing addresses recognises an entry that belongs to the default language itself. Another
    // language's text equal to the English one counts as filled in, which avoids repeating the
    // English issues for it.
    const SLocText* english = loc.GetTextEntry(text.id, loc.GetDefaultLanguage());
    return !english || english == &text || english->text != text.text;
}

void CheckSignature(const std::string& where, const SLocText& text, const CLoc& loc,
                    std::vector<SLintIssue>& issues)
{
    const SLocText* english = loc.GetTextEntry(text.id, loc.GetDefaultLanguage());
    std::vector<std::string> own;
    std::vector<std::string> expected;
    // The lists are compared element by element, so the order of the conversions matters as well
    // as their number. Texts whose conversions cannot be extracted are skipped.
    if (english && english != &text && ExtractConversions(text.text, own) &&
        ExtractConversions(english->text, expected) && own != expected)
        issues.push_back({where, "'" + text.id + "' does not take the arguments of its English text"});
}
} // namespace

void CheckLanguages(const fs::path& root, const CSkyLint::SheetIndex& sheets, std::vector<SLintIssue>& issues)
{
    if (!fs::exists(root / LanguageList))
        return;
    CLinuxFileIO files;
    files.SetAssetRoot(root);
    CLoc loc(&files);
    const auto tiles = sheets.find(CLanguageScreen::Sheet);
    std::map<std::string, std::set<uint32_t>> atlases;
    for (const auto& [code, name] : loc.GetLanguageNames())
    {
        const std::string sprite = CLanguageScreen::GetLanguageSprite(code);
        if (sprite.empty() || tiles == sheets.end() || !tiles->second.count(sprite))
            issues.push_back({LanguageList, "the language '" + code + "' has no tile in the sheet " +
                                                CLanguageScreen::Sheet});
        // Has to succeed before GetLanguage is dereferenced below.
        if (!loc.LoadLanguage(code, false))
        {
            issues.push_back({LanguageList, "the language '" + code + "' does not load"});
            continue;
        }
        const SLanguage& language = *loc.GetLanguage(code, false);
        const std::string where = "Assets/Loc/" + language.file + ".xml";
        // A set, because several font entries may share one atlas file, which then needs checking
        // only once.
        std::set<std::string> fontFiles;
        for (const SLocalisedFontInfo& font : language.fonts)
            fontFiles.insert(font.file);
        for (const std::string& atlas : fontFiles)
        {
            // Only the first language to use an atlas inserts an entry and reads its files; later
            // ones find the set filled.
            auto [found, added] = atlases.try_emplace(atlas);
            if (added)
                found->second = AtlasCharacters(root, atlas);
            for (const auto& [number, text] : language.textsByNumber)
                if (IsOwnText(*text, loc))
                    CheckCharacters(where, *text, found->second, atlas, issues);
        }
        for (const auto& [number, text] : language.textsByNumber)
            CheckSignature(where, *text, loc, issues);
    }
}
