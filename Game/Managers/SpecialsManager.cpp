/*
 * Keeps the table of specials in force and rebuilds it from two sources: the player's booster
 * subscription and reward multiplier, then the active server events. ApplySubscriptionSpecials
 * clears the table, raises m_bReloadPending and either starts a settings refresh or loads the
 * events at once; ProcessReloadWait is the fallback when a refresh takes too long.
 * LoadSpecialsFromEvents ends the rebuild by lowering the latch and queueing CSpecialsLoadedEvent.
 * The subscription special must be stored before the events are read, because a zedezo-money event
 * multiplies what it finds there. m_mutex guards the table alone, not the latch or the pointers.
 */
#include "Game/Managers/SpecialsManager.h"

#include "BaseApplication/App.h"
#include "Events/EventManager.h"
#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Networking/WMAPI/WMManager.h"
#include "Platform/Linux/NetworkReachability.h"
#include "Networking/WMAPI/WMSKUSettings.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"
#include "Utilities/UTCClock.h"

namespace
{
// Offers and tiles are off until a special switches them on.
bool IsOffWhenAbsent(uint32_t code)
{
    return code == 112 || code == 113 || (code >= 150 && code <= 153) || (code >= 200 && code <= 206);
}

// What a code's tile shows; a null text keeps the event's "Text".
struct SSpecialLook
{
    // The key under which the special is stored; FindLook searches by it.
    int32_t code;
    // The metadata "type" that selects this row, matched exactly, including case.
    const char* type;
    const char* icon;
    const char* text;
    CRGBA colour;
    bool hasTimer;
};
const CRGBA DefaultSpecialColour{72, 185, 255, 255};
const CRGBA ChallengeColour{255, 204, 0, 255};
// Read in both directions: GetSpecialTypeFromString goes from type name to code, FindLook from
// code to look. An event whose type has no row here never becomes a special. An empty text differs
// from a null one: it blanks the tile's text, while null leaves what the event gave.
const SSpecialLook SpecialLooks[] = {
    {101, "ZedezoMoneyModify", CSpecialsManager::MultiplierIcon, nullptr, DefaultSpecialColour, false},
    {111, "TokensModify", "token_multiplier_icon.json", "", DefaultSpecialColour, false},
    {112, "ProAgent", "pro_agents_icon_large", "", DefaultSpecialColour, false},
    {113, "IAPSale", "sale_icon", "", DefaultSpecialColour, false},
    {150, "PreferredZedezo", "preferred_zedezo_icon", "LOC_PREFERREDZEDEZO", ChallengeColour, true},
    {151, "ZedezoTeam", "challenge_zedezo_icon", "LOC_ZEDEZOTEAM", ChallengeColour, true},
    {152, "TheCrucible", "the_crucible_icon.json", "LOC_NULL", CRGBA(255, 255, 255, 255), true},
    {153, "MixNMatch", "mix_n_match_icon.json", "LOC_NULL", DefaultSpecialColour, true},
    {200, "PromoDRV4", "", nullptr, DefaultSpecialColour, false},
    {201, "PromoHMLO", "", nullptr, DefaultSpecialColour, false},
    {202, "PromoQRV", "", nullptr, DefaultSpecialColour, false},
    {203, "PromoQRVMenu", "quarry_town_icon.json", "LOC_GUI_Free1", DefaultSpecialColour, false},
    {204, "PromoTZN", "", nullptr, DefaultSpecialColour, false},
    {205, "PromoKrandel", "", nullptr, DefaultSpecialColour, false},
    {206, "PromoZLT6", "zlt6_icon_iphone.json", "", CRGBA(0, 0, 0, 0), true},
};

const SSpecialLook* FindLook(int32_t code)
{
    for (const SSpecialLook& look : SpecialLooks)
        if (look.code == code)
            return &look;
    return nullptr;
}

// The mix-and-match tile's icon follows the season of its active event.
std::string MixNMatchIcon(uint64_t now)
{
    // The cast also yields null for an event of another class, and the plain icon is used then.
    // Halloween is tested first and wins if both modes are set.
    const CSpecialEvents* events = CSpecialEvents::GetInstance();
    const auto* event = events ? dynamic_cast<const CZLT5SpecialEvents::MixNMatchEvent*>(events->FindActiveEvent(
                                     SpecialEventType::Keys[SpecialEventType::MixNMatch], now))
                               : nullptr;
    if (event && event->halloweenMode)
        return "trick_or_treat_icon.json";
    if (event && event->christmasMode)
        return "stocking_fillers_icon.json";
    return "mix_n_match_icon.json";
}

// One event per type at most, in this order; each rotating kind after the offers.
constexpr size_t OfferTypes[] = {SpecialEventType::Promo, SpecialEventType::MultiplyMM, SpecialEventType::MultiplyTokens,
                                 SpecialEventType::ProAgent, SpecialEventType::IAPSale};
constexpr size_t ChallengeTypes[] = {SpecialEventType::ZedezoTeam, SpecialEventType::TheCrucible,
                                     SpecialEventType::MixNMatch};
} // namespace

CSpecialsManager* CSpecialsManager::GetInstance()
{
    static CSpecialsManager instance;
    return &instance;
}

void CSpecialsManager::Init(CGameSystemPointers* pointers, const std::string& gameID)
{
    m_pPointers = pointers;
    m_pFileIO = pointers ? pointers->m_pFileIO : nullptr;
    m_pEventManager = pointers ? pointers->m_pEventManager : nullptr;
    m_GameID = gameID;
    // With null pointers the manager counts as not initialised: ApplySubscriptionSpecials then
    // just clears the table and LoadSpecialsFromEvents does nothing.
    m_bInitialised = pointers != nullptr;
}

int32_t CSpecialsManager::GetSpecialTypeFromString(const std::string& type)
{
    for (const SSpecialLook& look : SpecialLooks)
        if (type == look.type)
            return look.code;
    // No row of SpecialLooks has code 0, so AddSpecialFromEvent drops an event of unknown type.
    return 0;
}

float CSpecialsManager::GetModifier(uint32_t code) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_specials.find(static_cast<int32_t>(code));
    if (found != m_specials.end())
        return found->second.modifier;
    // 1 leaves a multiplied price or reward unchanged, while 0 reads as "off" for an offer.
    return IsOffWhenAbsent(code) ? 0.0f : 1.0f;
}

std::optional<SSpecial> CSpecialsManager::GetSpecial(int32_t code) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_specials.find(code);
    return found == m_specials.end() ? std::nullopt : std::optional<SSpecial>(found->second);
}

void CSpecialsManager::AddSpecial(const SSpecial& special, int32_t code)
{
    std::lock_guard lock(m_mutex);
    m_specials[code] = special;
}

void CSpecialsManager::RemoveSpecial(int32_t code)
{
    std::lock_guard lock(m_mutex);
    m_specials.erase(code);
}

void CSpecialsManager::ClearSpecials()
{
    std::lock_guard lock(m_mutex);
    m_specials.clear();
}

bool CSpecialsManager::IsDisplayedSpecial(const SSpecial& special)
{
    // Decides by the special's own type field, not by the code it is stored under. A money
    // multiplier of 1.5 stays hidden and one of 2 is shown; the promos 200, 201, 202, 204 and 205
    // are never shown.
    switch (special.type)
    {
    case ZedezoMoneyModify:
        return special.modifier >= 2.0f;
    case TokensModify:
    case 112:
    case 113:
    case 150:
    case 151:
    case 152:
    case 153:
    case 203:
    case 206:
        return true;
    default:
        return false;
    }
}

std::vector<SSpecial> CSpecialsManager::GetDisplayedSpecials() const
{
    // The lock is held for the whole walk, which is why IsDisplayedSpecial must not take it:
    // std::mutex cannot be locked twice by one thread.
    std::lock_guard lock(m_mutex);
    std::vector<SSpecial> displayed;
    for (const auto& [code, special] : m_specials)
        if (IsDisplayedSpecial(special))
            displayed.push_back(special);
    return displayed;
}

void CSpecialsManager::ApplySubscriptionSpecials()
{
    // A rebuild is already waiting; a second call neither restarts its refresh nor moves the start
    // of its wait.
    if (m_bReloadPending)
        return;
    // Leaves before the latch is raised, since LoadSpecialsFromEvents returns early in this state
    // and would never lower it.
    if (!m_bInitialised)
    {
        ClearSpecials();
        return;
    }
    m_bReloadPending = true;
    m_ReloadSinceMS = GetUTCTimeMS();
    // An expired multiplier or a lapsed subscription must not outlive this call.
    ClearSpecials();
    WMSKUSettings& settings = *WMSKUSettings::GetInstance();
    const CApp* app = m_pPointers ? m_pPointers->m_pApp : nullptr;
    // Only settings that came once from a server are refreshed: until then the settings' own
    // retries run, and a new cycle would start their attempts over.
    if (!settings.IsDownloading() && !settings.IsOffline() && settings.HasDownloaded() && app &&
        app->GetReachability() != REACHABILITY_NONE)
        settings.Refresh(0);
    // Must come before the events are loaded: AddSpecialFromEvent multiplies a zedezo-money event
    // by the modifier stored here.
    AddSubscriptionSpecial();
    // Without a refresh to wait for (offline, or no settings server), the event specials come
    // back at once from the list already loaded.
    if (!settings.IsDownloading())
        LoadSpecialsFromEvents();
}

void CSpecialsManager::AddSubscriptionSpecial()
{
    CPlayerProfileV1* profile = m_pPointers ? m_pPointers->m_pPlayerProfile : nullptr;
    if (!profile)
        return;
    const bool owned = profile->HasPremiumUpgrade(BoosterSubscription);
    const bool active = profile->IsRewardZedezoMoneyMultiplierActive();
    // Either one is enough. With neither, no entry is stored and GetModifier answers 1 for zedezo
    // money.
    if (!owned && !active)
        return;
    SSpecial special;
    special.type = ZedezoMoneyModify;
    special.icon = MultiplierIcon;
    const float multiplier = static_cast<float>(profile->GetRewardZedezoMoneyMultiplier());
    // A reward multiplier of 2 gives 3 with the booster and 2 without it.
    special.modifier = owned ? multiplier * 1.5f : multiplier;
    AddSpecial(special, ZedezoMoneyModify);
}

void CSpecialsManager::ProcessReloadWait()
{
    // Exactly ReloadWaitMS is long enough: at 29999 ms it still waits, at 30000 ms it loads.
    if (!m_bReloadPending || GetUTCTimeMS() - m_ReloadSinceMS < ReloadWaitMS)
        return;
    SKY_LOG("Specials: the settings' refresh has not answered in %d s; the loaded event list is used",
            static_cast<int32_t>(ReloadWaitMS / 1000));
    // Lowers the latch as well, so the fallback runs once per wait and not on each following
    // frame.
    LoadSpecialsFromEvents();
}

void CSpecialsManager::LoadSpecialsFromEvents()
{
    if (!m_bInitialised)
        return;
    // Read once, so that the event types of one pass are looked up for the same moment.
    const uint64_t now = WMManager::GetInstance()->GetServerTime();
    for (const size_t type : OfferTypes)
        AddActiveEventSpecial(SpecialEventType::Keys[type], now);
    const CSpecialEvents* events = CSpecialEvents::GetInstance();
    const char* skin = SpecialEventType::Keys[SpecialEventType::PreferredZedezoSkin];
    // An active skin event takes the place of the plain preferred-zedezo event, so at most one of
    // the two is added.
    AddActiveEventSpecial(events && events->IsEventActive(skin, now)
                              ? skin
                              : SpecialEventType::Keys[SpecialEventType::PreferredZedezo],
                          now);
    for (const size_t type : ChallengeTypes)
        AddActiveEventSpecial(SpecialEventType::Keys[type], now);
    // The latch is lowered before the event is queued, so a listener finds the rebuild finished.
    // The table is not cleared here: entries whose code no event brings stay as they were.
    m_bReloadPending = false;
    if (m_pEventManager)
        m_pEventManager->QueueEvent(new CSpecialsLoadedEvent);
}

void CSpecialsManager::AddActiveEventSpecial(const char* type, uint64_t now)
{
    const CSpecialEvents* events = CSpecialEvents::GetInstance();
    if (const CSpecialEvents::SpecialEvent* event = events ? events->FindActiveEvent(type, now) : nullptr)
        AddSpecialFromEvent(CSpecialEvents::SpecialEvent(*event));
}

void CSpecialsManager::AddSpecialFromEvent(const CSpecialEvents::SpecialEvent& event)
{
    SSpecial special;
    try
    {
        JSON_PropertyReader reader;
        reader.PropertyObject = &event.metadata;
        reader.Optional = true;
        reader.Read(special.uid, "UID");
        reader.Read(special.modifier, "Modifier");
        std::string type;
        reader.Read(type, "type");
        special.type = GetSpecialTypeFromString(type);
        // Needs both type and modifier, so it follows their reading. The modifier is still the
        // event's own: a money event of 1.5 gets its "Text" even if the subscription factor below
        // lifts it to 2 or more.
        if (!IsDisplayedSpecial(special))
            reader.Read(special.text, "Text");
        // The event's factor combines with the stored one: a stored 3 and an event of 2 give 6,
        // which then replaces the 3 under the same code.
        if (special.type == ZedezoMoneyModify)
            if (const float subscription = GetModifier(ZedezoMoneyModify); subscription > 1.0f)
                special.modifier *= subscription;
        std::vector<std::string> ids;
        json_spirit::mObject idFlags;
        reader.Read(idFlags, "ids");
        // "ids" is an object of flags; names set to true are kept, so {"a": true, "b": false}
        // yields just "a".
        for (const auto& [name, value] : idFlags)
        {
            bool on = false;
            GetValueFromObject(&idFlags, on, name);
            if (on)
                special.ids.push_back(name);
        }
    }
    catch (const JSON_PropertyException&)
    {
        // Storing is the last step of the method, so an event that fails halfway leaves the table
        // untouched.
        return;
    }
    const SSpecialLook* look = FindLook(special.type);
    if (!look)
        return;
    special.icon = special.type == 153 ? MixNMatchIcon(WMManager::GetInstance()->GetServerTime()) : look->icon;
    if (look->text)
        special.text = look->text;
    special.colour = look->colour;
    special.hasTimer = look->hasTimer;
    // For 206 the timer flag is set but endTime stays 0. Tiles without a timer keep 0 too.
    if (look->hasTimer && special.type != 206)
        special.endTime = event.end;
    AddSpecial(special, special.type);
}
