#pragma once

#include "Loc/LocalisedFontInfo.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CBaseFileIO;

namespace ticpp
{
class Element;
}

// One localised text. Its number is its position among the English ids, the same in every
// language, so the game can ask for texts by number.
struct SLocText
{
    uint16_t number = 0;
    std::string id;
    int32_t l = 0;
    std::string text;
};

// One language listed in "Languages.xml"; its texts and fonts are present only while loaded.
struct SLanguage
{
    std::string code;
    std::string file; // file name without folder and ".xml"
    std::string name; // display name
    std::string path;
    std::vector<SLocalisedFontInfo> fonts;
    bool loaded = false;
    std::map<uint16_t, std::unique_ptr<SLocText>> textsByNumber; // owns the entries
    std::map<std::string, SLocText*> textsById;
};

// Every text the player sees, by string id or by number, in the current language; English
// fills whatever a translation lacks. Main thread only.
class CLoc
{
public:
    static constexpr const char* RootFolder = "Assets/Loc/";
    static constexpr const char* DefaultLanguageCode = "en";

    // The ids the engine's own time and duration formats read: every shipped language file
    // must hold them, with integer-only patterns.
    static std::vector<std::string> RequiredTextIds();

    // Registers the languages of "Assets/Loc/Languages.xml" and loads and selects English.
    explicit CLoc(CBaseFileIO* fileIO);
    virtual ~CLoc();
    CLoc(const CLoc&) = delete;
    CLoc& operator=(const CLoc&) = delete;

    bool AddLanguages(const std::string& rootFolder);
    bool AddLanguage(std::unique_ptr<SLanguage> language);

    // Codes are matched lower-case with "_" read as "-"; a registered "zh-hans" answers
    // "zh-hans-cn". With fallback an unknown region falls back to its base language.
    SLanguage* GetLanguage(const std::string& code, bool fallback) const;
    std::map<std::string, std::string> GetLanguageNames() const;

    bool LoadLanguage(const std::string& code, bool fallback);
    bool SetLanguage(const std::string& code, bool fallback);
    // True when the language exists. Unloading the current language leaves it current but empty.
    bool UnloadLanguage(const std::string& code, bool fallback);

    // With no language given, the current one. The entry stays valid until its language is
    // unloaded or reloaded.
    const SLocText* GetTextEntry(const std::string& id, const SLanguage* language = nullptr) const;
    std::string GetText(const std::string& id, const SLanguage* language = nullptr) const;
    std::string GetText(uint32_t number, const SLanguage* language = nullptr) const;
    bool HasText(const std::string& id) const;

    // The language's font set for the device's quality class; null without a current language.
    const std::vector<SLocalisedFontInfo>* GetFontInfo(const SLanguage* language = nullptr) const;

    // "1d 2h", "5m 3s", ... from the current language's time patterns.
    std::string FormatTimeSpan(int64_t seconds) const;
    // Up to maxUnits units (at least one), largest first; zero units in between are skipped.
    std::string FormatDuration(int32_t seconds, bool shortForm, int32_t maxUnits) const;
    std::string FormatDurationLargestUnit(int32_t seconds, bool shortForm) const;

    const std::string& GetCurrentLanguageCode() const { return m_currentCode; }
    const SLanguage* GetCurrentLanguage() const { return m_current; }
    const SLanguage* GetDefaultLanguage() const { return m_default; }
    // The current language's date pattern, for callers that show dates.
    const std::string& GetDatePattern() const { return m_datePattern; }

private:
    bool ReadWholeFile(const std::string& path, std::string& text) const;
    void ParseLanguageFile(SLanguage& language, const std::string& text);
    void ReadTexts(SLanguage& language, const ticpp::Element& group);
    static void ReadFonts(SLanguage& language, const ticpp::Element& fontDefinitions);
    void AddText(SLanguage& language, const std::string& id, int32_t l, const std::string& text);
    static void ClearTexts(SLanguage& language);
    void RefreshPatterns();
    std::string FormatUnit(const char* unit, int32_t count, bool shortForm) const;

    CBaseFileIO* m_pFileIO;
    std::vector<std::unique_ptr<SLanguage>> m_languages;
    SLanguage* m_current = nullptr;
    SLanguage* m_default = nullptr;
    std::string m_currentCode = "LOC ";
    std::string m_dayHourPattern;
    std::string m_hourMinutePattern;
    std::string m_minuteSecondPattern;
    std::string m_secondPattern;
    std::string m_datePattern;
};
