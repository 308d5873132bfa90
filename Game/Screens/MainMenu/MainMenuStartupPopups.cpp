/*
 * Decides which popup, if any, the main menu opens at its start. ShowStartupPopups runs the forced
 * update check, then a fixed chain: subscription award, welcome, newer version's notice, odyssey
 * warning, special events, cloud prompt, promotion. A step that returns true ends the chain, while
 * a popup whose screen cannot be opened lets the next step try. The player profile records what
 * was shown, as a rule after the popup has opened, so a failed one stays due; the update check
 * keeps its state in the process instead.
 */
#include "Game/Screens/MainMenu/MainMenuScreen.h"

#include "Analytics/JZAnalytics.h"
#include "BaseApplication/App.h"
#include "BaseApplication/Input.h"
#include "BaseApplication/ScreenManager.h"
#include "Game/Application/AppStorePage.h"
#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Factories/ProjectileSkinDataList.h"
#include "Game/Managers/BossManager.h"
#include "Game/Managers/MixNMatchManager.h"
#include "Game/Managers/NewsFeed.h"
#include "Game/Managers/OdysseyManager.h"
#include "Game/Managers/PreferredZedezoManager.h"
#include "Game/Managers/TheCrucibleManager.h"
#include "Game/Managers/ZedezoTeamManager.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/ProfileClock.h"
#include "Game/Profile/StoreProductTable.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/MainMenu/EventInfoPopupData.h"
#include "Game/Screens/Popups/AlertScreen.h"
#include "Game/Screens/Popups/InfoBoxPopUp.h"
#include "Game/Screens/Popups/MenuPopupData.h"
#include "Game/Screens/ScreenFactory.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Loc/Loc.h"
#include "Networking/WMAPI/WMCrossPromo.h"
#include "Networking/WMAPI/WMManager.h"
#include "Networking/WMAPI/WMSKUSettings.h"
#include "Utilities/HashWrapper.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <memory>

#include <stdexcept>

namespace
{
constexpr const char* MoreGamesName = "MoreGames";
constexpr uint32_t UpdateTitleText = 34;
constexpr uint32_t UpdateBodyText = 35;
constexpr const char* UpdateSheet = "update_required";
constexpr const char* UpdateSprite = "update_zedezo";
constexpr float UpdateImageY = 20.0f;

// The forced update's state lives for the process: the minimum last read, and whether the check
// has been decided for it (accepted, or the popup opened).
struct SForcedUpdateCheck
{
    int32_t lastMinimum = 0;
    bool handled = false;
};

// The static is built on the first call and returned by reference, so each caller changes the same
// state, which outlasts the menu screen.
SForcedUpdateCheck& ForcedUpdate()
{
    static SForcedUpdateCheck check;
    return check;
}

// The remote settings' "versions"."minimum"; 0 without one. A malformed value throws.
int32_t ReadMinimumVersion()
{
    // This local holds the object the reader points into, so it has to outlive the reads below. A
    // missing "versions" gives 0, which accepts any version number from 0 up.
    const json_spirit::mValue versions = WMSKUSettings::GetInstance()->GetValue("versions", false);
    int32_t minimum = 0;
    if (versions.is_null())
        return minimum;
    if (versions.type() != json_spirit::obj_type)
        throw std::runtime_error("\"versions\" is not an object");
    JSON_PropertyReader reader;
    reader.PropertyObject = &versions.get_obj();
    // Optional reading leaves minimum at 0 when the key is absent; the test after it only decides
    // whether that is logged.
    reader.Optional = true;
    reader.Read(minimum, "minimum");
    if (!versions.get_obj().contains("minimum"))
        SKY_LOG("CheckMinimumVersion: \"versions\" has no \"minimum\"; every version is accepted");
    return minimum;
}
} // namespace

void CMainMenuScreen::ResetForcedUpdateCheck()
{
    ForcedUpdate() = {};
}

// Returns true when this call accepts the version or the settings cannot be read, and false when
// the update is asked for, cannot be asked for, or the case was decided before. False alone
// therefore does not mean the version is too old; in the already decided case m_bVersionAccepted
// is left as it was.
bool CMainMenuScreen::CheckMinimumVersion()
{
    const int32_t version = m_pApp ? m_pApp->m_version.GetNumber() : 0;
    int32_t minimum = 0;
    try
    {
        minimum = ReadMinimumVersion();
    }
    catch (const std::exception& error)
    {
        // Unreadable settings accept the version without touching handled, so a later check that
        // can read them may still ask for the update.
        SKY_LOG("CheckMinimumVersion ERROR : %s", error.what());
        m_bVersionAccepted = true;
        return true;
    }
    SForcedUpdateCheck& check = ForcedUpdate();
    // A raised minimum reopens a decided case. After the popup for 120, reading 130 clears handled
    // and 110 does not; but 110 is then the last minimum, so a return to 120 reopens it.
    if (minimum > check.lastMinimum)
        check.handled = false;
    check.lastMinimum = minimum;
    if (check.handled)
        return false;
    m_bVersionAccepted = version >= minimum;
    if (m_bVersionAccepted)
    {
        check.handled = true;
        return true;
    }
    // The newer version's notice and the promotion can use this screen name too, so one of them
    // already open blocks the popup. handled stays false, and a later check asks again.
    if (m_pScreenManager && m_pScreenManager->FindChildScreen(MoreGamesName))
        return false;
    CMoreGamesData update(m_pLoc ? m_pLoc->GetText(UpdateTitleText) : std::string(),
                          m_pLoc ? m_pLoc->GetText(UpdateBodyText) : std::string(), GetAppStoreURL(), -1);
    update.imageSheet = UpdateSheet;
    update.imageSprite = UpdateSprite;
    update.imagePosition = CVec2(0.0f, UpdateImageY);
    update.closable = true;
    update.closeAfterLink = false;
    update.separateLinkButton = true;
    // Without its screen the case is skipped unmarked: the next check tries again.
    if (!OpenMenuChild(MoreGamesName, &update))
    {
        SKY_LOG("CheckMinimumVersion: version %d is below the minimum %d, and there is no \"%s\" screen "
                "to ask for the update",
                version, minimum, MoreGamesName);
        return false;
    }
    SKY_LOG("CheckMinimumVersion: version %d is below the minimum %d; the update is asked for", version,
            minimum);
    check.handled = true;
    return false;
}

namespace
{
constexpr const char* TokenFixUnlock = "SnowyBackyardTokenFix";
constexpr const char* TokenFixMap = "snowy_backyard";
constexpr const char* CloudPromptHelp = "CloudPrompt";
constexpr const char* EventSheet = "newshared";
constexpr const char* EndedSuffix = "_ended";
constexpr const char* SkinShopSheet = "premium_store_building";
constexpr int32_t WelcomeTitle = 74;
constexpr int32_t FreshWelcomeBody = 3084;
constexpr int32_t UpdateWelcomeBody = 3064;
constexpr uint32_t NewerVersionTitle = 94;
constexpr uint32_t NewerVersionBody = 95;
constexpr int32_t NewerVersionAdvert = 9;
constexpr uint32_t OdysseyEndingTitle = 327;
constexpr int32_t CloudTitle = 115;
constexpr int32_t CloudBody = 116;
constexpr uint32_t GoThereLabel = 2989;
constexpr uint32_t PromotionDecline = 72;
constexpr uint32_t PromotionAccept = 73;
constexpr int32_t PromotionShowLimit = 2;
constexpr int32_t GamesBeforePromotion = 3;
constexpr int32_t SiblingAdvertItem = -4;
constexpr int32_t CloudPromptRank = 10;
constexpr int32_t CloudPromptDays = 30;
constexpr int32_t BossRank = 25;
constexpr float EventBodyOffsetY = -35.0f;
constexpr float EventImageY = 128.0f;

// The token grant of the map record's four medal flags, first to fourth.
int64_t TokenFixGrant(const SMapProgress& record)
{
    // The parentheses are needed, as ?: binds looser than +. The flags add up independently: all
    // four give 5 + 3 + 2 + 1 = 11 tokens, bronze and silver alone 8, none 0.
    return (record.HasBronze ? 5 : 0) + (record.HasSilver ? 3 : 0) + (record.HasGold ? 2 : 0) +
           (record.HasZarodazeze ? 1 : 0);
}

// Returns a raw pointer that travels in the packet's ExtraIcon; OpenInfoBox frees it when no popup
// opens. Without a texture manager the sprite is made with no picture.
CBasePositionableObject* EventImage(CTextureManager* textures, const std::string& sheet,
                                    const std::string& sprite, float y)
{
    auto* image = new CSprite(textures ? textures->GetSpriteInfoPtr(sheet, sprite) : nullptr, false, 0.0f, y);
    image->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_BOTTOM);
    return image;
}

// An event's popup: title, body and picture over the body moved up.
SInfoBoxPopUpData EventPacket(CTextureManager* textures, int32_t title, int32_t body,
                              const std::string& sheet, const std::string& sprite, float imageY)
{
    SInfoBoxPopUpData packet;
    packet.titleLocId = title;
    packet.textLocId = body;
    packet.textOffsetY = EventBodyOffsetY;
    packet.ExtraIcon = EventImage(textures, sheet, sprite, imageY);
    return packet;
}

std::string LocalisedFeedText(const CLoc* loc, const std::string& text)
{
    // Once the prefix occurs anywhere, the whole text serves as the key, so a feed field has to be
    // either one key or plain text, not a mix.
    return loc && text.find("LOC_LOCAL_FEED_") != std::string::npos ? loc->GetText(text) : text;
}
} // namespace

// The order is the priority: the first step that returns true ends the call, so at most one popup
// of the chain opens. The update check comes first and needs no profile.
void CMainMenuScreen::ShowStartupPopups(bool afterIntro)
{
    CheckMinimumVersion();
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    // The steps below dereference the system pointers and the profile unchecked and rely on this
    // test.
    if (!profile)
        return;
    if (profile->IsSubscriptionAwardDue() && OpenMenuChild("FakeSubscriptionAwardScreen", nullptr))
        return;
    if (ShowWelcome() || ShowNewerVersionNotice() || ShowOdysseyExpiryWarning())
        return;
    ShowEventPopups(afterIntro);
}

// Opens the info box, or frees the packet's icons when that fails. After a failure the same packet
// must not be opened again, as its icons are gone.
bool CMainMenuScreen::OpenInfoBox(SInfoBoxPopUpData& packet)
{
    if (OpenMenuChild(CInfoBoxPopUp::ScreenName, &packet))
        return true;
    SKY_LOG("Start-up popups: there is no \"%s\" screen; the popup \"%s\" is skipped",
            CInfoBoxPopUp::ScreenName,
            packet.title.empty() && m_pLoc ? m_pLoc->GetText(static_cast<uint32_t>(packet.titleLocId))
                                           : packet.title);
    DeleteEventInfoIcons(packet);
    return false;
}

// Shown once per profile for a given WelcomeHelpName, with text, place and picture chosen by
// whether the profile is new. The bookkeeping follows the successful opening, so without the popup
// no tokens are given, no mark is set and the next start tries again.
bool CMainMenuScreen::ShowWelcome()
{
    CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    if (profile.HasViewedScreenHelp(WelcomeHelpName))
        return false;
    SInfoBoxPopUpData packet;
    packet.textWidth = 400;
    packet.textSize = 170.0f;
    packet.titleLocId = WelcomeTitle;
    const bool fresh = profile.m_bFreshProfile;
    packet.textLocId = fresh ? FreshWelcomeBody : UpdateWelcomeBody;
    packet.textOffsetX = fresh ? 0.0f : -200.0f;
    packet.textOffsetY = fresh ? -40.0f : -36.0f;
    if (!fresh)
        packet.textAlignment = SPRITE_ALIGN_LEFT;
    packet.ExtraIcon =
        EventImage(m_pTextureManager, WelcomeSheetName, fresh ? "welcome_graphic_release" : "welcome_graphic",
                   fresh ? 148.0f : 120.0f);
    packet.textureSheets.push_back(WelcomeSheetName);
    if (!OpenInfoBox(packet))
        return false;
    // The token grant is paid once, and just to a known profile with a record of the map. The mark
    // is set in every case, new profiles included, so medals earned later do not bring the grant.
    const SMapProgress* record = profile.GetMapProgress(TokenFixMap);
    if (!fresh && record && !profile.HasViewedGenericUnlock(TokenFixUnlock))
        if (const int64_t tokens = TokenFixGrant(*record); tokens > 0)
            profile.AddTokens(tokens);
    profile.SetViewedGenericUnlock(TokenFixUnlock);
    // Zeroing the count also puts the next promotion off until it has passed 3 again.
    profile.GamePlaysSinceAd = 0;
    profile.SetViewedScreenHelp(WelcomeHelpName);
    if (m_pApp)
    {
        profile.VersionMajor = m_pApp->m_version.major;
        profile.VersionMinor = m_pApp->m_version.minor;
        profile.VersionPatch = m_pApp->m_version.patch;
    }
    SavePlayerProfileOf(m_pSystemPointers);
    if (m_pInput)
        m_pInput->Reset();
    SKY_LOG("Start-up popups: the welcome of this version, for a %s profile", fresh ? "new" : "known");
    return true;
}

// Tells the player that the profile was last stamped by a version above the running one. The
// profile then takes over the running version, though it is lower, so that the notice does not
// come back at each check.
bool CMainMenuScreen::ShowNewerVersionNotice()
{
    CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    if (!m_pApp)
        return false;
    const SVersionNumber& version = m_pApp->m_version;
    // Packs the version into one number: 1.2.3 gives 10000 + 200 + 3 = 10203. The order holds
    // while minor and patch stay below 100, and the comparison needs GetNumber to pack the same
    // way.
    const int32_t stamp = profile.VersionMajor * 10000 + profile.VersionMinor * 100 + profile.VersionPatch;
    if (version.GetNumber() >= stamp)
        return false;
    CMoreGamesData notice(m_pLoc ? m_pLoc->GetText(NewerVersionTitle) : std::string(),
                          m_pLoc ? m_pLoc->GetText(NewerVersionBody) : std::string(), GetAppStoreURL(),
                          NewerVersionAdvert);
    if (!OpenMenuChild(MoreGamesName, &notice))
    {
        SKY_LOG("Start-up popups: there is no \"%s\" screen for the newer version's notice", MoreGamesName);
        return false;
    }
    profile.VersionMajor = version.major;
    profile.VersionMinor = version.minor;
    profile.VersionPatch = version.patch;
    return true;
}

// Due while the odyssey is about to expire, its status is not past OdysseyInProgress and the
// warning is unseen. The mark is set and saved after the alert opens, so a missing screen leaves
// the warning due.
bool CMainMenuScreen::ShowOdysseyExpiryWarning()
{
    CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    const COdysseyManager* odyssey = m_pSystemPointers->m_pOdysseyManager;
    if (!odyssey || !odyssey->IsAboutToExpire() || profile.Odyssey.ExpiryWarningSeen ||
        odyssey->Status > OdysseyInProgress)
        return false;
    SAlertScreenData alert;
    alert.title = m_pLoc ? m_pLoc->GetText(OdysseyEndingTitle) : std::string();
    alert.text = odyssey->GetHoursLeftText();
    if (!OpenMenuChild(CAlertScreen::ScreenName, &alert))
    {
        SKY_LOG("Start-up popups: there is no \"%s\" screen for the odyssey's expiry warning",
                CAlertScreen::ScreenName);
        return false;
    }
    profile.SetOdysseyExpiryWarningSeen();
    SavePlayerProfileOf(m_pSystemPointers);
    return true;
}

// The special events' popups, read at the server time, then the cloud prompt and the promotion.
bool CMainMenuScreen::ShowEventPopups(bool afterIntro)
{
    // Tells two false results apart. With restart false the chain goes on; with restart true the
    // call has already run the whole chain again, and going on here would try the popups a second
    // time.
    bool restart = false;
    if (ShowPreferredZedezoEnded(afterIntro, restart) || restart)
        return true;
    CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    const CSpecialEvents* events = CSpecialEvents::GetInstance();
    const auto now = static_cast<uint64_t>(profile.GetClock().GetServerTimeMs());
    auto active = [events, now](size_t type)
    { return events ? events->FindActiveEvent(SpecialEventType::Keys[type], now) : nullptr; };
    using Events = CZLT5SpecialEvents;
    const auto* collectible =
        dynamic_cast<const Events::CollectibleEvent*>(active(SpecialEventType::Collectible));
    const auto* boss = dynamic_cast<const Events::BossEvent*>(active(SpecialEventType::Boss));
    const auto* hunt = dynamic_cast<const Events::PuffetHuntEvent*>(active(SpecialEventType::PuffetHunt));
    const auto* invasion = active(SpecialEventType::Puffetvasion);
    const CGameSystemPointers& p = *m_pSystemPointers;
    const auto* preferred =
        p.m_pPreferredZedezoManager ? p.m_pPreferredZedezoManager->GetCurrentEvent({}) : nullptr;
    const auto* crucible = p.m_pCrucibleManager ? p.m_pCrucibleManager->GetCurrentEvent({}) : nullptr;
    const auto* mixMatch = p.m_pMixNMatchManager ? p.m_pMixNMatchManager->GetCurrentEvent({}) : nullptr;
    const auto* team = p.m_pZedezoTeamManager ? p.m_pZedezoTeamManager->GetCurrentEvent({}) : nullptr;
    // Null counts as not unseen, so a true result also means the pointer may be dereferenced.
    auto unseen = [&profile](const CSpecialEvents::SpecialEvent* event)
    { return event && !profile.HasViewedEventInfo(event->id); };
    // Opens the packet and, once it shows, marks the event seen and saves.
    auto show = [this, &profile](SInfoBoxPopUpData& packet, const CSpecialEvents::SpecialEvent& event)
    {
        if (!OpenInfoBox(packet))
            return false;
        profile.SetViewedEventInfo(event.id);
        SavePlayerProfileOf(m_pSystemPointers);
        return true;
    };

    // This event is recognised by the last id announced, not by the viewed list. The collectible
    // data is reset along with storing the new id, so once per announcement; if the popup cannot
    // open, neither changes and the next event gets its turn.
    if (collectible && collectible->id != profile.LastCollectibleEventPopup)
    {
        SInfoBoxPopUpData packet = EventPacket(m_pTextureManager, 0, 0, collectible->introSheet,
                                               collectible->introTexture, EventImageY);
        packet.title = m_pLoc ? m_pLoc->GetText(collectible->titleStringID) : collectible->titleStringID;
        packet.text = m_pLoc ? m_pLoc->GetText(collectible->introStringID) : collectible->introStringID;
        packet.textureSheets.push_back(collectible->introSheet);
        if (OpenInfoBox(packet))
        {
            profile.LastCollectibleEventPopup = collectible->id;
            profile.ResetCollectibleEventData();
            SavePlayerProfileOf(m_pSystemPointers);
            return true;
        }
    }
    if (unseen(crucible))
    {
        SInfoBoxPopUpData packet =
            EventPacket(m_pTextureManager, 3174, 3172, EventSheet, "crucible_image", EventImageY);
        if (show(packet, *crucible))
            return true;
    }
    // An unseen mix-and-match event waits while the crucible runs, and so do the later events.
    const bool mixMatchWaits = unseen(mixMatch) && crucible;
    // With a seen crucible still running and this event unseen, nothing opens here and the block
    // below is skipped too, so the cloud prompt and the promotion are next in line.
    if (unseen(mixMatch) && !crucible)
    {
        int32_t title = 3184, body = 3182;
        const char* image = "mix_n_match_image";
        if (mixMatch->halloweenMode)
            title = 3190, body = 3188, image = "trick_or_treat_image";
        else if (mixMatch->christmasMode)
            title = 3196, body = 3194, image = "stocking_fillers_image";
        SInfoBoxPopUpData packet =
            EventPacket(m_pTextureManager, title, body, EventSheet, image, EventImageY);
        if (show(packet, *mixMatch))
            return true;
    }
    if (!mixMatchWaits)
    {
        // A running crucible or mix-and-match event holds this one back even after its own popup
        // has been seen.
        if (unseen(invasion) && !crucible && !mixMatch)
        {
            SInfoBoxPopUpData packet = EventPacket(m_pTextureManager, 2941, 3029, "puffetvasion_icon",
                                                   "puffetvasion_icon", EventImageY);
            packet.textOffsetY = 0.0f;
            if (show(packet, *invasion))
                return true;
        }
        const CBossManager* bosses = p.m_pBossManager;
        // Needs rank 25 or more and a boss manager that is not waiting for the next attack.
        // Failing that, the event stays unmarked and can be announced at a later start.
        if (unseen(boss) && profile.Rank >= BossRank && bosses && !bosses->IsWaitingForNextAttack())
        {
            const std::string name = StringHelper::ToLower(bosses->bossName);
            // An empty boss name marks the event seen without a popup. True still ends the chain,
            // so the later events wait for the next call.
            if (name.empty())
            {
                profile.SetViewedEventInfo(boss->id);
                SavePlayerProfileOf(m_pSystemPointers);
                return true;
            }
            SInfoBoxPopUpData packet = EventPacket(
                m_pTextureManager, 2967, 2968, "boss_images",
                bosses->singleBoss ? StringHelper::Format("%s_image", name.c_str()) : "multi_bosses", 123.0f);
            packet.textureSheets.push_back("boss_images");
            // The boss record's times are the boss manager's: the event's mark is the viewed list.
            if (show(packet, *boss))
                return true;
        }
        if (unseen(hunt) && static_cast<int32_t>(hunt->rankUnlock) <= profile.Rank)
        {
            // The puffet type is used as spelt, not lower-cased like the boss's name: "Red" gives
            // the sprite "collection_Red" and text keys ending in "_Red".
            const std::string& name = hunt->puffetType;
            SInfoBoxPopUpData packet =
                EventPacket(m_pTextureManager, 0, 0, "puffethunt_sheet", "collection_" + name, EventImageY);
            packet.textureSheets.push_back("puffethunt_sheet");
            if (m_pLoc)
            {
                packet.title = m_pLoc->GetText("LOC_PUFFETHUNTEVENT_INFOTITLE_" + name);
                packet.text = m_pLoc->GetText("LOC_PUFFETHUNTEVENT_INFODESC_" + name);
            }
            if (show(packet, *hunt))
            {
                // show saved the profile before this id was set, so a second save is needed to
                // keep it. The two events below follow the same pattern.
                profile.PuffetHunt.EventID = hunt->id;
                SavePlayerProfileOf(m_pSystemPointers);
                return true;
            }
        }
        if (unseen(preferred))
        {
            SInfoBoxPopUpData packet = BuildEventInfoPopupData(m_pSystemPointers, preferred);
            if (show(packet, *preferred))
            {
                // ShowPreferredZedezoEnded looks the event up by this id later; without it the
                // skin could not be offered once the event is over.
                profile.LastPreferredZedezoEventPopup = preferred->id;
                SavePlayerProfileOf(m_pSystemPointers);
                return true;
            }
        }
        if (unseen(team))
        {
            SInfoBoxPopUpData packet = BuildEventInfoPopupData(m_pSystemPointers, team);
            if (show(packet, *team))
            {
                profile.LastZedezoTeamEventPopup = team->id;
                SavePlayerProfileOf(m_pSystemPointers);
                return true;
            }
        }
    }
    if (!afterIntro && ShowCloudPrompt())
        return true;
    return ShowPromotion();
}

// The preferred-zedezo event last announced has ended: once, its skin is offered when the player
// has not bought it; without an offer the chain starts again (restart set).
bool CMainMenuScreen::ShowPreferredZedezoEnded(bool afterIntro, bool& restart)
{
    CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    CPreferredZedezoManager* manager = m_pSystemPointers->m_pPreferredZedezoManager;
    // A reference to the profile's own field, not a copy. The restarted chain below may set that
    // field for a new event, so last must not be read after it.
    const std::string& last = profile.LastPreferredZedezoEventPopup;
    const auto* ended = manager && !last.empty() ? manager->GetCurrentEvent(last) : nullptr;
    // An event that is still the current one has not ended. The offer's mark is kept apart from
    // the announcement's by the suffix: an event "pz7" is marked here as "pz7_ended".
    if (!ended || last == manager->GetCurrentEventID() || profile.HasViewedEventInfo(last + EndedSuffix))
        return false;
    // The ended event's info is read at its last moment, as no later time falls in its cycles.
    const auto now = static_cast<uint64_t>(profile.GetClock().GetServerTimeMs());
    const CPreferredZedezoInfo info = manager->GetPreferredZedezoInfo(TimeInsideEvent(*ended, now), last);
    if (!info.IsValid())
        return false;
    const std::string tower = info.towers.begin()->first;
    CProjectileSkinDataList* skins = m_pSystemPointers->m_pTowerSkins;
    const SProjectileSkinInfo* skin = skins ? skins->GetSkinForTower(tower) : nullptr;
    // The offer needs a skin for the tower, a store product for that skin, and a player without
    // that product. If one is lacking, the event is marked as dealt with and the chain restarts.
    if (skin && GetStoreProductInfo(skin->ID) && !profile.HasRegisteredPremiumProduct(skin->ID))
    {
        SInfoBoxPopUpData packet =
            EventPacket(m_pTextureManager, 2979, 2983, SkinShopSheet, skin->DisplayIcon, 85.0f);
        packet.textureSheets.push_back(SkinShopSheet);
        packet.hasActionButton = true;
        packet.actionButtonText = m_pLoc ? m_pLoc->GetText(GoThereLabel) : std::string();
        packet.buttonDelegate = this;
        packet.actionButtonName = "go_to_skin_for_" + tower;
        packet.actionButtonY = 120.0f;
        // restart is still false and no mark is set, so the chain goes on to the current events
        // and the offer stays due.
        if (!OpenInfoBox(packet))
            return false;
        profile.SetViewedEventInfo(last + EndedSuffix);
        SavePlayerProfileOf(m_pSystemPointers);
        return true;
    }
    // The mark has to come before the restart: the nested chain can reach this method again and
    // stops at the mark, where without it the two would keep calling each other.
    profile.SetViewedEventInfo(last + EndedSuffix);
    SavePlayerProfileOf(m_pSystemPointers);
    restart = true;
    ShowStartupPopups(afterIntro);
    return false;
}

// The profile decides whether the prompt is due, from the rank and day limits passed in. The
// analytics event and the viewed mark follow the opening, so a prompt that could not open does not
// count as shown.
bool CMainMenuScreen::ShowCloudPrompt()
{
    CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    if (!profile.ShouldShowCloudPrompt(CloudPromptRank, CloudPromptDays, CloudPromptHelp))
        return false;
    SInfoBoxPopUpData packet;
    packet.textWidth = 400;
    packet.textSize = 170.0f;
    packet.titleLocId = CloudTitle;
    packet.textLocId = CloudBody;
    packet.textOffsetY = -40.0f;
    packet.hasActionButton = true;
    packet.actionButtonText = m_pLoc ? m_pLoc->GetText(GoThereLabel) : std::string();
    packet.buttonDelegate = this;
    packet.actionButtonName = "GotoSaveDataScreen";
    packet.actionButtonY = 40.0f;
    if (!OpenInfoBox(packet))
        return false;
    if (m_pInput)
        m_pInput->Reset();
    SAnalyticsEvent shown("ShownPopup");
    shown.AddParameter("Popup", "10");
    shown.AddParameter("FromScreen", "MainMenu");
    shown.AddParameter("Rank", StringHelper::Format("%d", profile.Rank));
    JZAnalytics::GetInstance()->SendEvent(shown, true, eAnalyticsChannel::Global, 2);
    profile.SetViewedScreenHelp(CloudPromptHelp);
    SavePlayerProfileOf(m_pSystemPointers);
    profile.LastCloudSavePromptTime = profile.GetGameClockSeconds();
    return true;
}

// Another game's promotion, at most twice per promotion and only after more than three games.
bool CMainMenuScreen::ShowPromotion()
{
    CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    // The count must be above 3, so 4 is the first value that allows a promotion; it returns to 0
    // when one is shown.
    if (profile.GamePlaysSinceAd <= GamesBeforePromotion)
        return false;
    const WMCrossPromo* promotions = WMManager::GetInstance()->GetCrossPromo();
    const CrossPromotion* promotion = promotions ? promotions->FindPromoWithTag("landscape") : nullptr;
    std::string key;
    std::string screen;
    std::unique_ptr<IScreenData> data;
    if (promotion)
    {
        // Showings are counted per app and picture: app 12 gives "CrossPromo_12_" followed by the
        // hash of the texture name, so a new picture starts a count of its own.
        md5wrapper md5;
        key = StringHelper::Format("CrossPromo_%d_%s", promotion->appID,
                                   md5.HashString(promotion->textureName).c_str());
        auto promo = std::make_unique<CPromoData>();
        promo->link = promotion->link;
        promo->appId = promotion->appID;
        promo->imageTexture = promotion->textureName;
        promo->declineLabel = m_pLoc ? m_pLoc->GetText(PromotionDecline) : std::string();
        promo->acceptLabel = m_pLoc ? m_pLoc->GetText(PromotionAccept) : std::string();
        data = std::move(promo);
        screen = "PromoScreen";
    }
    else
    {
        // The local news item is used when no promotion is found; a promotion that has reached its
        // limit does not fall back to it.
        const CNewsFeed* news = m_pSystemPointers->m_pNewsFeed;
        const std::shared_ptr<SNewsItem> item = news ? news->FindLocalItem(SiblingAdvertItem) : nullptr;
        if (!item)
            return false;
        key = "ZLT6Ad1.0";
        auto advert = std::make_unique<CMoreGamesData>();
        advert->title = LocalisedFeedText(m_pLoc, item->title);
        advert->text = LocalisedFeedText(m_pLoc, item->content);
        advert->link = LocalisedFeedText(m_pLoc, item->targetUrl);
        advert->imageSheet = item->imageContent;
        data = std::move(advert);
        screen = MoreGamesName;
    }
    // Counts 0 and 1 pass, 2 does not. Leaving here keeps GamePlaysSinceAd as it is, so the next
    // start looks for a promotion again without waiting for more games.
    if (key.empty() || profile.GetPromotionShowCount(key) >= PromotionShowLimit)
        return false;
    // data keeps ownership and frees the packet when the method returns; the screen is handed a
    // bare pointer.
    if (!OpenMenuChild(screen, data.get()))
    {
        SKY_LOG("Start-up popups: there is no \"%s\" screen for the promotion %s", screen, key);
        return false;
    }
    profile.AddPromotionShowCount(key, 1);
    profile.GamePlaysSinceAd = 0;
    SavePlayerProfileOf(m_pSystemPointers);
    return true;
}
