/*
 * Reads the advice file into a map keyed by round and parallel lists for the rest, then answers
 * lookups from them. Load calls ReadFile, which walks "Hints", "Tips" and "GameOver" in that
 * order, so an exception in one section also costs the sections after it. Init has to come before
 * Load, since reading needs its file services and the text getters need its localisation.
 */
#include "Game/Screens/Hints/HintsData.h"

#include "Game/Profile/GameKinds.h"
#include "Game/Registry/GameSystemPointers.h"
#include "IO/File/BaseFileIO.h"
#include "Loc/Loc.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"

#include <exception>

namespace
{
// The positions of a hints element, a tip element and a game-over element.
enum eHintPosition : int32_t
{
    HintRound = 0,
    HintText = 1,
    HintDifficultyTexts = 2,
};
enum eTipPosition : int32_t
{
    TipImage = 0,
    TipText = 1,
    TipTitle = 2,
};
enum eGameOverPosition : int32_t
{
    GameOverIcon = 0,
    GameOverText = 1,
};

json_spirit::mArray ReadHintsArray(JSON_PropertyReader& reader, int32_t index)
{
    json_spirit::mArray element;
    reader.ReadAt(element, index);
    return element;
}

// T picks how one position is read, so a single element can mix a number, strings and an object.
// The value starts as zero or empty.
template <typename T> T ReadHintsValue(const json_spirit::mArray& element, int32_t index)
{
    JSON_PropertyReader reader;
    reader.PropertyArray = &element;
    T value{};
    reader.ReadAt(value, index);
    return value;
}
} // namespace

CHintsData* CHintsData::GetInstance()
{
    static CHintsData* instance = new CHintsData();
    return instance;
}

void CHintsData::Init(CGameSystemPointers* pointers)
{
    m_pSystemPointers = pointers;
    m_pLoc = pointers ? pointers->m_pLoc : nullptr;
}

void CHintsData::Load()
{
    // Set before reading, so a failed or partial read counts as loaded too.
    m_bLoaded = true;
    try
    {
        ReadFile();
    }
    catch (const std::exception& error)
    {
        SKY_LOG("%s stops here: %s (%zu hints, %zu tips, %zu game-over hints kept)", FileName, error.what(),
                m_Hints.size(), m_TipTexts.size(), m_GameOverTexts.size());
    }
}

void CHintsData::ReadFile()
{
    if (!m_pSystemPointers || !m_pSystemPointers->m_pFileIO)
    {
        SKY_LOG("%s cannot be read without the file services", FileName);
        return;
    }
    CBaseFileIO* fileIO = m_pSystemPointers->m_pFileIO;
    const json_spirit::mObject root = CJSONWrapper(fileIO).ReadObject(FileName, fileIO->AssetPolicy);
    JSON_PropertyReader sections;
    sections.PropertyObject = &root;

    json_spirit::mArray hints;
    sections.Read(hints, "Hints");
    // One reader serves all three sections in turn, aimed anew at each array before its loop.
    JSON_PropertyReader elements;
    elements.PropertyArray = &hints;
    for (size_t i = 0; i < hints.size(); ++i)
    {
        const json_spirit::mArray element = ReadHintsArray(elements, static_cast<int32_t>(i));
        const auto round = static_cast<uint32_t>(ReadHintsValue<int32_t>(element, HintRound));
        SHintEntry entry;
        entry.DefaultText = ReadHintsValue<std::string>(element, HintText);
        // The third part is optional: an element of round and text has size 2, and 2 > 2 fails, so
        // each difficulty falls back to the default text.
        if (element.size() > HintDifficultyTexts)
        {
            const auto texts = ReadHintsValue<json_spirit::mObject>(element, HintDifficultyTexts);
            JSON_PropertyReader keys;
            keys.PropertyObject = &texts;
            for (const auto& [name, value] : texts)
            {
                int32_t difficulty = 0;
                // Unknown names are skipped before Texts[difficulty] can create an entry, because
                // GetHint prefers an existing entry to the default.
                if (GameDifficultyFromString(name, difficulty))
                    keys.Read(entry.Texts[difficulty], name);
            }
        }
        // Stored only when complete, so an exception midway leaves no half-read hint. A round
        // listed twice keeps the later element; a second Load replaces rounds but appends tips and
        // game-over hints again.
        m_Hints[round] = std::move(entry);
    }

    json_spirit::mArray tips;
    sections.Read(tips, "Tips");
    elements.PropertyArray = &tips;
    for (size_t i = 0; i < tips.size(); ++i)
    {
        const json_spirit::mArray element = ReadHintsArray(elements, static_cast<int32_t>(i));
        std::string image = ReadHintsValue<std::string>(element, TipImage);
        std::string text = ReadHintsValue<std::string>(element, TipText);
        std::string title = ReadHintsValue<std::string>(element, TipTitle);
        // All three parts are read before the first is stored, so an unreadable title cannot leave
        // the lists with different lengths; one tip number indexes all three.
        m_TipTexts.push_back(std::move(text));
        m_TipImages.push_back(std::move(image));
        m_TipTitles.push_back(std::move(title));
    }

    json_spirit::mArray gameOver;
    sections.Read(gameOver, "GameOver");
    elements.PropertyArray = &gameOver;
    for (size_t i = 0; i < gameOver.size(); ++i)
    {
        const json_spirit::mArray element = ReadHintsArray(elements, static_cast<int32_t>(i));
        std::string icon = ReadHintsValue<std::string>(element, GameOverIcon);
        std::string text = ReadHintsValue<std::string>(element, GameOverText);
        m_GameOverIcons.push_back(std::move(icon));
        m_GameOverTexts.push_back(std::move(text));
    }
}

std::string CHintsData::GetHint(uint32_t round, int32_t difficulty) const
{
    const auto entry = m_Hints.find(round);
    if (entry == m_Hints.end())
        return {};
    const auto own = entry->second.Texts.find(difficulty);
    return Localise(own != entry->second.Texts.end() ? own->second : entry->second.DefaultText);
}

std::string CHintsData::GetTipText(uint32_t tip) const
{
    return tip < m_TipTexts.size() ? Localise(m_TipTexts[tip]) : std::string();
}

std::string CHintsData::GetTipTitle(uint32_t tip) const
{
    return tip < m_TipTitles.size() ? Localise(m_TipTitles[tip]) : std::string();
}

std::string CHintsData::GetTipImage(uint32_t tip) const
{
    // Returned as stored, since an image name is not a text id.
    return tip < m_TipImages.size() ? m_TipImages[tip] : std::string();
}

bool CHintsData::IsLayoutImage(const std::string& image)
{
    static constexpr std::string_view LayoutSuffix = ".json";
    // The strict size test wants a name before the suffix: "a.json" passes with 6 > 5, ".json"
    // alone does not.
    return image.size() > LayoutSuffix.size() && image.ends_with(LayoutSuffix);
}

std::string CHintsData::Localise(const std::string& id) const
{
    return m_pLoc ? m_pLoc->GetText(id) : std::string();
}
