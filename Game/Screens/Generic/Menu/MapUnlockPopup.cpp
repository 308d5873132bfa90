/*
 * Builds one scroller page for each unlocked item, turning its type and id into a thumbnail, a
 * title and a description. Init reads the bundle, requests the thumbnail sheets it needs and
 * creates the scroller before AddPage runs for the items in order. AddPage chooses the look by
 * type and takes its texts from GetTrackInfo or GetSpecialMissionInfo, which return empty texts
 * instead of failing. An id that cannot be resolved therefore still gives a page, while an unknown
 * type gives none.
 */
#include "Game/Screens/Generic/Menu/MapUnlockPopup.h"

#include "Game/Factories/TrackList.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "IO/File/BaseFileIO.h"
#include "Loc/Loc.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <optional>

namespace
{
constexpr const char* MapUnlockSheet = "map_select";
constexpr const char* MapUnlockSharedSheet = "shared_sheet";
constexpr const char* MapUnlockRandomIcon = "random_icon_shared";
constexpr float MapUnlockTextY = 90.0f;
const CRGBA MapUnlockBlue(72, 185, 255, 255);
const CRGBA MapUnlockGold(255, 204, 0, 255);
const CRGBA MapUnlockRed(233, 0, 0, 255);
const CRGBA MapUnlockWhite(255, 255, 255, 255);

// How a page of each type looks and what it says.
struct SMapUnlockLook
{
    std::string sheet;
    std::string sprite;
    // Whether FrameLayout is added to the page along with the thumbnail.
    bool framed = false;
    CMapUnlockPopup::SPageTexts texts;
    CRGBA titleColour;
    // When unset, the description keeps the colour MakePageText gave it, and the highlight is not
    // applied either.
    std::optional<CRGBA> textColour;
};
} // namespace

CMapUnlockPopup::CMapUnlockPopup(CGameSystemPointers* pointers) : CBaseUnlockPopup(ScreenName, pointers) {}

void CMapUnlockPopup::LoadAssets()
{
    CBaseUnlockPopup::LoadAssets();
    // Requested for every opening. The thumbnail sheets wait until Init, because only the items
    // tell which of them are needed.
    StartUsingAsset(CAssetBag::Texture, MapUnlockSheet);
    UsePageFonts();
}

void CMapUnlockPopup::Init(const IScreenData* data)
{
    CBaseUnlockPopup::Init(data);
    // Null for missing data and for data of another type. Both are logged, and the popup still
    // gets its title and an empty scroller.
    const auto* bundle = dynamic_cast<const SMapUnlockBundleData*>(data);
    if (!bundle || bundle->items.empty())
        SKY_LOG("The map unlock popup was opened without pages");
    // Done before the pages are built, because AddPage looks up its sprites in these sheets.
    if (bundle)
        UseThumbnailSheets(bundle->items);
    if (bundle && bundle->items.size() > 1)
        CreatePageArrows();
    CreateTitleFromLoc(TitleText);
    // AppendClippedPage is given no scroller, so this one has to be in place before the first
    // AddPage.
    CDynamicScroller* scroller = CreateArrowPagedScroller();
    if (bundle)
        for (const SMapUnlockItem& item : bundle->items)
            AddPage(item);
    // Set after the pages are added, so the popup opens on the first item.
    scroller->SetScrollPosition(0.0f);
}

void CMapUnlockPopup::UseThumbnailSheets(const std::vector<SMapUnlockItem>& items)
{
    // The flags keep a sheet from being requested again for a second item of the same type. With
    // both set, the remaining items cannot add anything and the loop ends early. Random missions
    // need neither sheet.
    bool missions = false;
    bool tracks = false;
    for (const SMapUnlockItem& item : items)
    {
        if (item.type == eMapUnlock_SpecialMission && !missions)
        {
            StartUsingAsset(CAssetBag::Texture, MissionThumbnailSheet);
            missions = true;
        }
        else if (item.type == eMapUnlock_Track && !tracks)
        {
            StartUsingAsset(CAssetBag::Texture, TrackThumbnailSheet);
            tracks = true;
        }
        if (missions && tracks)
            return;
    }
}

CMapUnlockPopup::SPageTexts CMapUnlockPopup::GetTrackInfo(const std::string& trackID) const
{
    SPageTexts texts;
    const CTrackList* list = m_pSystemPointers ? m_pSystemPointers->m_pTrackList : nullptr;
    // Without localisation the id itself is shown in place of its text.
    const auto text = [this](const std::string& id) { return m_pLoc ? m_pLoc->GetText(id) : id; };
    // Holds a copy of the matching row. It stays empty both when there is no track list and when
    // no row has this ID, so one test below covers the two cases.
    std::optional<STrack> track;
    if (list)
        for (const auto& [id, row] : list->Tracks)
            if (id == trackID)
            {
                track = row;
                break;
            }
    if (!track)
    {
        SKY_LOG("Map unlock popup: no track %s in the track list; its page has no texts", trackID.c_str());
        return texts;
    }
    texts.title = StringHelper::Format(m_pLoc ? m_pLoc->GetText(UnlockedText) : "%s", text(track->NameLocID));
    // A negative difficulty becomes a huge index here, so the uses below check the sign and the
    // upper bound before they index.
    const auto difficulty = static_cast<size_t>(track->Difficulty);
    if (track->Difficulty >= 0 && difficulty < list->DifficultyDescriptions.size())
        texts.description = text(list->DifficultyDescriptions[difficulty]);
    else
        SKY_LOG("Map unlock popup: the track list describes no difficulty %d (track %s)", track->Difficulty,
                trackID.c_str());
    // Difficulty 2 picks "Advanced" and so the id "LOC_PACK_Advanced_CAPS". The bound is checked
    // separately from the descriptions because the two lists can differ in length; outside it the
    // highlight stays empty.
    if (track->Difficulty >= 0 && difficulty < PackNames.size())
        texts.highlight = text(std::string("LOC_PACK_") + PackNames[difficulty] + "_CAPS");
    return texts;
}

CMapUnlockPopup::SPageTexts CMapUnlockPopup::GetSpecialMissionInfo(const std::string& missionID) const
{
    SPageTexts texts;
    // The id becomes part of a file path below, so it has to be a plain name; otherwise the
    // function returns before any file is read.
    if (!CBaseFileIO::IsPlainName(missionID))
    {
        SKY_LOG("Map unlock popup: \"%s\" names no special mission file; its page has no texts", missionID.c_str());
        return texts;
    }
    const json_spirit::mObject mission =
        CJSONWrapper(m_pSystemPointers ? m_pSystemPointers->m_pFileIO : m_pFileIO).ReadObject(SpecialMissionFolder + missionID + ".mode", false);
    std::string title;
    std::string description;
    // A value can fail in two ways: the reader returns false or it throws. Both return the still
    // empty texts, because the values are read into locals first and a half-filled page cannot
    // result.
    try
    {
        if (!GetValueFromObject(&mission, title, "wm_title") ||
            !GetValueFromObject(&mission, description, "wm_description"))
        {
            SKY_LOG("Map unlock popup: special mission %s lacks \"wm_title\" or \"wm_description\"; its page has "
                    "no texts",
                    missionID.c_str());
            return texts;
        }
    }
    catch (const JSON_PropertyException& problem)
    {
        SKY_LOG("Map unlock popup: special mission %s: %s; its page has no texts", missionID.c_str(),
                problem.what());
        return texts;
    }
    // The mission file holds localisation ids, not finished text, so both values are looked up
    // here. The highlight is left empty for missions.
    texts.title = StringHelper::Format(m_pLoc ? m_pLoc->GetText(UnlockedText) : "%s",
                                       m_pLoc ? m_pLoc->GetText(title) : title);
    texts.description = m_pLoc ? m_pLoc->GetText(description) : description;
    return texts;
}

void CMapUnlockPopup::AddPage(const SMapUnlockItem& item)
{
    SMapUnlockLook look;
    switch (item.type)
    {
    case eMapUnlock_Track:
        // The braces fill SMapUnlockLook in the order its fields are declared, so reordering the
        // struct means changing each case here. An id of "abc" gives the sprite
        // "random_abc_thumb".
        look = {TrackThumbnailSheet, "random_" + item.id + "_thumb", true, GetTrackInfo(item.id), MapUnlockBlue,
                MapUnlockBlue};
        break;
    case eMapUnlock_SpecialMission:
        look = {MissionThumbnailSheet, "special_" + item.id + "_thumb", true, GetSpecialMissionInfo(item.id),
                MapUnlockGold, std::nullopt};
        break;
    case eMapUnlock_RandomMissions:
        look = {MapUnlockSharedSheet, MapUnlockRandomIcon, false, {}, MapUnlockRed, std::nullopt};
        if (m_pLoc)
            look.texts = {m_pLoc->GetText(RandomMissionsTitleText), m_pLoc->GetText(RandomMissionsText), ""};
        break;
    default:
        // Returns before anything is allocated, so an unknown type leaves no page and nothing to
        // free.
        SKY_LOG("Map unlock popup: no page of type %d", item.type);
        return;
    }
    // Created even without sprite information, because the title and description hang from it and
    // would otherwise have no parent.
    auto* thumbnail = new CSprite(m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(look.sheet, look.sprite)
                                                    : nullptr,
                                  false, 0.0f, 0.0f);
    auto* title = MakePageTitle(look.texts.title, look.titleColour);
    thumbnail->AddChild(title);
    CTextObject* description = MakePageText(look.texts.description, MapUnlockTextY);
    if (look.textColour)
    {
        // The whole description is coloured first and the highlighted part turned white
        // afterwards, so that the white stands out from the blue.
        description->SetColour(*look.textColour, 0);
        description->RefreshVertices();
        description->SetSubstringColour(MapUnlockWhite, look.texts.highlight);
    }
    thumbnail->AddChild(description);

    CBasePositionableObject* page = MakeFlaredPage();
    page->AddChild(thumbnail);
    if (look.framed)
        page->AddChild(MakeUILayout(FrameLayout, false));
    AppendClippedPage(page);
}
