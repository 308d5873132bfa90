#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CGameSystemPointers;
class CLoc;

// One round's hint: a text for every difficulty, some with their own.
struct SHintEntry
{
    std::string DefaultText;
    std::map<int32_t, std::string> Texts; // by eGameDifficulty
};

// The texts behind the in-game advice of "Assets/JSON/hints.json": round hints, tips (by tip
// number) and the game-over hints. Holds string ids and image names and localises on request, so
// a later language change shows. Filled once at start-up; main thread only.
class CHintsData
{
public:
    static constexpr const char* FileName = "Assets/JSON/hints.json";
    // The sheets the images and icons are sprites of.
    static constexpr const char* TipSheet = "upgrades_popup";
    static constexpr const char* GameOverSheet = "game_over_hints_icons";
    static constexpr const char* LayoutFolder = "Assets/JSON/UILayout/";

    // The process's store, empty until loaded; never destroyed.
    static CHintsData* GetInstance();

    void Init(CGameSystemPointers* pointers);
    // Adds the file's entries to what is held. A fault in the file is logged and ends the
    // reading; whatever was read before it stays.
    void Load();
    // Load has run.
    bool IsLoaded() const { return m_bLoaded; }

    // The round's hint at the difficulty (its own text, else the default); empty for a round
    // without a hint.
    std::string GetHint(uint32_t round, int32_t difficulty) const;
    bool HasHint(uint32_t round) const { return m_Hints.count(round) != 0; }
    // Empty past the last tip.
    std::string GetTipText(uint32_t tip) const;
    std::string GetTipTitle(uint32_t tip) const;
    std::string GetTipImage(uint32_t tip) const;
    size_t GetTipCount() const { return m_TipTexts.size(); }
    // A tip image naming a layout file rather than a sprite.
    static bool IsLayoutImage(const std::string& image);

    // Icon i goes with text id i.
    const std::vector<std::string>& GetGameOverTexts() const { return m_GameOverTexts; }
    const std::vector<std::string>& GetGameOverIcons() const { return m_GameOverIcons; }

private:
    std::string Localise(const std::string& id) const;
    void ReadFile();

    CGameSystemPointers* m_pSystemPointers = nullptr;
    CLoc* m_pLoc = nullptr;
    bool m_bLoaded = false;
    std::map<uint32_t, SHintEntry> m_Hints;
    std::vector<std::string> m_TipTexts;
    std::vector<std::string> m_TipTitles;
    std::vector<std::string> m_TipImages;
    std::vector<std::string> m_GameOverTexts;
    std::vector<std::string> m_GameOverIcons;
};
