// The track selection screen's timed events: the event tile at the front of the row (the crucible,
// mix-and-match or the invasion), the side event buttons with their countdowns, the event markers
// and banners on the tiles, and what a press on any of them starts.
#include "Game/Screens/TrackSelect/TrackSelectionScreen.h"

#include "BaseApplication/Input.h"
#include "BaseApplication/ScreenManager.h"
#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Factories/TrackList.h"
#include "Game/Managers/BossManager.h"
#include "Game/Managers/CycleEventFrame.h"
#include "Game/Managers/MixNMatchManager.h"
#include "Game/Managers/PreferredZedezoManager.h"
#include "Game/Managers/PuffetvasionManager.h"
#include "Game/Managers/TheCrucibleManager.h"
#include "Game/Objects/PoppingObject.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Game/Managers/ZedezoTeamManager.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/GameScreenPacket.h"
#include "Game/Screens/Generic/Menu/BossFightPopUp.h"
#include "Game/Screens/Generic/Menu/PuffetvasionScreen.h"
#include "Game/Screens/MainMenu/EventInfoPopupData.h"
#include "Game/Screens/Popups/AlertScreen.h"
#include "Game/Screens/Popups/ConfirmationScreen.h"
#include "Game/Screens/Popups/InfoBoxPopUp.h"
#include "Game/Screens/Popups/MenuPopupData.h"
#include "Game/Screens/ScreenFactory.h"
#include "Game/Screens/Scripting/ScriptedScreen.h"
#include "Game/Screens/TrackSelect/MapSelectItem.h"
#include "Game/Screens/TrackSelect/TrackThumbnail.h"
#include "Game/Screens/TransitionScreen.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/SpriteInfo.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "IO/File/BaseFileIO.h"
#include "Loc/Loc.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"
#include "Utilities/ScreenInfo.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
using Events = CZLT5SpecialEvents;

constexpr const char* EventCollectible = "zlt5_collectible";
constexpr const char* EventPuffetHunt = "zlt5_puffethunt";
constexpr const char* EventPuffetvasion = "zlt5_puffetvasion";
constexpr const char* EventCrucible = "zlt5_thecrucible";
constexpr const char* EventMixNMatch = "zlt5_mixnmatch";
constexpr const char* EventBoss = "zlt5_boss";
// Also the name of the texture sheet that LoadEventAssets asks for while a crucible event runs.
constexpr const char* CrucibleMap = "the_crucible";
constexpr const char* PuffetvasionMap = "puffetvasion";
constexpr const char* EventSheet = "newshared";
constexpr const char* EventLayoutFolder = "Assets/JSON/UILayout/";
constexpr const char* EventFlareLayout = "spinning_flare.json";
constexpr const char* EventButtonFont = "oetztype_20_black_stroke";
constexpr const char* EventLabelFont = "oetztype_36";
constexpr const char* CollectibleScript = "Assets/Scripts/collectionEvent_popup.lua";
constexpr const char* EventPreviewSheet = "map_preview_thumbs";
constexpr const char* EventCommonSheets[] = {"prize_sheet", "basic_avatars", "special_agent_hut_avatars_icons"};
constexpr float EventThumbWidth = 250.0f;
constexpr float EventThumbHeight = 180.0f;
constexpr float EventTitleBarY = -73.0f;
constexpr float EventButtonsFromBottom = 0.875f;
constexpr float EventButtonRaise = 20.0f;
constexpr float EventButtonPitch = 40.0f;
constexpr float EventButtonInset = 20.0f;
constexpr float EventFlareScale = 0.6f;
constexpr float EventStopwatchScale = 0.75f;
constexpr float EventCountdownScale = 0.8f;
constexpr float EventTitleRoom = 0.85f;
constexpr float EventTitleMaxHeight = 50.0f;
// Once a countdown drops below this hour, UpdateEventTimers switches to the faster refresh
// interval.
constexpr float EventFastSeconds = 3600.0f;
constexpr float EventPopupPriority = -1.0f;
constexpr float EventAlertPriority = -2.0f;
constexpr uint32_t EventLockText = 326;
constexpr uint32_t EventSavedGameTitle = 96;
constexpr uint32_t EventSavedGameText = 97;
// The title of both completed-cycle alerts.
constexpr uint32_t CrucibleDoneTitle = 3180;
constexpr uint32_t CrucibleDoneText = 3181;
constexpr uint32_t MixNMatchDoneText = 3187;
constexpr uint32_t HalloweenDoneText = 3193;
constexpr uint32_t ChristmasDoneText = 3199;
constexpr uint32_t BossAttackText = 2951;
constexpr uint32_t BossWaitingText = 2966;
constexpr const char* BossIconSheet = "map_select";
constexpr float BossIconInset = 2.0f;
// The copy over the boss's icon while it rests: a dark silhouette, as opaque as the icon.
constexpr float BossRestShade[4] = {0.02f, 0.0f, 0.121f, 1.0f};
constexpr uint32_t PuffetHuntText = 2971;
constexpr uint32_t PreferredText = 2979;
constexpr uint32_t TeamText = 2986;
// A bit position in the profile's TipsSeen, tested as 1 << 12.
constexpr int32_t FirstTrackTip = 12;
const CRGBA EventGold(255, 204, 0, 255);
const CRGBA CollectibleGreen(94, 214, 0, 255);
const CRGBA BossAttackColour(170, 240, 22, 255);
const CRGBA BossWaitingColour(96, 132, 26, 255);
const CVec3 EventTileColour(255.0f, 179.0f, 1.0f);
// The collectible fly-in: the wait before it starts, the flight and the icon's swell.
constexpr float FlyInHold = 1.0f;
constexpr float FlyInFlight = 1.0f;
constexpr float FlyInAfterMedals = 0.3f;
// The event icons beside the title.
constexpr int32_t TitleIconPopType = 6;
constexpr float TitleIconPopSeconds = 0.2f;
constexpr float TitleIconGap = 4.0f;
} // namespace

// How an event tile looks: its table row.
struct STrackEventTileLook
{
    const char* typeName;
    const char* icon;
    const char* border;
    const char* titleBar;   // a sprite of "newshared", or a layout under titleFolder
    const char* titleFolder; // empty for a sprite
    CRGBA labelColour;
    float labelFit; // of the bar's width; above 1: the bar's width less this
    float labelY;
    uint32_t name;
    uint32_t description;
};

namespace
{
// Takes an eLook value, which is the row's index, so the table and the enum must be changed
// together. Three rows share the mix-and-match type name: the seasonal variants look different but
// are found, pressed and locked as the same kind of tile. The table is static, so the returned
// pointer stays good.
const STrackEventTileLook* LookFor(int32_t which)
{
    static const STrackEventTileLook looks[] = {
        {CTrackSelectionScreen::CrucibleTileName, "icon_crucible", "map_border_compound_grey.json",
         "stone_title_bar", "", CRGBA(255, 204, 0, 255), 0.7f, -3.0f, 3174, 3175},
        {CTrackSelectionScreen::MixNMatchTileName, "mix_n_match_icon", "map_border_compound_red.json",
         "mix_n_match_title_bar", "", CRGBA(255, 204, 0, 255), 0.7f, -8.0f, 3184, 3185},
        {CTrackSelectionScreen::MixNMatchTileName, "icon_trick_or_treat", "map_border_compound_green.json",
         "trick_or_treat_title_bar", "", CRGBA(205, 245, 0, 255), 0.55f, -2.0f, 3190, 3191},
        {CTrackSelectionScreen::MixNMatchTileName, "stocking_fillers_icon", "map_border_compound_striped.json",
         "stocking_fillers_title_bar", "", CRGBA(255, 255, 255, 255), 0.55f, -2.0f, 3196, 3197},
        {CTrackSelectionScreen::PuffetvasionTileName, "puffetvasion_icon", "map_border_compound_gold.json",
         "puffetvasion_title_bar.json", "Assets/JSON/UILayout/Puffetvasion/", CRGBA(80, 24, 0, 255), 20.0f, -3.0f,
         2941, 2944},
    };
    return &looks[which];
}
enum eLook : int32_t
{
    CrucibleLook = 0,
    MixNMatchLook,
    HalloweenLook,
    ChristmasLook,
    PuffetvasionLook
};

// A time span in whole seconds, never below 0.
int64_t EventSecondsUntil(uint64_t endMs, uint64_t nowMs)
{
    // Both times are unsigned, so the comparison has to come before the subtraction; a past end
    // would otherwise wrap to a huge span. Fractions are dropped: 5999 - 1000 = 4999 ms gives 4
    // seconds.
    return endMs > nowMs ? static_cast<int64_t>((endMs - nowMs) / 1000) : 0;
}
} // namespace

// Milliseconds, used for the start and end of events and their cycles. The collectible maps and
// the hunt's cooldown run on the profile's game clock instead, which counts in seconds, so the two
// must not be mixed without conversion.
uint64_t CTrackSelectionScreen::ServerNowMs() const
{
    return CycleEvents::Now(m_pSystemPointers);
}

// Null when nothing of the type is running or there is no event list. Callers can cast the result
// straight to the event's own type, since a dynamic_cast of null gives null as well.
const CSpecialEvents::SpecialEvent* CTrackSelectionScreen::FindActiveEvent(const char* type) const
{
    const CSpecialEvents* events = CSpecialEvents::GetInstance();
    return events ? events->FindActiveEvent(type, ServerNowMs()) : nullptr;
}

// Asks for the sheets of the events that are running, before tiles and buttons look their sprites
// up in them. It also keeps the collectible's sheet and icon names for the markers and the fly-in,
// and the hunt's layout name. An event that is not running leaves those members untouched.
void CTrackSelectionScreen::LoadEventAssets()
{
    CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    const auto useSheet = [this](const std::string& sheet)
    {
        // The collectible's sheet names come out of the event's own data, so a name is checked
        // before it is used as an asset name. A rejected sheet is logged and skipped, and the rest
        // still load.
        if (CBaseFileIO::IsPlainName(sheet))
            StartUsingAsset(CAssetBag::Texture, sheet);
        else
            SKY_LOG("Track selection: the event sheet \"%s\" is not a plain name; left out", sheet);
    };
    const auto useCommon = [&useSheet]
    {
        for (const char* sheet : EventCommonSheets)
            useSheet(sheet);
    };
    if (const auto* collectible = dynamic_cast<const Events::CollectibleEvent*>(FindActiveEvent(EventCollectible)))
    {
        useSheet(collectible->texture);
        useSheet(collectible->introSheet);
        useCommon();
        m_collectibleSheet = collectible->texture;
        m_collectibleMapIcon = collectible->mapIcon;
        m_collectibleWithoutDailyMaps = !collectible->usesDailyMaps;
    }
    if (const auto* hunt = dynamic_cast<const Events::PuffetHuntEvent*>(FindActiveEvent(EventPuffetHunt));
        hunt && profile.Rank >= static_cast<int32_t>(hunt->rankUnlock))
    {
        // The hunt counts only from its unlock rank on. CreateSideButtons applies the same test,
        // so its button is not built at a rank where this sheet was left out.
        m_huntLayout = "collection_" + hunt->puffetType + ".json";
        useSheet("puffethunt_sheet");
        // The hunt record belongs to one event. When the running hunt has another ID the record
        // starts afresh and is saved at once, so progress from an earlier hunt does not carry
        // over.
        if (profile.PuffetHunt.EventID != hunt->id)
        {
            profile.ResetPuffetHuntRecord(hunt->id);
            profile.InternalSave(m_pFileIO, false, false);
        }
    }
    const bool crucible = m_pSystemPointers->m_pCrucibleManager &&
                          m_pSystemPointers->m_pCrucibleManager->GetCurrentEvent(std::string());
    const bool mix = m_pSystemPointers->m_pMixNMatchManager &&
                     m_pSystemPointers->m_pMixNMatchManager->GetCurrentEvent(std::string());
    if (FindActiveEvent(EventPuffetvasion) || crucible || mix)
    {
        useCommon();
        useSheet("quest_icons");
    }
    if (crucible)
        useSheet(CrucibleMap);
}

// Puts at most one event tile in the row. The crucible comes before mix-and-match, and that before
// the invasion; mix-and-match takes part only when its manager also has the event as current. The
// choice is made before the tile is built, so if the chosen event's method declines, the next in
// line is not tried.
void CTrackSelectionScreen::AddEventTiles()
{
    const auto* crucible = dynamic_cast<const Events::TheCrucibleEvent*>(FindActiveEvent(EventCrucible));
    const auto* mix = dynamic_cast<const Events::MixNMatchEvent*>(FindActiveEvent(EventMixNMatch));
    CMixNMatchManager* mixManager = m_pSystemPointers->m_pMixNMatchManager;
    const bool mixCurrent = mix && mixManager && mixManager->GetCurrentEvent(mix->id);
    const auto* invasion = dynamic_cast<const Events::PuffetvasionEvent*>(FindActiveEvent(EventPuffetvasion));
    const CSpecialEvents::SpecialEvent* taken =
        crucible ? static_cast<const CSpecialEvents::SpecialEvent*>(crucible)
                 : (mixCurrent ? static_cast<const CSpecialEvents::SpecialEvent*>(mix) : invasion);
    if (!taken)
        return;
    // While the first-track tip is unseen, the first track stays centred.
    if (m_targetMap.empty() && !m_tiles.empty() &&
        (m_pSystemPointers->m_pPlayerProfile->TipsSeen & (1u << FirstTrackTip)) == 0)
        m_targetMap = m_tiles.front()->GetRecord().MapID;
    // Comparing the chosen pointer with the typed ones tells which event won, and the dereference
    // is valid because a match means that pointer is the one taken.
    if (taken == crucible)
        AddCrucibleTile(*crucible);
    else if (taken == mix)
        AddMixNMatchTile(*mix);
    else
        AddPuffetvasionTile(*invasion);
}

void CTrackSelectionScreen::AddCrucibleTile(const CSpecialEvents::SpecialEvent& event)
{
    const auto* crucible = dynamic_cast<const Events::TheCrucibleEvent*>(&event);
    CTheCrucibleManager* manager = m_pSystemPointers->m_pCrucibleManager;
    if (!crucible || !manager)
        return;
    const CTheCrucibleInfo info = manager->GetTheCrucibleInfo(0, crucible->id);
    // Both the event and the cycle's information must name the crucible map; otherwise a log line
    // is written and the row stays without an event tile.
    if (crucible->eventName != CrucibleMap || info.mapName != CrucibleMap)
    {
        SKY_LOG("Track selection: the crucible event %s plays \"%s\", not %s; no event tile", crucible->id,
                crucible->eventName, CrucibleMap);
        return;
    }
    CMapSelectItem* tile = BuildEventTile(CrucibleMap, *LookFor(CrucibleLook));
    tile->SetEventID(crucible->id);
    // Banners, presses and timers work from this held event and cycle rather than from whatever is
    // current at that moment. ProcessCycleChanges later replaces it when the cycle moves on. A
    // cycle below 0 counts as nothing held.
    if (info.IsValid())
        m_heldCrucible = {info.eventID, info.cycle};
}

// Runs when the row is first built and again from RefreshMixNMatchMarkers when the cycle moves to
// another map. It returns no result, so a caller that needs to know whether a tile was added must
// compare the number of tiles. The map must be in the track list, because the press starts a game
// on it.
void CTrackSelectionScreen::AddMixNMatchTile(const CSpecialEvents::SpecialEvent& event)
{
    CMixNMatchManager* manager = m_pSystemPointers->m_pMixNMatchManager;
    const CTrackList* tracks = m_pSystemPointers->m_pTrackList;
    if (!manager || !manager->GetCurrentEvent(event.id))
        return;
    const CMixNMatchInfo info = manager->GetMixNMatchInfo(0, event.id);
    if (!tracks || !tracks->HasTrack(info.mapName))
    {
        SKY_LOG("Track selection: the mix-and-match cycle's map \"%s\" is no track of %s; no event tile",
                info.mapName, CTrackList::SinglePlayerFile);
        return;
    }
    // The mode flags count only in valid information; anything else gets the plain look. Halloween
    // is tested before Christmas, so it wins should both be set.
    const eLook look = !info.IsValid() ? MixNMatchLook
                       : info.halloweenMode ? HalloweenLook
                       : info.christmasMode ? ChristmasLook
                                            : MixNMatchLook;
    CMapSelectItem* tile = BuildEventTile(info.mapName, *LookFor(look));
    tile->SetEventID(event.id);
    if (info.IsValid())
        m_heldMixNMatch = {info.eventID, info.cycle};
    // The row keeps the mix-and-match thumbnail in memory while the tile stands.
    if (!m_thumbnails.empty() && m_thumbnails.front())
        m_thumbnails.front()->AddUse();
}

// The tile is built only when the event really is an invasion and plays the invasion's map. The
// log line copes with a failed cast by printing an empty track name.
void CTrackSelectionScreen::AddPuffetvasionTile(const CSpecialEvents::SpecialEvent& event)
{
    const auto* invasion = dynamic_cast<const Events::PuffetvasionEvent*>(&event);
    if (!invasion || invasion->track != PuffetvasionMap)
    {
        SKY_LOG("Track selection: the invasion event %s plays \"%s\", not %s; no event tile", event.id,
                invasion ? invasion->track : std::string(), PuffetvasionMap);
        return;
    }
    BuildEventTile(PuffetvasionMap, *LookFor(PuffetvasionLook))->SetEventID(invasion->id);
}

// Gathers the art, builds the tile with its title bar and label, and puts it at the front of the
// row's lists. Missing art does not stop it: the preview, thumbnail and icon may be null, and the
// bar falls back to an empty object. The scroller is not touched here, so a tile added after the
// row was built has to be inserted there by the caller.
CMapSelectItem* CTrackSelectionScreen::BuildEventTile(const std::string& map, const STrackEventTileLook& look)
{
    CTextureManager& textures = *m_pTextureManager;
    // For the map "puffetvasion" this gives "preview_puffetvasion_thumb".
    const std::string previewName = "preview_" + map + "_thumb";
    SSpriteInfo* preview = textures.SpriteExists(EventPreviewSheet, previewName)
                               ? textures.GetSpriteInfoPtr(EventPreviewSheet, previewName)
                               : nullptr;
    SSpriteInfo* thumbnail = FindTrackThumbnail(textures, map, EventThumbWidth, EventThumbHeight);
    const std::string name = m_pLoc ? m_pLoc->GetText(look.name) : std::string();
    SMapTileInfo record(map + "_thumb", map + "_thumb", map, look.typeName, name, EventTileColour, -2, -1, -1, -1);
    record.Description = m_pLoc ? m_pLoc->GetText(look.description) : std::string();
    record.EventIcon = textures.SpriteExists(EventSheet, look.icon)
                           ? textures.GetSpriteInfoPtr(EventSheet, look.icon)
                           : nullptr;
    auto* tile = new CMapSelectItem(this, preview, thumbnail, record, false, m_rules.IsMasteryMode(), m_lockFont,
                                    look.border);
    tile->HideMedals();
    // Builds the pair of icons beside the screen title for the first event tile that has an icon;
    // later calls leave the existing pair alone.
    BuildTitleIcons(record.EventIcon);

    CBasePositionableObject* bar = nullptr;
    float barWidth = 0.0f;
    // The look's folder decides how the bar is made: with a folder the title bar names a compound
    // layout, without one it names a sprite of the shared sheet. The width stays 0 when neither
    // can be found.
    if (*look.titleFolder)
    {
        if (SCompoundSprite* layout = textures.LoadCompound(look.titleFolder, look.titleBar, false))
        {
            auto* compound = new CCompoundSprite(CVec2(0.0f, EventTitleBarY), layout, nullptr);
            barWidth = compound->GetW();
            bar = compound;
        }
    }
    else if (textures.SpriteExists(EventSheet, look.titleBar))
    {
        auto* sprite = new CSprite(textures.GetSpriteInfoPtr(EventSheet, look.titleBar), false, 0.0f, EventTitleBarY);
        barWidth = sprite->GetScaledW();
        bar = sprite;
    }
    if (!bar)
    {
        SKY_LOG("Track selection: no title bar %s%s; the label stands alone", look.titleFolder, look.titleBar);
        bar = new CBasePositionableObject();
        bar->SetXY(0.0f, EventTitleBarY);
    }
    std::shared_ptr<CFont> font = m_pFontManager ? m_pFontManager->GetFont(EventLabelFont) : nullptr;
    auto* label = new CTextObject(CVec2(0.0f, look.labelY), font, name);
    // On a bar 300 wide, a fit of 0.7 leaves room for 210, while a fit of 20 means a margin and
    // leaves 280. A label 400 wide in a room of 210 is scaled by 0.525 in both directions, which
    // keeps its proportions. With no bar the room is 0 or below, and the label keeps its size.
    const float room = look.labelFit > 1.0f ? barWidth - look.labelFit : barWidth * look.labelFit;
    if (room > 0.0f && label->GetScaledW() > room)
        label->SetScale(room / label->GetScaledW(), room / label->GetScaledW());
    label->SetColour(look.labelColour, 0);
    bar->AddChild(label);
    tile->SetTitleBar(bar);
    InsertEventTile(tile, thumbnail ? TrackThumbnailName(map) : std::string(), thumbnail ? thumbnail->texture : nullptr);
    return tile;
}

// The four lists are parallel: one index names a tile, its thumbnail's name, its texture and
// whether that was asked for. They must grow and shrink together, as here and in RemoveTile.
// Inserting at the front moves the index of each other tile up by one, so an index taken earlier
// no longer fits.
void CTrackSelectionScreen::InsertEventTile(CMapSelectItem* tile, const std::string& thumbnailName, CTexture* thumbnail)
{
    m_tiles.insert(m_tiles.begin(), tile);
    m_thumbnailNames.insert(m_thumbnailNames.begin(), thumbnailName);
    m_thumbnails.insert(m_thumbnails.begin(), thumbnail);
    m_thumbnailAsked.insert(m_thumbnailAsked.begin(), 0);
    m_highlightsAtRest = false;
}

void CTrackSelectionScreen::RemoveTile(size_t index)
{
    // Only the mix-and-match tile is ever replaced: its thumbnail's use goes with it.
    if (CTexture* thumbnail = m_thumbnails[index])
        thumbnail->ReleaseUse();
    // The pressed tile is forgotten and the scroller lets go of the item before the delete, so
    // neither is left with a dangling pointer. Afterwards the same index is erased from the four
    // parallel lists to keep them in step.
    CMapSelectItem* tile = m_tiles[index];
    if (tile == m_pressedTile)
        m_pressedTile = nullptr;
    m_scroller->DetachItem(tile);
    tile->DestroyChildren();
    delete tile;
    m_tiles.erase(m_tiles.begin() + static_cast<std::ptrdiff_t>(index));
    m_thumbnailNames.erase(m_thumbnailNames.begin() + static_cast<std::ptrdiff_t>(index));
    m_thumbnails.erase(m_thumbnails.begin() + static_cast<std::ptrdiff_t>(index));
    m_thumbnailAsked.erase(m_thumbnailAsked.begin() + static_cast<std::ptrdiff_t>(index));
}

// A request to show the preferred-zedezo or zedezo-team event: its map is centred unless its cycle
// is done; mastery mode goes off either way.
void CTrackSelectionScreen::ApplyEventShowRequest()
{
    CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    // The current cycles of both events are recorded even when no request was made, because the
    // side buttons and tile banners rely on them. This must come before the completion test below,
    // which compares the held cycle with the profile's last completed one.
    if (CPreferredZedezoManager* preferred = m_pSystemPointers->m_pPreferredZedezoManager)
        if (const CPreferredZedezoInfo info = preferred->GetPreferredZedezoInfo(0, std::string()); info.IsValid())
            m_heldPreferred = {info.eventID, info.cycle};
    if (CZedezoTeamManager* team = m_pSystemPointers->m_pZedezoTeamManager)
        if (const CZedezoTeamInfo info = team->GetZedezoTeamInfo(0, std::string()); info.IsValid())
            m_heldTeam = {info.eventID, info.cycle};
    if (!m_showPreferredZedezo && !m_showZedezoTeam)
        return;
    // If both requests are set, the preferred-zedezo event wins.
    const eSideButton which = m_showPreferredZedezo ? PreferredZedezoButton : ZedezoTeamButton;
    std::string map;
    bool valid = false;
    if (which == PreferredZedezoButton && m_pSystemPointers->m_pPreferredZedezoManager)
    {
        const CPreferredZedezoInfo info = m_pSystemPointers->m_pPreferredZedezoManager->GetPreferredZedezoInfo(0, "");
        valid = info.IsValid();
        map = info.mapName;
    }
    else if (which == ZedezoTeamButton && m_pSystemPointers->m_pZedezoTeamManager)
    {
        const CZedezoTeamInfo info = m_pSystemPointers->m_pZedezoTeamManager->GetZedezoTeamInfo(0, "");
        valid = info.IsValid();
        map = info.mapName;
    }
    // Without a valid cycle the request has no effect: the target map and mastery mode stay as
    // they were.
    if (!valid)
        return;
    if (!IsCycleCompleted(which))
        m_targetMap = map;
    profile.Mastery.Enabled = false;
}

// The event's ID and its cycle number must both match, since finishing cycle 3 of one event says
// nothing about cycle 3 of another. With no event held the answer is false.
bool CTrackSelectionScreen::IsHeldCycleCompleted(const SHeldCycle& held, const std::string& lastID,
                                                 int32_t lastCycle) const
{
    return !held.eventID.empty() && held.eventID == lastID && held.cycle == lastCycle;
}

// Meant for the two zedezo buttons only: whatever is not the preferred one is answered from the
// team event.
bool CTrackSelectionScreen::IsCycleCompleted(eSideButton which) const
{
    const CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    if (which == PreferredZedezoButton)
        return IsHeldCycleCompleted(m_heldPreferred, profile.LastCompletedPreferredZedezoEvent,
                                    profile.LastCompletedPreferredZedezoEventCycle);
    return IsHeldCycleCompleted(m_heldTeam, profile.LastCompletedZedezoTeamEvent,
                                profile.LastCompletedZedezoTeamEventCycle);
}

// Side event buttons.

float CTrackSelectionScreen::GetSideButtonX() const
{
    // With a width of 480 in a full width of 568 the margin is 44. Without insets the button goes
    // out into the margin, at 480 + 44 - 20 = 504; with insets the margin is taken off again and x
    // is 460.
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const float w = static_cast<float>(screen.width);
    const float margin = (static_cast<float>(screen.fullWidth) - w) / 2.0f;
    return w + margin - EventButtonInset - (screen.hasInsets ? margin : 0.0f);
}

// Stacks the existing buttons downwards in the order of their slots, and empty slots leave no gap.
// On a screen 320 high the first sits at 0.875 * 320 - 20 = 260 and the second at 300. With three
// buttons the stack starts one pitch higher, at 220, 260 and 300.
void CTrackSelectionScreen::LayoutSideButtons()
{
    const float h = static_cast<float>(CScreenInfo::GetInstance()->height);
    const auto count = std::count_if(m_sideButtons.begin(), m_sideButtons.end(),
                                     [](const SSideButton& side) { return side.button != nullptr; });
    float y = EventButtonsFromBottom * h - EventButtonRaise - (count > 2 ? EventButtonPitch : 0.0f);
    for (SSideButton& side : m_sideButtons)
        if (side.button)
        {
            side.button->SetXY(GetSideButtonX(), y);
            y += EventButtonPitch;
        }
}

// Builds a button with its parts and returns them as a value; the caller stores it in the slot for
// that event, where a null button means that the event has none. The parts hang in the button's
// tree and go with it. Each button starts at the same height, so LayoutSideButtons is needed to
// spread them. The icon may be null, and then the flare hangs on the button itself.
CTrackSelectionScreen::SSideButton CTrackSelectionScreen::CreateSideButton(eSideButton which, SSpriteInfo* icon,
                                                                           float iconScale, const std::string& title,
                                                                           const CRGBA& colour, float titleX,
                                                                           float titleScale, float wrap)
{
    const float h = static_cast<float>(CScreenInfo::GetInstance()->height);
    SSideButton side;
    side.iconScale = iconScale;
    side.button = new CSpriteButton(m_pInput, SideButtonNames[which],
                                    m_pTextureManager->GetSpriteInfoPtr(EventSheet, "newshared_button_wide"), true,
                                    GetSideButtonX(), EventButtonsFromBottom * h - EventButtonRaise);
    side.button->AddDelegate({ButtonTouchMask, ButtonEventMask, this});
    // Children are placed from the button's centre, so subtracting half the width measures from
    // its left edge. With a half width of 60 the icon lies at 17 - 60 = -43, that is 17 in from
    // the left.
    const float halfWidth = side.button->GetHalfW() * side.button->GetScale().x;
    if (icon)
    {
        side.icon = new CSprite(icon, false, 17.0f - halfWidth, -3.0f);
        side.icon->SetScale(iconScale, iconScale);
        side.button->AddChild(side.icon);
    }
    // The boss's icon has a second copy over it that darkens it while the boss rests.
    if (icon && which == BossButton)
    {
        side.highlight = new CSprite(icon, false, 0.0f, 0.0f);
        side.highlight->SetScale(iconScale, iconScale);
        side.highlight->SetColourMultiply(BossRestShade[0], BossRestShade[1], BossRestShade[2], BossRestShade[3]);
        side.highlight->SetVisible(false);
        side.button->AddChild(side.highlight);
        PlaceBossIcons(side);
    }
    if (SCompoundSprite* flare = m_pTextureManager->LoadCompound(EventLayoutFolder, EventFlareLayout, false))
    {
        side.flare = new CCompoundSprite(CVec2(), flare, nullptr);
        side.flare->PlayLooping(0.0f);
        side.flare->SetScale(EventFlareScale, EventFlareScale);
        side.flare->SetVisible(false);
        (side.icon ? static_cast<CBasePositionableObject*>(side.icon) : side.button)->AddChild(side.flare);
    }
    std::shared_ptr<CFont> font = m_pFontManager ? m_pFontManager->GetFont(EventButtonFont) : nullptr;
    side.title = new CTextObject(CVec2(titleX, 0.0f), font, title);
    side.title->SetColour(colour, 0);
    side.button->AddChild(side.title);
    // The collectible's countdown has no stopwatch beside it and is centred. The others start 40
    // from the left edge, clear of the stopwatch at 26.
    side.countdown = new CTextObject(CVec2(which == CollectibleButton ? 0.0f : 40.0f - halfWidth, 22.0f), font, "");
    side.countdown->SetScale(EventCountdownScale, EventCountdownScale);
    side.countdown->SetVisible(false);
    side.button->AddChild(side.countdown);
    if (which != CollectibleButton && m_pTextureManager->SpriteExists("shared_sheet", "stopwatch_icon"))
    {
        side.stopwatch = new CSprite(m_pTextureManager->GetSpriteInfoPtr("shared_sheet", "stopwatch_icon"), false,
                                     26.0f - halfWidth, 20.0f);
        side.stopwatch->SetScale(EventStopwatchScale, EventStopwatchScale);
        side.stopwatch->SetVisible(false);
        side.button->AddChild(side.stopwatch);
    }
    // The wrap is given for the unscaled title and multiplied by the scale here: the zedezo
    // buttons pass 54 / 0.7 with a scale of 0.7, which comes to 54. The last argument is the wider
    // wrap to try if the title overruns.
    FitSideTitle(side, wrap * titleScale, which == CollectibleButton ? 70.0f : (which == BossButton ? 75.0f : wrap));
    side.title->SetScale(titleScale, titleScale);
    // These four values are made paused and do nothing until someone restarts them. The pulse
    // takes 0.2 s up, 1.5 s lit and 0.2 s down, 1.9 s in all.
    side.flarePulse = STimedValue({{0.0f, 1.0f, 0.2f}, {1.0f, 1.0f, 1.5f}, {1.0f, 0.0f, 0.2f}});
    // Two bounces, the first to 1.4 and the second to 1.2, then a rest at normal size. The value
    // is a factor on the icon's own scale, so an icon at 0.75 would peak at 1.05.
    side.iconBounce = STimedValue({{1.0f, 1.4f, 0.1f},
                                   {1.4f, 1.0f, 0.1f},
                                   {1.0f, 1.0f, 0.05f},
                                   {1.0f, 1.2f, 0.05f},
                                   {1.2f, 1.0f, 0.05f},
                                   {1.0f, 1.0f, 1.5f}},
                                  TRANSITION_QUAD_IN_OUT);
    // The second step holds the value at 0 for another 0.3 s. The boss button is refreshed at the
    // end of it, while its face has no size, so the change is not seen.
    side.fadeOut = STimedValue({{1.0f, 0.0f, 0.3f}, {0.0f, 0.0f, 0.3f}});
    side.fadeIn = STimedValue({{0.0f, 1.0f, 0.3f}});
    // Lets ProcessEventTimers start its periodic updates.
    m_eventsPresent = true;
    return side;
}

// The title wraps wider when it overruns the button, and shrinks when it is then too tall.
void CTrackSelectionScreen::FitSideTitle(SSideButton& side, float wrap, float wider)
{
    side.title->SetWrapWidth(false, wrap);
    if (side.title->GetScaledW() > EventTitleRoom * side.button->GetW())
        side.title->SetWrapWidth(false, wider);
    // Measured after the wrap was settled, since a wider wrap can take away lines and with them
    // height. A title 80 high is scaled by 50 / 80 = 0.625.
    if (side.title->GetScaledH() > EventTitleMaxHeight)
        side.title->SetScale(EventTitleMaxHeight / side.title->GetScaledH(),
                             EventTitleMaxHeight / side.title->GetScaledH());
}

// Fills the slots of the events that are running. In co-op only the collectible button can appear,
// and then only if its event allows it. A button for something just won also prepares the fly-in
// that shows the prize, with a short extra delay when new medals are to be shown first.
void CTrackSelectionScreen::CreateSideButtons()
{
    CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    CTextureManager& textures = *m_pTextureManager;
    const auto text = [this](uint32_t id) { return m_pLoc ? m_pLoc->GetText(id) : std::string(); };
    const auto sprite = [&textures](const std::string& sheet, const std::string& name)
    { return textures.SpriteExists(sheet, name) ? textures.GetSpriteInfoPtr(sheet, name) : nullptr; };
    if (const auto* collectible = dynamic_cast<const Events::CollectibleEvent*>(FindActiveEvent(EventCollectible));
        collectible && (collectible->canShowInCoop || !m_coop))
    {
        m_sideButtons[CollectibleButton] =
            CreateSideButton(CollectibleButton, sprite(collectible->texture, collectible->uiicon), 1.0f,
                             m_pLoc ? m_pLoc->GetText(collectible->buttonTextID) : std::string(), CollectibleGreen,
                             -30.0f, 0.9f, 50.0f);
        const SCollectibleRecord& record = profile.CollectibleEvent;
        const bool claimable = record.reward_idx < static_cast<int32_t>(collectible->rewardLevels.size()) &&
                               record.currency >= static_cast<int32_t>(collectible->rewardLevels[record.reward_idx]);
        // With a fly-in on its way the flare stays dark, because EndCollectibleFlyIn lights it
        // when the item arrives. Otherwise it shows from the start whether a reward can be
        // claimed.
        if (m_collectiblesWon > 0)
            PrepareCollectibleFlyIn(m_newMedals.empty() ? 0.0f : FlyInAfterMedals);
        else if (m_sideButtons[CollectibleButton].flare)
            m_sideButtons[CollectibleButton].flare->SetVisible(claimable);
    }
    if (m_coop)
        return;
    if (CBossManager* bosses = m_pSystemPointers->m_pBossManager; bosses && bosses->GetCurrentEvent())
    {
        m_sideButtons[BossButton] =
            CreateSideButton(BossButton, sprite(BossIconSheet, BossIconName(*bosses->GetCurrentEvent())), 1.0f, text(BossAttackText),
                             CBossManager::GetTextColourForBossType(bosses->bossType), -10.0f, 0.9f, 55.0f);
        // Forced, since the new button must take on the boss's present state even when that equals
        // the state last shown.
        UpdateBossButton(true);
    }
    if (const auto* hunt = dynamic_cast<const Events::PuffetHuntEvent*>(FindActiveEvent(EventPuffetHunt));
        hunt && profile.Rank >= static_cast<int32_t>(hunt->rankUnlock))
    {
        m_sideButtons[PuffetHuntButton] =
            CreateSideButton(PuffetHuntButton, sprite("puffethunt_sheet", "collection_" + hunt->puffetType), 0.75f,
                             text(PuffetHuntText), EventGold, -10.0f, 0.9f, 55.0f);
        if (m_puffetHuntWon)
            PrepareHuntFlyIn(m_newMedals.empty() ? 0.0f : FlyInAfterMedals);
    }
    if (m_pSystemPointers->m_pPreferredZedezoManager &&
        m_pSystemPointers->m_pPreferredZedezoManager->GetCurrentEvent(std::string()))
        m_sideButtons[PreferredZedezoButton] =
            CreateSideButton(PreferredZedezoButton, sprite(EventSheet, "preferred_zedezo_icon"), 0.6f,
                             text(PreferredText), EventGold, -8.0f, 0.7f, 54.0f / 0.7f);
    if (m_pSystemPointers->m_pZedezoTeamManager &&
        m_pSystemPointers->m_pZedezoTeamManager->GetCurrentEvent(std::string()))
        m_sideButtons[ZedezoTeamButton] =
            CreateSideButton(ZedezoTeamButton, sprite(EventSheet, "challenge_zedezo_icon"), 0.6f, text(TeamText),
                             EventGold, -8.0f, 0.7f, 54.0f / 0.7f);
}

// Does nothing for a slot without a button. The collectible button has no stopwatch, so the last
// argument makes no difference to it.
void CTrackSelectionScreen::SetCountdown(eSideButton which, int64_t seconds, bool withStopwatch)
{
    SSideButton& side = m_sideButtons[which];
    if (!side.countdown)
        return;
    side.countdown->SetText(m_pLoc ? m_pLoc->FormatTimeSpan(std::max<int64_t>(seconds, 0)) : std::to_string(seconds));
    side.countdown->SetVisible(true);
    if (side.stopwatch)
        side.stopwatch->SetVisible(withStopwatch);
}

void CTrackSelectionScreen::HideCountdown(eSideButton which)
{
    SSideButton& side = m_sideButtons[which];
    if (side.countdown)
        side.countdown->SetVisible(false);
    if (side.stopwatch)
        side.stopwatch->SetVisible(false);
}

// Works out the state of the events afresh, not only the countdown texts. The shown flags decide
// in IsSideEventActive whether a button lives on, the active flags let the crucible and
// mix-and-match banners refresh, and the boss flags steer UpdateBossButton. Last, it picks how
// soon the next update comes.
void CTrackSelectionScreen::UpdateEventTimers()
{
    const bool anyButton = std::any_of(m_sideButtons.begin(), m_sideButtons.end(),
                                       [](const SSideButton& side) { return side.button != nullptr; });
    if (!anyButton && m_heldCrucible.eventID.empty() && m_heldMixNMatch.eventID.empty())
        return;
    CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    const uint64_t now = ServerNowMs();
    const int64_t gameNow = profile.GetGameClockSeconds();
    bool fast = false;
    // One countdown under an hour is enough for the fast interval: 3599 seconds sets the flag,
    // 3600 does not. Later countdowns cannot clear it again.
    const auto countdown = [&](eSideButton which, int64_t seconds, bool withStopwatch)
    {
        SetCountdown(which, seconds, withStopwatch);
        fast = fast || seconds < static_cast<int64_t>(EventFastSeconds);
    };

    CBossManager* bosses = m_pSystemPointers->m_pBossManager;
    if (bosses && bosses->GetCurrentEvent() && m_sideButtons[BossButton].button)
    {
        m_bossWaiting = bosses->IsWaitingForNextAttack();
        // While the boss rests, the stored start time is that of the next attack; during an
        // attack, adding the duration gives its end. A negative start is raised to 0 first,
        // because the cast to unsigned would turn it into a time far ahead.
        const uint64_t next = static_cast<uint64_t>(std::max<int64_t>(profile.Bosses.StartTime, 0)) +
                              (m_bossWaiting ? 0 : bosses->GetAttackDurationMs());
        int64_t seconds = EventSecondsUntil(next, now);
        const int64_t toEnd = EventSecondsUntil(bosses->GetCurrentEvent()->end, now);
        m_bossEventOver = false;
        // The event may end before the moment the boss is heading for. If the boss rests with 7200
        // seconds to go and the event ends in 3600, no further attack can come and the event
        // counts as over. During an attack the flag stays false.
        if (toEnd < seconds)
        {
            seconds = toEnd;
            m_bossEventOver = m_bossWaiting;
        }
        if (m_pLoc)
            m_sideButtons[BossButton].title->SetText(m_pLoc->GetText(m_bossWaiting ? BossWaitingText : BossAttackText));
        // The countdown is shown only while the boss rests and another attack is still to come.
        if (m_bossEventOver || !m_bossWaiting)
        {
            m_sideButtons[BossButton].countdown->SetText("");
            HideCountdown(BossButton);
        }
        else
            countdown(BossButton, seconds, true);
    }

    const auto* collectible = dynamic_cast<const Events::CollectibleEvent*>(FindActiveEvent(EventCollectible));
    if (collectible && m_sideButtons[CollectibleButton].button)
    {
        // Opens the way for UpdateCollectibleDay, which returns at once until this flag is set.
        m_collectibleShown = true;
        const int64_t end = profile.CollectibleEvent.currentMapEndTime;
        // Both times are in game-clock seconds. Only an event without daily maps counts down to
        // the end of its present map.
        if (!collectible->usesDailyMaps && gameNow < end)
            countdown(CollectibleButton, end - gameNow, false);
        else
            HideCountdown(CollectibleButton);
    }

    m_invasionActive = FindActiveEvent(EventPuffetvasion) != nullptr;
    m_crucibleActive = FindActiveEvent(EventCrucible) != nullptr;
    m_mixNMatchActive = FindActiveEvent(EventMixNMatch) != nullptr;
    // The crucible and mix-and-match have no side button, so their remaining time only affects the
    // refresh interval here. The tiles get their time text from the marker refreshes.
    if (m_crucibleActive && m_pSystemPointers->m_pCrucibleManager)
        if (const CTheCrucibleInfo info = m_pSystemPointers->m_pCrucibleManager->GetTheCrucibleInfo(0, ""); info.IsValid())
            fast = fast || EventSecondsUntil(info.nextRefreshTime, now) < static_cast<int64_t>(EventFastSeconds);
    if (m_mixNMatchActive && m_pSystemPointers->m_pMixNMatchManager)
        if (const CMixNMatchInfo info = m_pSystemPointers->m_pMixNMatchManager->GetMixNMatchInfo(0, ""); info.IsValid())
            fast = fast || EventSecondsUntil(info.nextRefreshTime, now) < static_cast<int64_t>(EventFastSeconds);

    const auto* hunt = dynamic_cast<const Events::PuffetHuntEvent*>(FindActiveEvent(EventPuffetHunt));
    if (hunt && m_sideButtons[PuffetHuntButton].button)
    {
        // Set again on each pass before the cooldown is looked at, so the flag reflects this pass
        // and not an earlier one.
        m_huntShown = true;
        const int64_t cooldownEnd = profile.GetPuffetHuntStartTime();
        if (gameNow < cooldownEnd)
        {
            m_huntAvailable = false;
            // The remaining event time is worked out from server time and the cooldown from the
            // game clock, but both are spans in seconds and can be compared. With 3 hours of event
            // left and 5 hours of cooldown the countdown is not shown, and ProcessSideButtons
            // deletes the button on its next run.
            if (EventSecondsUntil(hunt->end, now) > cooldownEnd - gameNow)
                countdown(PuffetHuntButton, cooldownEnd - gameNow, true);
            else
            {
                // The event ends before the next puffet could come.
                m_huntShown = false;
                RefreshPuffetHuntMarkers();
            }
        }
        else
        {
            m_huntAvailable = true;
            HideCountdown(PuffetHuntButton);
        }
    }

    if (CPreferredZedezoManager* preferred = m_pSystemPointers->m_pPreferredZedezoManager;
        preferred && m_sideButtons[PreferredZedezoButton].button)
    {
        m_preferredShown = true;
        const auto* event = preferred->GetCurrentEvent(std::string());
        // An open cycle needs no countdown. A completed one counts down to the next cycle,
        // provided one still comes.
        if (IsCycleCompleted(PreferredZedezoButton) && event)
        {
            const CPreferredZedezoInfo held =
                preferred->GetPreferredZedezoInfoForCycle(static_cast<uint32_t>(m_heldPreferred.cycle), m_heldPreferred.eventID);
            // If the held cycle lasts until the event ends there is no next one. The shown flag
            // then goes off, which has the button deleted, and the banners are refreshed. If the
            // cycle refreshes at 1000 and the event ends at 1000, that already counts as the last.
            if (held.nextRefreshTime < event->end)
                countdown(PreferredZedezoButton,
                          EventSecondsUntil(preferred->GetPreferredZedezoInfo(0, "").nextRefreshTime, now), true);
            else
            {
                m_preferredShown = false;
                RefreshPreferredZedezoMarkers();
            }
        }
        else
            HideCountdown(PreferredZedezoButton);
    }

    if (CZedezoTeamManager* team = m_pSystemPointers->m_pZedezoTeamManager; team && m_sideButtons[ZedezoTeamButton].button)
    {
        m_teamShown = true;
        const auto* event = team->GetCurrentEvent(std::string());
        // The same rule as for the preferred zedezo: count down to the next cycle after a
        // completed one, or give the button up when the held cycle is the last.
        if (IsCycleCompleted(ZedezoTeamButton) && event)
        {
            const CZedezoTeamInfo held = team->GetZedezoTeamInfoForCycle(static_cast<uint32_t>(m_heldTeam.cycle), m_heldTeam.eventID);
            if (held.nextRefreshTime < event->end)
                countdown(ZedezoTeamButton, EventSecondsUntil(team->GetZedezoTeamInfo(0, "").nextRefreshTime, now), true);
            else
            {
                m_teamShown = false;
                RefreshZedezoTeamMarkers();
            }
        }
        else
            HideCountdown(ZedezoTeamButton);
    }
    m_refreshInterval = fast ? RefreshFastSeconds : RefreshSlowSeconds;
}

// Moves the collectible on to its next map once the present one has run out, then refreshes the
// markers in either case. An end time of 0 does not count as run out, so such a map stays.
void CTrackSelectionScreen::UpdateCollectibleDay()
{
    if (!m_collectibleShown)
        return;
    CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    SCollectibleRecord& record = profile.CollectibleEvent;
    const int64_t now = profile.GetGameClockSeconds();
    if (now >= record.currentMapStartTime && record.currentMapEndTime != 0 && now >= record.currentMapEndTime)
        profile.AdvanceCollectibleMap();
    RefreshCollectibleMarkers();
}

const SSpriteInfo* CTrackSelectionScreen::CollectibleMarkerIcon() const
{
    return m_pTextureManager->SpriteExists(m_collectibleSheet, m_collectibleMapIcon)
               ? m_pTextureManager->GetSpriteInfoPtr(m_collectibleSheet, m_collectibleMapIcon)
               : nullptr;
}

// Lets each tile work out again whether it carries the collectible, then shows or hides its marker
// to match. In co-op and in mastery mode it returns early and leaves the markers as they stand.
void CTrackSelectionScreen::RefreshCollectibleMarkers()
{
    if (m_coop || m_rules.IsMasteryMode())
        return;
    const CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    for (CMapSelectItem* tile : m_tiles)
    {
        tile->RefreshEventMarkers(profile);
        tile->SetCollectibleMarkerVisible(tile->HasCollectibleMarker());
    }
}

// Brings the button's face in line with the boss's state. Without force it returns when the state
// equals the one last shown. The shown state has its own member because UpdateEventTimers also
// writes the waiting flag, so comparing that flag with itself would miss the change.
void CTrackSelectionScreen::UpdateBossButton(bool force)
{
    SSideButton& side = m_sideButtons[BossButton];
    CBossManager* bosses = m_pSystemPointers->m_pBossManager;
    if (!side.button || !bosses)
        return;
    m_bossWaiting = bosses->IsWaitingForNextAttack();
    if (m_bossWaiting == m_bossShownWaiting && !force)
        return;
    // No attack is left to come: the button is disabled and its flare hidden, but title and icon
    // stay as they are.
    if (m_bossEventOver)
    {
        side.button->SetDisabled(true);
        if (side.flare)
            side.flare->SetVisible(false);
        return;
    }
    m_bossShownWaiting = m_bossWaiting;
    ShowBossIcon(side, bosses->GetCurrentEvent());
    if (side.highlight)
        side.highlight->SetVisible(m_bossWaiting);
    if (m_pLoc)
        side.title->SetText(m_pLoc->GetText(m_bossWaiting ? BossWaitingText : BossAttackText));
    side.title->SetColour(m_bossWaiting ? BossWaitingColour : BossAttackColour, 0);
    // FitSideTitle measures the scaled text and may itself change the scale, so it has to start
    // from 1. The 0.9 is then multiplied onto its result: a title 80 high is fitted by 0.625 and
    // ends at 0.5625.
    side.title->SetScale(1.0f, 1.0f);
    FitSideTitle(side, 55.0f, 75.0f);
    side.title->SetScale(0.9f * side.title->GetScale().x, 0.9f * side.title->GetScale().y);
    if (side.flare)
        side.flare->SetVisible(!m_bossWaiting);
    // A press does something only during an attack, so the button is disabled while the boss
    // rests.
    side.button->SetDisabled(m_bossWaiting);
}

// Both boss icons show the face of the boss of the moment, at the button's left end.
std::string CTrackSelectionScreen::BossIconName(const CBossManager::BossEvent& event) const
{
    // The profile's boss index picks the boss, and the sprite's name is the boss's name in lower
    // case with "_icon" added.
    const auto attack = static_cast<uint32_t>(m_pSystemPointers->m_pPlayerProfile->Bosses.BossIndex);
    return StringHelper::ToLower(event.GetBossName(attack)) + "_icon";
}

void CTrackSelectionScreen::ShowBossIcon(SSideButton& side, const CBossManager::BossEvent* event)
{
    if (!side.icon || !event)
        return;
    const std::string name = BossIconName(*event);
    if (!m_pTextureManager->SpriteExists(BossIconSheet, name))
    {
        SKY_LOG("Track selection: no boss icon \"%s\"; the button keeps its face", name.c_str());
        return;
    }
    // The dark copy must change along with the icon, or the silhouette of the previous boss would
    // lie over the new face. Both are then placed again, as the new sprite may have another width.
    for (CSprite* icon : {side.icon, side.highlight})
        if (icon)
            icon->SetSpriteInfo(m_pTextureManager->GetSpriteInfoPtr(BossIconSheet, name), false);
    PlaceBossIcons(side);
}

void CTrackSelectionScreen::PlaceBossIcons(SSideButton& side)
{
    const float halfWidth = side.button->GetHalfW() * side.button->GetScale().x;
    // Puts the icon's left edge 2 in from the button's left edge: with a half icon of 20 at scale
    // 1 and a half button of 60, x is 20 - 60 + 2 = -38. It uses the stored icon scale rather than
    // the current one, so a running fade does not shift the icon.
    for (CSprite* icon : {side.icon, side.highlight})
        if (icon)
            icon->SetXY(icon->GetHalfW() * side.iconScale - halfWidth + BossIconInset, 0.0f);
}

// Tells whether a button still has a reason to exist. For the hunt and the two zedezo events a
// running event is not enough: UpdateEventTimers must also not have cleared the shown flag.
// ProcessSideButtons deletes a button on a false answer, and PressSideButton ignores the tap.
bool CTrackSelectionScreen::IsSideEventActive(eSideButton which) const
{
    switch (which)
    {
    case CollectibleButton:
        return FindActiveEvent(EventCollectible) != nullptr;
    case BossButton:
        return FindActiveEvent(EventBoss) != nullptr;
    case PuffetHuntButton:
        return FindActiveEvent(EventPuffetHunt) != nullptr && m_huntShown;
    case PreferredZedezoButton:
        return m_pSystemPointers->m_pPreferredZedezoManager &&
               m_pSystemPointers->m_pPreferredZedezoManager->GetCurrentEvent(std::string()) && m_preferredShown;
    case ZedezoTeamButton:
        return m_pSystemPointers->m_pZedezoTeamManager &&
               m_pSystemPointers->m_pZedezoTeamManager->GetCurrentEvent(std::string()) && m_teamShown;
    default:
        return false;
    }
}

// The icon, flare, title, countdown and stopwatch are in the button's tree and go with it.
// Resetting the whole slot clears the pointers to them, so code that tests those pointers sees an
// empty slot.
void CTrackSelectionScreen::DeleteSideButton(eSideButton which)
{
    SSideButton& side = m_sideButtons[which];
    if (!side.button)
        return;
    side.button->DestroyChildren();
    delete side.button;
    side = {};
}

// Expired buttons are deleted before they can take input in this frame. The final step decides
// whether timed updates are still needed at all: a remaining button or a held crucible or
// mix-and-match cycle keeps them going.
void CTrackSelectionScreen::ProcessSideButtons(const GameTime& time)
{
    for (int32_t i = 0; i < SideButtonCount; ++i)
    {
        const auto which = static_cast<eSideButton>(i);
        if (!m_sideButtons[which].button)
            continue;
        if (!IsSideEventActive(which))
        {
            DeleteSideButton(which);
            continue;
        }
        m_sideButtons[which].button->Process(time);
        // A press may end the screen (its Uninit deletes the buttons).
        m_sideButtons[which].button->ProcessInput();
        // A null scroller is the sign that the screen was shut down during the press. The loop
        // must leave at once, without touching the slots again or reaching the code after it.
        if (!m_scroller)
            return;
    }
    m_eventsPresent = std::any_of(m_sideButtons.begin(), m_sideButtons.end(),
                                  [](const SSideButton& side) { return side.button != nullptr; }) ||
                      (!m_heldCrucible.eventID.empty() && m_heldCrucible.cycle >= 0) ||
                      (!m_heldMixNMatch.eventID.empty() && m_heldMixNMatch.cycle >= 0);
}

// The reward index names the next level to claim. With levels of 100 and 250 and an index of 1, a
// currency of 260 can be claimed and 240 cannot. An index equal to the number of levels means none
// is left, and the bounds tests come first so that the list is not read outside its range.
bool CTrackSelectionScreen::IsCollectibleClaimable() const
{
    const auto* collectible = dynamic_cast<const Events::CollectibleEvent*>(FindActiveEvent(EventCollectible));
    const SCollectibleRecord& record = m_pSystemPointers->m_pPlayerProfile->CollectibleEvent;
    return collectible && record.reward_idx >= 0 &&
           record.reward_idx < static_cast<int32_t>(collectible->rewardLevels.size()) &&
           record.currency >= static_cast<int32_t>(collectible->rewardLevels[static_cast<size_t>(record.reward_idx)]);
}

// Creates the glow and the icon in a hidden container and starts the clock values. The start and
// end points are left open; ProcessCollectibleFlyIn takes them on its first running frame. Without
// a button or tiles there is nowhere to fly, and nothing is created.
void CTrackSelectionScreen::PrepareCollectibleFlyIn(float delay)
{
    SSideButton& side = m_sideButtons[CollectibleButton];
    if (!side.button || m_tiles.empty())
        return;
    m_collectibleFlyIn.container = new CBasePositionableObject();
    CTextureManager& textures = *m_pTextureManager;
    if (textures.SpriteExists("map_select", "unlock_glow"))
    {
        m_collectibleFlyIn.glow = new CSprite(textures.GetSpriteInfoPtr("map_select", "unlock_glow"), false, 0.0f, 0.0f);
        m_collectibleFlyIn.container->AddChild(m_collectibleFlyIn.glow);
    }
    if (textures.SpriteExists(m_collectibleSheet, m_collectibleMapIcon))
    {
        m_collectibleFlyIn.icon =
            new CSprite(textures.GetSpriteInfoPtr(m_collectibleSheet, m_collectibleMapIcon), false, 0.0f, 0.0f);
        m_collectibleFlyIn.container->AddChild(m_collectibleFlyIn.icon);
    }
    // The scale steps below last the delay plus 0.8 + 0.4 + 0.4 + 0.3 + 0.1 = 2 seconds. That
    // equals the hold and the flight together, so the icon shrinks to nothing just as it arrives.
    // A change to either side needs the same change to the other.
    m_collectibleFlyIn.delay = delay;
    m_collectibleFlyIn.elapsed = 0.0f;
    m_collectibleFlyIn.running = true;
    // The icon holds, swells as it leaves the tile and shrinks away at the button.
    m_collectibleFlyIn.scale = STimedValue({{1.0f, 1.0f, delay + 0.8f},
                                            {1.0f, 1.6f, 0.4f},
                                            {1.6f, 1.0f, 0.4f},
                                            {1.0f, 0.5f, 0.3f},
                                            {0.5f, 0.0f, 0.1f}});
    m_collectibleFlyIn.scale.running = true;
    m_collectibleFlyIn.container->SetVisible(false);
}

void CTrackSelectionScreen::ProcessCollectibleFlyIn(float deltaSeconds)
{
    SFlyIn& flyIn = m_collectibleFlyIn;
    if (!flyIn.running)
        return;
    // The flight waits under any popup and goes on once the screen is alone again.
    if (!GetChildren().empty())
        return;
    SSideButton& side = m_sideButtons[CollectibleButton];
    // The event can end while the item is waiting or in flight; without its target the flight is
    // dropped.
    if (!side.button)
    {
        flyIn.running = false;
        return;
    }
    flyIn.container->SetVisible(true);
    // Start and end are read once, on the first frame that really runs, and stay fixed for the
    // flight. Since the elapsed time does not advance under a popup, this still happens after the
    // popup has closed.
    if (flyIn.elapsed == 0.0f)
    {
        const CMapSelectItem* centred = GetCentredTile();
        flyIn.from = centred ? centred->GetThumbnailCorner() : CVec2();
        const CVec3 to = side.icon ? side.icon->GetAbsolutePosition() : side.button->GetAbsolutePosition();
        flyIn.to = {to.x, to.y};
    }
    flyIn.elapsed += deltaSeconds;
    flyIn.scale.Step(deltaSeconds);
    if (flyIn.icon)
        flyIn.icon->SetScale(flyIn.scale.Value(), flyIn.scale.Value());
    // With a delay of 0.3 the hold lasts 1.3 seconds. At 1.8 seconds t is 0.5, and the clamp keeps
    // t at 0 during the hold and at 1 after the flight.
    const float hold = flyIn.delay + FlyInHold;
    const float t = std::clamp((flyIn.elapsed - hold) / FlyInFlight, 0.0f, 1.0f);
    // A cubic curve that rises off the tile before it turns to the button.
    const CVec2 p1 = flyIn.from + CVec2(10.0f, -30.0f);
    const CVec2 p2 = flyIn.from + CVec2(30.0f, -10.0f);
    // Cubic Bezier weights, which add up to 1. Halfway they are 0.125, 0.375, 0.375 and 0.125, so
    // the two control points near the tile still pull strongly and the item gathers speed towards
    // the button.
    const float u = 1.0f - t;
    const CVec2 at = flyIn.from * (u * u * u) + p1 * (3.0f * u * u * t) + p2 * (3.0f * u * t * t) + flyIn.to * (t * t * t);
    flyIn.container->SetXY(at.x, at.y);
    // The glow is full while the item holds and fades in step with the flight.
    if (flyIn.glow)
        flyIn.glow->SetAlpha(flyIn.elapsed < hold ? 1.0f : 1.0f - t, AllCorners);
    if (flyIn.elapsed < hold + FlyInFlight)
        return;
    EndCollectibleFlyIn(side);
}

// The item has reached the button: the icon bounces, and the flare stays lit while a reward can
// be claimed, else it flashes once.
void CTrackSelectionScreen::EndCollectibleFlyIn(SSideButton& side)
{
    m_collectibleFlyIn.running = false;
    m_collectibleFlyIn.container->SetVisible(false);
    side.iconBounce.Restart(true);
    if (!side.flare)
        return;
    side.flare->SetVisible(true);
    // A steady flare is set to full alpha with the pulse stopped. The single flash starts from
    // alpha 0, and ProcessCollectibleButton hides the flare when the pulse ends.
    const bool claimable = IsCollectibleClaimable();
    side.flare->SetAlphaRecursive(claimable ? 1.0f : 0.0f, AllCorners);
    side.flarePulse.Restart(!claimable);
}

// Runs the icon's bounce and the flare's pulse. A flare that was lit steadily and has no reward
// left to claim, as after the player has claimed it, is sent through one last pulse, which ends by
// hiding it. This waits while an item is still flying in.
void CTrackSelectionScreen::ProcessCollectibleButton(float deltaSeconds)
{
    SSideButton& side = m_sideButtons[CollectibleButton];
    if (!side.button)
        return;
    if (side.iconBounce.running && side.icon)
    {
        side.iconBounce.Step(deltaSeconds);
        const float scale = side.iconScale * side.iconBounce.Value();
        side.icon->SetScale(scale, scale);
    }
    if (!side.flare)
        return;
    if (side.flarePulse.running)
    {
        if (side.flarePulse.Step(deltaSeconds))
            side.flare->SetVisible(false);
        side.flare->SetAlphaRecursive(side.flarePulse.Value(), AllCorners);
    }
    else if (side.flare->IsVisible() && !m_collectibleFlyIn.running && !IsCollectibleClaimable())
        side.flarePulse.Restart(true);
}

// The value is a factor on the stored scales, not on the current ones, so calling it frame after
// frame does not add up. The title's stored scale must have been set first, which the boss event's
// handler does before it starts the fade.
void CTrackSelectionScreen::ScaleBossButton(float value)
{
    SSideButton& side = m_sideButtons[BossButton];
    for (CSprite* icon : {side.icon, side.highlight})
        if (icon)
            icon->SetScale(side.iconScale * value, side.iconScale * value);
    if (side.flare)
        side.flare->SetScale(EventFlareScale * value, EventFlareScale * value);
    side.title->SetScale(side.titleScale * value, side.titleScale * value);
}

// An update of the boss event shrinks the button's face away, refreshes it and grows it back.
void CTrackSelectionScreen::ProcessBossFades(float deltaSeconds)
{
    // A fade runs as shrink, hold at 0, refresh, grow. The growing part is stepped first, so a
    // fade-in started at the end of this method begins to move on the next frame.
    SSideButton& side = m_sideButtons[BossButton];
    if (!side.button)
        return;
    if (side.fadeIn.running)
    {
        side.fadeIn.Step(deltaSeconds);
        ScaleBossButton(side.fadeIn.Value());
    }
    if (!side.fadeOut.running)
        return;
    const bool ended = side.fadeOut.Step(deltaSeconds);
    ScaleBossButton(side.fadeOut.Value());
    if (!ended)
        return;
    // Forced, because the next boss may have another face or name while the attacking or resting
    // state is the same as before.
    UpdateBossButton(true);
    // An event that is over keeps its title as it was; otherwise the title was fitted afresh.
    if (!m_bossEventOver)
        side.titleScale = side.title->GetScale().x;
    side.fadeIn.Restart(true);
    // The refresh has just given the title its full size again. Without setting the scale back to
    // 0 the title would flash up for a frame before growing.
    ScaleBossButton(0.0f);
}

// Unlike the collectible, this prize does not travel: it is placed on the centred tile's corner
// right away and plays out there. Without a button or a centred tile nothing is created, and the
// markers are then not held back by a running fly-in.
void CTrackSelectionScreen::PrepareHuntFlyIn(float delay)
{
    SSideButton& side = m_sideButtons[PuffetHuntButton];
    const CMapSelectItem* centred = GetCentredTile();
    if (!side.button || !centred)
        return;
    SFlyIn& flyIn = m_huntFlyIn;
    flyIn.container = new CBasePositionableObject();
    CTextureManager& textures = *m_pTextureManager;
    if (textures.SpriteExists("map_select", "unlock_glow"))
    {
        flyIn.glow = new CSprite(textures.GetSpriteInfoPtr("map_select", "unlock_glow"), false, 0.0f, 0.0f);
        flyIn.container->AddChild(flyIn.glow);
    }
    if (side.icon)
    {
        flyIn.icon = new CSprite(side.icon->GetSpriteInfo(), false, 0.0f, 0.0f);
        flyIn.container->AddChild(flyIn.icon);
    }
    flyIn.from = centred->GetThumbnailCorner();
    flyIn.container->SetXY(flyIn.from.x, flyIn.from.y);
    flyIn.container->SetVisible(false);
    // It waits, grows in, beats three times and shrinks away where it was won.
    flyIn.scale = STimedValue({{0.0f, 0.0f, delay + 1.0f},
                               {0.0f, 1.0f, 1.0f},
                               {1.0f, 0.8f, 0.2f},
                               {0.8f, 1.0f, 0.2f},
                               {1.0f, 0.8f, 0.2f},
                               {0.8f, 1.0f, 0.2f},
                               {1.0f, 0.8f, 0.2f},
                               {0.8f, 1.0f, 0.2f},
                               {1.0f, 0.0f, 0.5f}});
    // The steps above last the delay plus 1 + 1 + 6 * 0.2 + 0.5 = 3.7 seconds. The scale value
    // itself ends this animation, so its steps can be changed without adjusting another duration.
    flyIn.delay = delay;
    flyIn.running = true;
    flyIn.scale.running = true;
}

// Pauses under a popup like the collectible's flight, and continues from the same point
// afterwards.
void CTrackSelectionScreen::ProcessHuntFlyIn(float deltaSeconds)
{
    SFlyIn& flyIn = m_huntFlyIn;
    if (!flyIn.running || !GetChildren().empty())
        return;
    flyIn.container->SetVisible(true);
    flyIn.elapsed += deltaSeconds;
    const bool ended = flyIn.scale.Step(deltaSeconds);
    for (CSprite* sprite : {flyIn.glow, flyIn.icon})
        if (sprite)
            sprite->SetScale(flyIn.scale.Value(), flyIn.scale.Value());
    if (!ended)
        return;
    // The running flag must go off before the refresh, because RefreshPuffetHuntMarkers hides the
    // markers as long as the fly-in runs.
    flyIn.running = false;
    flyIn.container->SetVisible(false);
    RefreshPuffetHuntMarkers();
}

float CTrackSelectionScreen::GetCollectibleFlyInScale() const
{
    return m_collectibleFlyIn.icon ? m_collectibleFlyIn.icon->GetScale().x : 0.0f;
}

float CTrackSelectionScreen::GetPuffetHuntFlyInScale() const
{
    return m_huntFlyIn.running || m_huntFlyIn.container ? m_huntFlyIn.scale.Value() : 0.0f;
}

float CTrackSelectionScreen::GetSideIconScale(eSideButton which) const
{
    const SSideButton& side = m_sideButtons[which];
    return side.icon ? side.icon->GetScale().x : 0.0f;
}

// Drives the flares, bounces, fades, fly-ins and title icons for one frame. It needs no test for
// missing buttons, as each of the called methods looks after its own slot.
void CTrackSelectionScreen::ProcessSideButtonAnimations(const GameTime& time)
{
    for (SSideButton& side : m_sideButtons)
        if (side.flare && side.flare->IsVisible())
            side.flare->Process(time);
    ProcessCollectibleButton(time.deltaSeconds);
    ProcessCollectibleFlyIn(time.deltaSeconds);
    ProcessBossFades(time.deltaSeconds);
    ProcessHuntFlyIn(time.deltaSeconds);
    for (CPoppingObject* icon : m_titleIcons)
        if (icon)
            icon->Process(time);
    // Waits until no child screen is open, then tries once, since the flag is cleared first. The
    // invasion screen opens only if the profile's record belongs to the invasion that is current
    // now, so a finished one is not brought back.
    if (m_reopenInvasion && GetChildren().empty())
    {
        m_reopenInvasion = false;
        CPuffetvasionManager* invasion = m_pSystemPointers->m_pPuffetvasionManager;
        if (invasion && m_pSystemPointers->m_pPlayerProfile->Puffetvasion.EventID == invasion->GetCurrentEventID())
            OpenPuffetvasionScreen();
    }
}

// The title icons.

void CTrackSelectionScreen::BuildTitleIcons(const SSpriteInfo* icon)
{
    // Building happens once. When the mix-and-match tile is replaced, BuildEventTile calls this
    // again and the existing icons are kept; ShowTitleIcons swaps their sprite as needed.
    if (m_titleIconLayer || !icon)
        return;
    m_titleIconLayer = new CBasePositionableObject();
    const CVec3 at = m_title->GetAbsolutePosition();
    m_titleIconLayer->SetXY(at.x, at.y);
    for (size_t i = 0; i < m_titleIcons.size(); ++i)
    {
        m_titleIcons[i] = new CPoppingObject(m_pSystemPointers, CPoppingObject::HIDDEN, TitleIconPopType,
                                             TitleIconPopType, TitleIconPopSeconds);
        m_titleIcons[i]->Active = true;
        m_titleIconSprites[i] = new CSprite(const_cast<SSpriteInfo*>(icon), false, 0.0f, 0.0f);
        m_titleIcons[i]->AddChild(m_titleIconSprites[i]);
        m_titleIconLayer->AddChild(m_titleIcons[i]);
    }
}

// Places one icon on each side of the title for an event tile. A track's tile has no event icon,
// so both are hidden for it, as they are when there is no tile.
void CTrackSelectionScreen::ShowTitleIcons(const CMapSelectItem* tile)
{
    if (!m_titleIconLayer)
        return;
    const SSpriteInfo* icon = tile ? tile->GetRecord().EventIcon : nullptr;
    if (!icon)
    {
        HideTitleIcons();
        return;
    }
    const float halfTitle = m_title->GetScaledW() / 2.0f;
    for (size_t i = 0; i < m_titleIcons.size(); ++i)
    {
        // The sprite is set before its width is read, since the reach depends on it. With a title
        // 200 wide and an icon 40 wide the reach is 100 + 4 + 20 = 124, so the icons sit at -124
        // and 124 and leave a gap of 4.
        m_titleIconSprites[i]->SetSpriteInfo(const_cast<SSpriteInfo*>(icon), false);
        const float reach = halfTitle + TitleIconGap + m_titleIconSprites[i]->GetScaledW() / 2.0f;
        m_titleIcons[i]->SetXY(i == 0 ? -reach : reach, 0.0f);
        m_titleIcons[i]->PopIn();
    }
}

void CTrackSelectionScreen::HideTitleIcons()
{
    for (CPoppingObject* icon : m_titleIcons)
        if (icon)
            icon->SetState(CPoppingObject::HIDDEN);
}

// Markers and banners.

int32_t CTrackSelectionScreen::FindTile(const std::string& typeName, const std::string& map) const
{
    // The first match from the front wins. An empty map matches any map of the wanted type, and -1
    // means that no tile fits, so callers must test the result before using it as an index.
    for (size_t i = 0; i < m_tiles.size(); ++i)
    {
        const SMapTileInfo& record = m_tiles[i]->GetRecord();
        if (record.TileTypeName == typeName && (map.empty() || record.MapID == map))
            return static_cast<int32_t>(i);
    }
    return -1;
}

// The markers are shown only when a puffet can be won now, outside co-op and mastery mode, and not
// while the prize is still being shown. In the other cases they are hidden, not left as they were.
void CTrackSelectionScreen::RefreshPuffetHuntMarkers()
{
    const bool shown = !m_coop && !m_rules.IsMasteryMode() && m_huntAvailable && !m_huntFlyIn.running;
    const CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    for (CMapSelectItem* tile : m_tiles)
    {
        tile->RefreshEventMarkers(profile);
        tile->SetPuffetHuntMarkerVisible(shown && tile->HasPuffetHuntMarker());
    }
}

// Asks for the held cycle, not the current one, so banner and button speak of the same cycle.
// Passing null takes the banner away, so the loop both sets it on the right track and clears it
// from the rest. A completed cycle clears it everywhere. Event tiles are left out even if they
// play the same map.
void CTrackSelectionScreen::RefreshPreferredZedezoMarkers()
{
    CPreferredZedezoManager* manager = m_pSystemPointers->m_pPreferredZedezoManager;
    if (!manager || m_heldPreferred.cycle < 0)
        return;
    const CPreferredZedezoInfo info =
        manager->GetPreferredZedezoInfoForCycle(static_cast<uint32_t>(m_heldPreferred.cycle), m_heldPreferred.eventID);
    if (!info.IsValid())
        return;
    const bool completed = IsCycleCompleted(PreferredZedezoButton);
    for (CMapSelectItem* tile : m_tiles)
        tile->ShowPreferredZedezoBanner(
            !completed && tile->GetRecord().TileTypeName.empty() && tile->GetRecord().MapID == info.mapName ? &info
                                                                                                             : nullptr);
}

// Works like the preferred-zedezo refresh, with the team event's held cycle. When the information
// is no longer valid it returns before the loop, so the banners stay as they are.
void CTrackSelectionScreen::RefreshZedezoTeamMarkers()
{
    CZedezoTeamManager* manager = m_pSystemPointers->m_pZedezoTeamManager;
    if (!manager || m_heldTeam.cycle < 0)
        return;
    const CZedezoTeamInfo info =
        manager->GetZedezoTeamInfoForCycle(static_cast<uint32_t>(m_heldTeam.cycle), m_heldTeam.eventID);
    if (!info.IsValid())
        return;
    const bool completed = IsCycleCompleted(ZedezoTeamButton);
    for (CMapSelectItem* tile : m_tiles)
        tile->ShowChallengeZedezoBanner(
            !completed && tile->GetRecord().TileTypeName.empty() && tile->GetRecord().MapID == info.mapName ? &info
                                                                                                             : nullptr);
}

// Unlike the zedezo banners, this one stays after completion: the tile is told that the cycle is
// completed and can show that. Needs the active flag from UpdateEventTimers, so a call before the
// first timer update changes nothing.
void CTrackSelectionScreen::RefreshCrucibleMarkers()
{
    CTheCrucibleManager* manager = m_pSystemPointers->m_pCrucibleManager;
    if (!manager || !m_crucibleActive || m_heldCrucible.cycle < 0)
        return;
    const CTheCrucibleInfo info =
        manager->GetTheCrucibleInfoForCycle(static_cast<uint32_t>(m_heldCrucible.cycle), m_heldCrucible.eventID);
    if (!info.IsValid())
        return;
    const CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    const bool completed = IsHeldCycleCompleted(m_heldCrucible, profile.LastCompletedTheCrucibleEvent,
                                                profile.LastCompletedTheCrucibleEventCycle);
    const std::string cycleText = manager->GetTimeLeftText("cycle");
    for (CMapSelectItem* tile : m_tiles)
        tile->ShowCrucibleBanner(tile->GetRecord().MapID == info.mapName ? &info : nullptr, completed, cycleText,
                                 manager);
}

// Besides refreshing the banner, this can replace the mix-and-match tile, which shifts indices and
// deletes an object. A tile pointer or index taken before the call must not be used after it.
void CTrackSelectionScreen::RefreshMixNMatchMarkers()
{
    CMixNMatchManager* manager = m_pSystemPointers->m_pMixNMatchManager;
    if (!manager || !m_mixNMatchActive || m_heldMixNMatch.cycle < 0)
        return;
    const CMixNMatchInfo info =
        manager->GetMixNMatchInfoForCycle(static_cast<uint32_t>(m_heldMixNMatch.cycle), m_heldMixNMatch.eventID);
    if (!info.IsValid())
        return;
    const CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    const bool completed = IsHeldCycleCompleted(m_heldMixNMatch, profile.LastCompletedMixNMatchEvent,
                                                profile.LastCompletedMixNMatchEventCycle);
    // The cycle moved on to another map: the tile follows it.
    for (int32_t index = FindTile(MixNMatchTileName, ""); index >= 0 && m_tiles[static_cast<size_t>(index)]->GetRecord().MapID != info.mapName;
         index = FindTile(MixNMatchTileName, ""))
    {
        // The old tile goes first. If the event has ended or is no longer current, the loop stops
        // there and the row stays without an event tile.
        RemoveTile(static_cast<size_t>(index));
        const CSpecialEvents::SpecialEvent* event = FindActiveEvent(EventMixNMatch);
        if (!event || !manager->GetCurrentEvent(event->id))
            break;
        const size_t before = m_tiles.size();
        AddMixNMatchTile(*event);
        // No growth means that AddMixNMatchTile declined the map. The front tile is then not a new
        // one and must not be inserted into the scroller a second time.
        if (m_tiles.size() == before)
            break;
        // AddMixNMatchTile only fills the screen's own lists, so the scroller has to be told
        // separately, at the same front position.
        m_scroller->InsertItem(m_tiles.front(), 0);
    }
    const std::string cycleText = manager->GetTimeLeftText("cycle");
    for (CMapSelectItem* tile : m_tiles)
        tile->ShowMixNMatchBanner(
            tile->GetRecord().TileTypeName == MixNMatchTileName && tile->GetRecord().MapID == info.mapName ? &info : nullptr,
            completed, cycleText, manager);
}

// Presses.

void CTrackSelectionScreen::SwitchMasteryOff()
{
    if (m_rules.IsMasteryMode())
        SetMasteryMode(false);
}

// Does nothing when the tile is already centred. Otherwise the flag marks the scroll as asked for
// by code, next to the automatic scroll it starts.
void CTrackSelectionScreen::RequestScrollTo(size_t index)
{
    if (static_cast<int32_t>(index) == GetCentredIndex())
        return;
    StartAutoScroll(static_cast<int32_t>(index));
    m_requestedScroll = true;
}

void CTrackSelectionScreen::ShowAlert(uint32_t title, uint32_t text)
{
    SAlertScreenData alert;
    alert.title = m_pLoc ? m_pLoc->GetText(title) : std::string();
    alert.text = m_pLoc ? m_pLoc->GetText(text) : std::string();
    if (CPuffetsBaseScreen* popup =
            MakeScreenFromTable(m_ScreenTable, CAlertScreen::ScreenName, CurrentParadigm(), m_pSystemPointers))
        AddChildScreen(popup, &alert, 0, EventAlertPriority);
}

// Covers the two zedezo events; for other buttons the event stays null and nothing opens. The
// icons made for the popup must be deleted here if it does not open, because no screen then takes
// them over.
void CTrackSelectionScreen::ShowEventInfo(eSideButton which)
{
    const CSpecialEvents::SpecialEvent* event = nullptr;
    if (which == PreferredZedezoButton && m_pSystemPointers->m_pPreferredZedezoManager)
        event = m_pSystemPointers->m_pPreferredZedezoManager->GetCurrentEvent(std::string());
    else if (which == ZedezoTeamButton && m_pSystemPointers->m_pZedezoTeamManager)
        event = m_pSystemPointers->m_pZedezoTeamManager->GetCurrentEvent(std::string());
    if (!event)
        return;
    SInfoBoxPopUpData info = BuildEventInfoPopupData(m_pSystemPointers, event);
    if (!OpenPopup(CInfoBoxPopUp::ScreenName, &info))
        DeleteEventInfoIcons(info);
}

// Checks again that the event is active, since it may have ended after the button was last
// processed. The collectible opens its popup and scrolls to the first map that has one, the hunt
// only scrolls, the boss opens its popup, and the two zedezo buttons go on to PressCycleBanner.
void CTrackSelectionScreen::PressSideButton(eSideButton which)
{
    if (!m_sideButtons[which].button || !IsSideEventActive(which))
        return;
    const CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    if (which == CollectibleButton)
    {
        SwitchMasteryOff();
        ScriptedScreenData script(CollectibleScript);
        OpenPopup(ScriptedScreen::ScreenName, &script);
        if (m_pInput)
            m_pInput->Reset();
        // The first tile that qualifies is taken and the search stops, so a later map with a
        // collectible is not considered. If none qualifies, only the popup opens.
        for (size_t i = 0; i < m_tiles.size(); ++i)
            if (profile.IsCollectibleAvailableOnMap(m_tiles[i]->GetRecord().MapID))
            {
                RequestScrollTo(i);
                break;
            }
    }
    else if (which == BossButton)
    {
        CBossManager* bosses = m_pSystemPointers->m_pBossManager;
        if (!bosses || !bosses->GetCurrentEvent())
            return;
        SBossFightPopUpData boss(bosses->GetCurrentEventID(), false);
        // Remembers whether the popup really opened; ChildScreenClosed clears the flag again.
        m_bossPopupOpen = OpenPopup(CBossFightPopUp::ScreenName, &boss);
    }
    else if (which == PuffetHuntButton)
    {
        if (!m_huntAvailable)
            return;
        SwitchMasteryOff();
        for (size_t i = 0; i < m_tiles.size(); ++i)
            if (profile.IsPuffetHuntRewardAvailableOnMap(m_tiles[i]->GetRecord().MapID))
            {
                RequestScrollTo(i);
                break;
            }
    }
    else
        PressCycleBanner(which);
}

// Uses the managers without a null test, which holds because PressSideButton first asks
// IsSideEventActive, and that requires the manager. A completed cycle opens the event's
// information. Otherwise the first press scrolls to the cycle's map, and a press with that map
// already centred opens the information.
void CTrackSelectionScreen::PressCycleBanner(eSideButton which)
{
    std::string map;
    if (which == PreferredZedezoButton)
    {
        const CPreferredZedezoInfo info = m_pSystemPointers->m_pPreferredZedezoManager->GetPreferredZedezoInfoForCycle(
            static_cast<uint32_t>(m_heldPreferred.cycle), m_heldPreferred.eventID);
        if (m_heldPreferred.cycle < 0 || !info.IsValid())
            return;
        map = info.mapName;
    }
    else
    {
        const CZedezoTeamInfo info = m_pSystemPointers->m_pZedezoTeamManager->GetZedezoTeamInfoForCycle(
            static_cast<uint32_t>(m_heldTeam.cycle), m_heldTeam.eventID);
        if (m_heldTeam.cycle < 0 || !info.IsValid())
            return;
        map = info.mapName;
    }
    if (IsCycleCompleted(which))
    {
        ShowEventInfo(which);
        return;
    }
    SwitchMasteryOff();
    // Looks among the tracks' own tiles, so an event tile with the same map is not chosen. Mastery
    // mode is already off by then, even if the map is not found.
    const int32_t index = FindTile("", map);
    if (index < 0)
        return;
    if (index == GetCentredIndex())
        ShowEventInfo(which);
    else
        RequestScrollTo(static_cast<size_t>(index));
}

void CTrackSelectionScreen::PressCrucibleTile()
{
    CTheCrucibleManager* manager = m_pSystemPointers->m_pCrucibleManager;
    if (!manager || m_heldCrucible.cycle < 0)
        return;
    const CTheCrucibleInfo info =
        manager->GetTheCrucibleInfoForCycle(static_cast<uint32_t>(m_heldCrucible.cycle), m_heldCrucible.eventID);
    // The held cycle can run out before ProcessCycleChanges has replaced it. A press in that gap
    // is ignored, so no game starts for a cycle that is past.
    if (!info.IsValid() || info.nextRefreshTime <= ServerNowMs())
        return;
    const CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    // A completed cycle is not played again: the player gets an alert, and mastery mode stays as
    // it is.
    if (IsHeldCycleCompleted(m_heldCrucible, profile.LastCompletedTheCrucibleEvent,
                             profile.LastCompletedTheCrucibleEventCycle))
    {
        ShowAlert(CrucibleDoneTitle, CrucibleDoneText);
        return;
    }
    SwitchMasteryOff();
    if (FindTile(CrucibleTileName, info.mapName) < 0)
        return;
    StartEventGame(manager->CreateGamePacket(info.cycle));
}

// Follows the crucible's press with two more conditions: the tile must not be locked, and the
// cycle's map must still be a track of the list. The game packet gets the map as well, because it
// changes from cycle to cycle.
void CTrackSelectionScreen::PressMixNMatchTile()
{
    CMixNMatchManager* manager = m_pSystemPointers->m_pMixNMatchManager;
    if (!manager || m_heldMixNMatch.cycle < 0)
        return;
    const CMixNMatchInfo info =
        manager->GetMixNMatchInfoForCycle(static_cast<uint32_t>(m_heldMixNMatch.cycle), m_heldMixNMatch.eventID);
    if (!info.IsValid() || info.nextRefreshTime <= ServerNowMs())
        return;
    const CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    if (IsHeldCycleCompleted(m_heldMixNMatch, profile.LastCompletedMixNMatchEvent,
                             profile.LastCompletedMixNMatchEventCycle))
    {
        // The alert's text follows the cycle's dress, with Halloween tested before Christmas as in
        // AddMixNMatchTile.
        ShowAlert(CrucibleDoneTitle, info.halloweenMode   ? HalloweenDoneText
                                      : info.christmasMode ? ChristmasDoneText
                                                           : MixNMatchDoneText);
        return;
    }
    SwitchMasteryOff();
    const int32_t index = FindTile(MixNMatchTileName, info.mapName);
    if (index < 0 || m_tiles[static_cast<size_t>(index)]->IsLocked())
        return;
    const CTrackList* tracks = m_pSystemPointers->m_pTrackList;
    if (!tracks || !tracks->HasTrack(info.mapName))
    {
        SKY_LOG("Track selection: the cycle's map \"%s\" is no track of %s; no game starts", info.mapName,
                CTrackList::SinglePlayerFile);
        return;
    }
    StartEventGame(manager->CreateGamePacket(info.cycle, info.mapName));
}

// Takes over the packet; a null one starts nothing. It is kept in a member because the question
// about the saved game is answered later, after this method has returned. Without a saved game of
// that type the launch follows at once.
void CTrackSelectionScreen::StartEventGame(std::unique_ptr<SGameScreenPacket> packet)
{
    if (!packet)
        return;
    m_pendingEventGame = std::move(packet);
    // A saved game is never overwritten without the player's word.
    if (CGameProfile::HasValidSave(m_pSystemPointers->m_pFileIO, m_pendingEventGame->gameType))
    {
        SConfirmationScreenData question(this, m_pLoc ? m_pLoc->GetText(EventSavedGameTitle) : std::string(),
                                         m_pLoc ? m_pLoc->GetText(EventSavedGameText) : std::string());
        // If the question cannot be asked, the packet is dropped and no game starts, so the saved
        // game stays as it is.
        if (!OpenPopup(CConfirmationScreen::ScreenName, &question))
            m_pendingEventGame.reset();
        return;
    }
    LaunchPendingEventGame();
}

void CTrackSelectionScreen::LaunchPendingEventGame()
{
    if (!m_pendingEventGame)
        return;
    STransitionScreenData settings;
    settings.targetLoads = true;
    // The packet is moved out, which leaves the member empty, so a second call returns at the
    // first test and cannot start the game twice.
    OpenThroughLoadingScreen(m_pSystemPointers->m_pScreenManager, m_pSystemPointers, CGameScreen::ScreenName,
                             std::move(m_pendingEventGame), std::move(settings));
}

// Reached from the screen's reopening request as well as a press, so it checks for itself that an
// invasion is running. The open flag and the scroll follow only when the popup really opened;
// ChildScreenClosed clears the flag.
void CTrackSelectionScreen::OpenPuffetvasionScreen()
{
    if (!FindActiveEvent(EventPuffetvasion))
        return;
    SwitchMasteryOff();
    if (!OpenPopup(CPuffetvasionScreen::ScreenName, nullptr))
        return;
    if (m_pInput)
        m_pInput->Reset();
    m_invasionScreenOpen = true;
    if (const int32_t index = FindTile(PuffetvasionTileName, ""); index >= 0)
        RequestScrollTo(static_cast<size_t>(index));
}

void CTrackSelectionScreen::ShowCollectibleEventInfo(int32_t)
{
    const auto* collectible = dynamic_cast<const Events::CollectibleEvent*>(FindActiveEvent(EventCollectible));
    if (!collectible)
        return;
    SInfoBoxPopUpData info;
    info.title = m_pLoc ? m_pLoc->GetText(collectible->titleStringID) : std::string();
    info.text = m_pLoc ? m_pLoc->GetText(collectible->introStringID) : std::string();
    // The picture is optional: a sheet name that is not plain or a missing sprite leaves the popup
    // with title and text only.
    if (CBaseFileIO::IsPlainName(collectible->introSheet) &&
        m_pTextureManager->SpriteExists(collectible->introSheet, collectible->introTexture))
    {
        info.ExtraIcon = new CSprite(m_pTextureManager->GetSpriteInfoPtr(collectible->introSheet, collectible->introTexture),
                                     false, 0.0f, 128.0f - 35.0f);
        info.textureSheets.push_back(collectible->introSheet);
    }
    // When the collectible's scripted popup is open, the information becomes its child, so it
    // belongs to that popup. Otherwise it is a child of this screen.
    CBaseScreen* parent = FindChildScreen(ScriptedScreen::ScreenName);
    CPuffetsBaseScreen* popup =
        MakeScreenFromTable(m_ScreenTable, CInfoBoxPopUp::ScreenName, CurrentParadigm(), m_pSystemPointers);
    if (!popup)
    {
        // No popup was made to take the icon over, so it is freed here. Deleting is also fine when
        // there was no picture, because a delete of null does nothing.
        delete info.ExtraIcon;
        return;
    }
    (parent ? parent : this)->AddChildScreen(popup, &info, 0, EventPopupPriority);
}

// Each frame.

void CTrackSelectionScreen::ProcessEventLocks()
{
    CPuffetvasionManager* invasion = m_pSystemPointers->m_pPuffetvasionManager;
    CTheCrucibleManager* crucible = m_pSystemPointers->m_pCrucibleManager;
    CMixNMatchManager* mix = m_pSystemPointers->m_pMixNMatchManager;
    // The event tiles lead the row: the first track ends them.
    for (CMapSelectItem* tile : m_tiles)
    {
        const SMapTileInfo& record = tile->GetRecord();
        if (record.TileTypeName.empty())
            break;
        // A locked tile is passed over, so lock and text are set once. This method only locks; it
        // does not open a tile again.
        if (tile->IsLocked())
            continue;
        const std::string& id = tile->GetEventID();
        // A tile is waiting when its manager has not started or set up the event yet and holds the
        // same event ID as the tile. The ID test keeps a manager that is busy with another event
        // from locking this tile. A missing manager locks nothing.
        const bool waiting =
            (record.TileTypeName == PuffetvasionTileName && invasion && !invasion->IsEventStarted() &&
             invasion->GetCurrentEventID() == id) ||
            (record.TileTypeName == CrucibleTileName && crucible && !crucible->IsEventSetUp() &&
             crucible->GetStoredEventID() == id) ||
            (record.TileTypeName == MixNMatchTileName && mix && !mix->IsEventSetUp() && mix->GetStoredEventID() == id);
        if (!waiting)
            continue;
        tile->SetLocked(true);
        tile->SetLockText(m_pLoc ? m_pLoc->GetText(EventLockText) : std::string());
    }
}

// Compares the managers' current cycles with the held ones and moves the held ones on. A new cycle
// differs from the last completed one in the profile, so banners and presses treat it as open
// again.
void CTrackSelectionScreen::ProcessCycleChanges()
{
    // Returns true only when the held cycle was replaced. Invalid information is ignored, so a gap
    // between cycles keeps the old one.
    const auto follow = [this](SHeldCycle& held, const SCycleEventInfo& info, bool refreshesTimers)
    {
        if (!info.IsValid() || held.Is(info))
            return false;
        held = {info.eventID, info.cycle};
        if (refreshesTimers)
        {
            // Pushes the timer past its interval, so the next ProcessEventTimers runs a full
            // update instead of waiting. The events-present flag is needed as well, since that
            // method returns without it.
            m_timerSeconds = m_refreshInterval + 10.0f;
            m_eventsPresent = true;
        }
        return true;
    };
    if (CPreferredZedezoManager* preferred = m_pSystemPointers->m_pPreferredZedezoManager)
        if (const CPreferredZedezoInfo& info = preferred->GetCurrentPreferredZedezoInfo(); info.IsValid() && follow(m_heldPreferred, info, false))
            RefreshPreferredZedezoMarkers();
    if (CTheCrucibleManager* crucible = m_pSystemPointers->m_pCrucibleManager)
        if (follow(m_heldCrucible, crucible->GetCurrentTheCrucibleInfo(), true))
            RefreshCrucibleMarkers();
    if (CMixNMatchManager* mix = m_pSystemPointers->m_pMixNMatchManager)
        if (follow(m_heldMixNMatch, mix->GetCurrentMixNMatchInfo(), true))
            RefreshMixNMatchMarkers();
    if (CZedezoTeamManager* team = m_pSystemPointers->m_pZedezoTeamManager)
        if (const CZedezoTeamInfo& info = team->GetCurrentZedezoTeamInfo(); info.IsValid() && follow(m_heldTeam, info, false))
            RefreshZedezoTeamMarkers();
}

// The time keeps adding up even while no event is present, so an event that appears later is
// usually updated without a further wait. The time is set back to 0 only after a full update.
void CTrackSelectionScreen::ProcessEventTimers(float deltaSeconds)
{
    m_timerSeconds += deltaSeconds;
    if (!m_eventsPresent || m_timerSeconds < m_refreshInterval)
        return;
    // Has to come first: the calls after it read the flags it sets, namely whether the collectible
    // is shown, a puffet can be won, the crucible or mix-and-match is active and the boss event is
    // over.
    UpdateEventTimers();
    UpdateCollectibleDay();
    RefreshPuffetHuntMarkers();
    RefreshCrucibleMarkers();
    RefreshMixNMatchMarkers();
    UpdateBossButton(false);
    m_timerSeconds = 0.0f;
}

// Starts the shrink that ProcessBossFades carries on. An update that arrives during a running
// shrink needs no second one, because the refresh at its end reads the boss's state at that time.
void CTrackSelectionScreen::HandleEvent(CBossUpdatedEvent*)
{
    SSideButton& side = m_sideButtons[BossButton];
    if (!side.button || side.fadeOut.running)
        return;
    // During a fade-in the title is only partly grown, so its present scale is not the real one.
    // At half size a title of 0.9 would be read as 0.45 and stay small from then on; the stored
    // scale is kept instead.
    side.titleScale = side.fadeIn.running ? side.titleScale : side.title->GetScale().x;
    side.fadeIn.running = false;
    side.fadeOut.Restart(true);
}

void CTrackSelectionScreen::HandleEvent(CollectibleRewardIndexUpdated*)
{
    RefreshCollectibleMarkers();
}

// Clears the flags that PressSideButton and OpenPuffetvasionScreen set. Other screens' names pass
// straight through, and the base class is told about each closing in the end.
void CTrackSelectionScreen::ChildScreenClosed(const std::string& name, bool hidden)
{
    if (name == CBossFightPopUp::ScreenName)
        m_bossPopupOpen = false;
    else if (name == CPuffetvasionScreen::ScreenName)
        m_invasionScreenOpen = false;
    CPuffetsBaseScreen::ChildScreenClosed(name, hidden);
}
