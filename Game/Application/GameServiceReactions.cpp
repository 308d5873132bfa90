/*
 * Turns purchases, subscription changes, arriving settings and ad rewards into changes to the
 * player profile, the tower factory, the specials and the networking modules. A purchase enters
 * through ProductPurchased, which picks a grant by product id, changes the profile and notes its
 * write count; AreGrantsSaved compares against that note later. Settings come in through
 * OnSettingsReady and three events, which share the same small readers but call different sets of
 * them. When the specials have loaded, their event converts agents in the inventory between plain
 * and Pro. SubscribeReactions has to run first, since the device id event it joins is what later
 * sets up the ads and joins the ad rewards.
 */
#include "Game/Application/GameServiceReactions.h"

#include "AdServer/LocalMediationSdk.h"
#include "BaseApplication/App.h"
#include "Events/EventManager.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/Vocabulary/Vocabulary.h"
#include "Game/Managers/BossManager.h"
#include "Game/Managers/MixNMatchManager.h"
#include "Game/Managers/NewsFeed.h"
#include "Game/Managers/OdysseyManager.h"
#include "Game/Managers/PreferredZedezoManager.h"
#include "Game/Managers/PuffetvasionManager.h"
#include "Game/Managers/TheCrucibleManager.h"
#include "Game/Managers/ZedezoTeamManager.h"
#include "Game/Profile/FakeSubscriptionManager.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/ProfileClock.h"
#include "Game/Profile/ProfileEvents.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Loc/Loc.h"
#include "Networking/Core/NetworkConfig.h"
#include "Networking/WMAPI/Impl/WMSKUSettingsImpl.h"
#include "Networking/WMAPI/Modules/WMModuleUtility.h"
#include "Networking/WMAPI/SpecialEvents.h"
#include "Networking/WMAPI/WMCrossPromo.h"
#include "Networking/WMAPI/WMEndpoints.h"
#include "Networking/WMAPI/WMManager.h"
#include "Platform/Core.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

namespace
{
// Ids are compared whole, so a "_sale" variant needs its own row even where it pays the same
// amount. The combo pack has a row here and in TokenPacks, so one lookup each gives its 5000
// zedezo money and its 30 tokens.
constexpr std::array<std::pair<std::string_view, uint32_t>, 9> ZedezoMoneyPacks = {{
    {"zlt5zedezomoney", 500},
    {"zlt5stashozedezomoney", 1500},
    {"zlt5bundleozedezomoney", 2500},
    {"zlt5pileozedezomoney", 4250},
    {"zlt5pileozedezomoney_sale", 4250},
    {"zlt5vaultozedezomoney", 18000},
    {"zlt5vaultozedezomoney_sale", 18000},
    {"zlt5mountainozedezomoney", 50000},
    {"zlt5supercombopack", 5000},
}};

constexpr std::array<std::pair<std::string_view, uint32_t>, 6> TokenPacks = {{
    {"zlt5handfulotokens", 5},
    {"zlt5stashotokens", 12},
    {"zlt5bundleotokens", 18},
    {"zlt5pileotokens", 30},
    {"zlt5vaultotokens", 65},
    {"zlt5supercombopack", 30},
}};

// Ids without the "_sale" ending, which GrantTowerSkin strips before it searches here. A skin
// missing from this list is logged and not granted.
constexpr std::array<std::string_view, 18> KnownTowerSkins = {
    "zlt5_towerskin_zodazuzeve_medieval",
    "zlt5_towerskin_zodazuzeve_halloween",
    "zlt5_towerskin_zodizzedezo_samurai",
    "zlt5_towerskin_bombtower_military",
    "zlt5_towerskin_zedezoapprentice_sorcerer",
    "zlt5_towerskin_bananafarm_candy",
    "zlt5_towerskin_sniperzedezo_hunter",
    "zlt5_towerskin_boomerangthrower_tribal",
    "zlt5_towerskin_zedezoace_topgun",
    "zlt5_towerskin_mortartower_fireworks",
    "zlt5_towerskin_zedezobuccaneer_navy",
    "zlt5_towerskin_vuduzuvod_steampunk",
    "zlt5_towerskin_helipilot_ufo",
    "zlt5_towerskin_icetower_classic",
    "zlt5_towerskin_bombtower_classic",
    "zlt5_towerskin_tacktower_classic",
    "zlt5_towerskin_zodazuzeve_classic",
    "zlt5_towerskin_superzedezo_classic",
};

constexpr const char* ComboPackProduct = "zlt5supercombopack";
constexpr const char* DoubleCashModeProduct = "zlt5doublecashmode";
constexpr const char* HealthyBananasProduct = "zlt5healthybananas";
constexpr const char* BiggerBeaconsProduct = "zlt5biggerbeacons";
constexpr const char* DoubleCashSubscriptionProduct = "zlt5doublecash_sub";
constexpr uint32_t ComboPackAgentCount = 20;
constexpr uint32_t ProSpecialCode = 112;
// The loops that use it include it: levels 0 to 3, four on each path.
constexpr uint32_t TopUnlockLevel = 3;
// The regular towers: bits 1 to 23 of the tower types.
constexpr uint32_t FirstRegularTowerBit = 1;
constexpr uint32_t LastRegularTowerBit = 23;

template <size_t N>
uint32_t AmountOfProduct(const std::array<std::pair<std::string_view, uint32_t>, N>& table,
                         const std::string& id)
{
    for (const auto& [product, amount] : table)
        if (product == id)
            return amount;
    // Zero doubles as "not in the table", so a row with an amount of 0 would not count as a pack.
    return 0;
}

// The combo pack is left out although the table has it: ProductPurchased tests the plain packs
// first and would otherwise pay only its money and never reach GrantSuperComboPack.
bool IsZedezoMoneyPack(const std::string& id)
{
    return id != ComboPackProduct && AmountOfProduct(ZedezoMoneyPacks, id) > 0;
}

bool IsTokenPack(const std::string& id)
{
    return id != ComboPackProduct && AmountOfProduct(TokenPacks, id) > 0;
}

// The search goes on from the place of the erased part, not behind it, so repeats go too:
// "a_sale_sale" becomes "a_sale", is matched again at index 1 and ends as "a". The part must not
// be empty, since an empty one is found at the same place without end.
void RemoveEvery(std::string& text, std::string_view part)
{
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
}
} // namespace

// The pointers and the save mark are held as references, so both must outlive this object.
CGameServiceReactions::CGameServiceReactions(CGameSystemPointers& pointers, CSpecialEvents* specialEvents,
                                             bool& saveProfile)
    : m_Pointers(pointers), m_pSpecialEvents(specialEvents), m_bSaveProfile(saveProfile)
{
}

void CGameServiceReactions::SubscribeReactions(CEventManager* events)
{
    // Each call names its base, because the class inherits a Subscribe from every observer it
    // derives from and the bare name would be ambiguous.
    CObserver<CIAPSubscriptionEvent>::Subscribe(events);
    CObserver<CSpecialsLoadedEvent>::Subscribe(events);
    CObserver<WMSKUSettingsAvailableEvent>::Subscribe(events);
    CObserver<WMSKUSettingsCacheAvailableEvent>::Subscribe(events);
    CObserver<WMSKUSettingsUpdatedEvent>::Subscribe(events);
    CObserver<WMLinearTasks::CWMRetrievedUDIDEvent>::Subscribe(events);
}

uint32_t CGameServiceReactions::ProductAmountZedezoMoney(const std::string& productId)
{
    return AmountOfProduct(ZedezoMoneyPacks, productId);
}

uint32_t CGameServiceReactions::ProductAmountTokens(const std::string& productId)
{
    return AmountOfProduct(TokenPacks, productId);
}

void CGameServiceReactions::ProductPurchased(std::string productId)
{
    CPlayerProfileV1& profile = *m_Pointers.m_pPlayerProfile;
    SKY_LOG("Store: granting %s", productId);
    if (productId == "zlt5rankup")
    {
        // Adds just the XP missing to the next rank: with 1000 needed and 400 reached, 600 are
        // added. Nothing is added when the progress already covers the need.
        const double needed = profile.GetRankXPNeeded(profile.Rank);
        if (needed > profile.RankProgress.value)
            profile.AddRankXP(static_cast<float>(needed - profile.RankProgress.value));
        // The rank is read again after the XP was added, so a rank gained above counts for the
        // unlocks. The clamp keeps a negative rank from turning into a huge unsigned number.
        m_Pointers.m_pTowerFactory->CheckTowerUnlocks(static_cast<uint64_t>(std::max(profile.Rank, 0)));
    }
    else if (productId == "zlt5towerlevelup")
        GrantTowerLevelUp();
    else if (IsZedezoMoneyPack(productId))
    {
        profile.AddZedezoMoney(ProductAmountZedezoMoney(productId), false);
        SendZedezoMoneyUpdated();
    }
    else if (IsTokenPack(productId))
        profile.AddTokens(ProductAmountTokens(productId));
    else if (productId == "zlt5zedezomoneysaver")
    {
        if (m_Pointers.m_pFakeSubscriptions)
            m_Pointers.m_pFakeSubscriptions->ActivatePlan(CFakeSubscriptionManager::SaverKind);
        // Sent even when there is no subscription manager to activate the plan.
        m_Pointers.m_pEventManager->SendEvent(new CFakeSubPurchasedEvent);
    }
    else if (productId == DoubleCashModeProduct || productId == HealthyBananasProduct ||
             productId == BiggerBeaconsProduct)
    {
        profile.RegisterPremiumProduct(productId);
        profile.AddPremiumUpgrade(productId, true);
        MarkTowerFactoryForRebuild();
    }
    else if (productId == ComboPackProduct)
        GrantSuperComboPack();
    else if (productId == DoubleCashSubscriptionProduct || productId == CSpecialsManager::BoosterSubscription)
    {
        // The subscription event switches its content.
    }
    else if (productId.find("_towerskin_") != std::string::npos)
        GrantTowerSkin(productId);
    else
        SKY_LOG("Product %s purchased without corresponding ID in app.", productId);
    // Every branch arrives here, also an unknown product or a level-up that granted nothing, so
    // each delivery asks for a save and sets a new mark.
    m_bSaveProfile = true;
    // Read after the grant, so that writes made before this point do not count for it. With a mark
    // of 7, AreGrantsSaved stays false at a count of 7 and turns true at 8.
    m_GrantSaveMark = profile.GetSavedWriteCount();
}

bool CGameServiceReactions::AreGrantsSaved() const
{
    return !m_GrantSaveMark || m_Pointers.m_pPlayerProfile->GetSavedWriteCount() > *m_GrantSaveMark;
}

void CGameServiceReactions::ProductPurchaseError(const SStoreError& error)
{
    // Without the text service the alert still appears, with an empty title.
    const std::string title = m_Pointers.m_pLoc ? m_Pointers.m_pLoc->GetText(StoreAlertTitle) : "";
    CCore::ShowAlert(error.m_Message.empty() ? error.m_Description : error.m_Message, title);
}

std::optional<float> CGameServiceReactions::GatewayXP(uint64_t type, uint32_t path, bool last) const
{
    const STowerInfo* info = m_Pointers.m_pTowerFactory->GetTowerInfo(type);
    // The tests run in this order because each guards the next access: the definition, then the
    // path's index, then front() and back(), which must not be called on an empty list.
    if (!info || path >= info->UpgradeGateways.size() || info->UpgradeGateways[path].empty())
        return std::nullopt;
    const auto& gateways = info->UpgradeGateways[path];
    return last ? gateways.back().XP : gateways.front().XP;
}

void CGameServiceReactions::GrantTowerLevelUp()
{
    CPlayerProfileV1& profile = *m_Pointers.m_pPlayerProfile;
    // The tower was chosen before the purchase and waits in the profile; the product id does not
    // tell which one it is.
    const uint64_t type = profile.pendingLevelUpTower;
    if (type == 0)
    {
        SKY_LOG("Store: a tower level-up without a tower chosen grants nothing");
        return;
    }
    // Path index 1 is path B. The XP is raised to its last gateway: at a gateway of 20000 and
    // 15000 XP, 5000 are added. A tower already past it gets 0, as the clamp stops a negative
    // amount.
    if (const std::optional<float> top = GatewayXP(type, 1, true))
        profile.AddTowerXP(type, std::max(0.0f, *top - profile.GetTowerXP(type)));
    else
        SKY_LOG("Store: the level-up tower has no path-B gateways; only its levels are unlocked");
    for (uint32_t path = 0; path < 2; ++path)
        for (uint32_t level = 0; level <= TopUnlockLevel; ++level)
            profile.UnlockTowerLevelUp(type, path, level);
    profile.UnlockLevel4Upgrade(type);
    // Cleared last, so the next delivery of this product needs a new choice and does not level the
    // same tower again.
    profile.pendingLevelUpTower = 0;
}

void CGameServiceReactions::GrantSuperComboPack()
{
    CPlayerProfileV1& profile = *m_Pointers.m_pPlayerProfile;
    // Must be read before the loop below registers the pack, or every purchase would look like a
    // repeat and pay no money, tokens or agents.
    const bool owned = profile.HasRegisteredPremiumProduct(ComboPackProduct);
    for (const char* product : {ComboPackProduct, HealthyBananasProduct, BiggerBeaconsProduct})
        profile.RegisterPremiumProduct(product);
    MarkTowerFactoryForRebuild();
    GrantAllTowerLevels();
    // A pack delivered again renews the registrations and tower levels, but its consumable part is
    // paid once.
    if (owned)
        return;
    profile.AddZedezoMoney(ProductAmountZedezoMoney(ComboPackProduct), false);
    profile.AddTokens(ProductAmountTokens(ComboPackProduct));
    // Agents are Pro once the player's experience of the plain type has reached its first gate.
    const uint64_t agent = profile.HasMaxTowerXP(TowerType::SuperZedezoStorm) ? TowerType::SuperZedezoStormPro
                                                                              : TowerType::SuperZedezoStorm;
    profile.AddToTowerInventory(agent, ComboPackAgentCount);
    SendZedezoMoneyUpdated();
}

void CGameServiceReactions::GrantTowerSkin(const std::string& productId)
{
    std::string skin = productId;
    // "zlt5_towerskin_icetower_classic_sale" becomes "zlt5_towerskin_icetower_classic". The
    // profile then holds one id for both offers, and owning the skin from either makes the other a
    // repeat.
    RemoveEvery(skin, "_sale");
    if (std::find(KnownTowerSkins.begin(), KnownTowerSkins.end(), skin) == KnownTowerSkins.end())
    {
        SKY_LOG("Unsupported tower skin: '%s' (non-sale: '%s').", productId, skin);
        return;
    }
    CPlayerProfileV1& profile = *m_Pointers.m_pPlayerProfile;
    if (profile.HasRegisteredPremiumProduct(skin))
        return;
    profile.RegisterPremiumProduct(skin);
    profile.AddPremiumUpgrade(skin, true);
}

void CGameServiceReactions::GrantAllTowerLevels()
{
    CPlayerProfileV1& profile = *m_Pointers.m_pPlayerProfile;
    for (uint32_t bit = FirstRegularTowerBit; bit <= LastRegularTowerBit; ++bit)
    {
        const uint64_t type = uint64_t{1} << bit;
        // The comparison keeps the added amount positive, so no tower loses XP. A type without a
        // definition or path-B gateways is passed over here but still gets its unlocks in the next
        // loop.
        if (const std::optional<float> top = GatewayXP(type, 1, true); top && profile.GetTowerXP(type) < *top)
            profile.AddTowerXP(type, *top - profile.GetTowerXP(type));
    }
    // 23 towers with two paths of four levels make 184 unlocks. Unlike the single level-up, this
    // one does not call UnlockLevel4Upgrade.
    for (uint32_t bit = FirstRegularTowerBit; bit <= LastRegularTowerBit; ++bit)
        for (uint32_t path = 0; path < 2; ++path)
            for (uint32_t level = 0; level <= TopUnlockLevel; ++level)
                profile.UnlockTowerLevelUp(uint64_t{1} << bit, path, level);
}

void CGameServiceReactions::SetSubscriptionContent(const std::string& productId, bool on)
{
    CPlayerProfileV1& profile = *m_Pointers.m_pPlayerProfile;
    if (productId == DoubleCashSubscriptionProduct)
    {
        // A lapsed subscription leaves double cash owned.
        if (!on)
            return;
        profile.RegisterPremiumProduct(DoubleCashModeProduct);
        profile.AddPremiumUpgrade(DoubleCashModeProduct, true);
        MarkTowerFactoryForRebuild();
    }
    else if (productId == CSpecialsManager::BoosterSubscription)
    {
        // Subscription events repeat the same state, so an unchanged one stops here; the rebuild
        // mark and the specials follow only a real switch.
        if (profile.HasPremiumUpgrade(productId) == on)
            return;
        profile.AddPremiumUpgrade(productId, on);
        MarkTowerFactoryForRebuild();
        CSpecialsManager::GetInstance()->ApplySubscriptionSpecials();
    }
    else
        SKY_LOG("Unhandled subscription id: %s.", productId);
}

void CGameServiceReactions::HandleEvent(CIAPSubscriptionEvent* event)
{
    CPlayerProfileV1& profile = *m_Pointers.m_pPlayerProfile;
    const IProfileClock& clock = profile.GetClock();
    // The device's clock is not trusted for expiry: without the server's nothing is switched off.
    const bool serverTime = clock.IsServerTimeSynced();
    const int64_t now = serverTime ? clock.GetServerTimeMs() : clock.GetDeviceUtcSeconds() * 1000;
    // An expiry below this limit has lapsed. With now at 1000000 the limit is 940000: an expiry of
    // 950000 still counts, one of 930000 does not.
    const int64_t limit = now - SubscriptionGraceMs;
    // A copy, since the second loop erases lapsed entries from it.
    std::map<std::string, uint64_t> current = event->m_Subscriptions;
    // First the content of subscriptions the profile knew and that have lapsed or are gone is
    // switched off, then the current ones are switched on. The order matters: a renewed
    // subscription with an old expiry in the profile goes off here and must come on again below.
    for (const auto& [id, expiry] : std::map<std::string, uint64_t>(profile.GetSubscriptions()))
        if (serverTime && (static_cast<int64_t>(expiry) < limit || !current.contains(id)))
            SetSubscriptionContent(id, false);
    for (auto entry = current.begin(); entry != current.end();)
    {
        const bool expired = static_cast<int64_t>(entry->second) < limit;
        if (expired && serverTime)
        {
            // erase returns the entry after the removed one, which is why the loop header does not
            // advance by itself.
            entry = current.erase(entry);
            continue;
        }
        // Without server time a lapsed entry also gets here: it keeps its content and stays in the
        // list until a later event can check it.
        SetSubscriptionContent(entry->first, true);
        ++entry;
    }
    // What is left becomes the list that the next event's first loop compares with. It is saved at
    // once and does not wait for the end of the frame.
    profile.SetSubscriptions(current);
    profile.InternalSave(m_Pointers.m_pFileIO, true, true);
}

void CGameServiceReactions::MarkTowerFactoryForRebuild()
{
    // Only a flag is set, so several grants in a row leave one mark and rebuild nothing here.
    m_Pointers.m_pTowerFactory->DefinitionsStale = true;
}

void CGameServiceReactions::SendZedezoMoneyUpdated()
{
    // The event carries the new total, not the amount added, so it has to be sent after the money
    // was added.
    m_Pointers.m_pEventManager->SendEvent(
        new CZedezoMoneyUpdated(static_cast<int64_t>(m_Pointers.m_pPlayerProfile->ZedezoMoney)));
}

// Settings. The calls into the special-event managers join here with those services; the news
// feed follows each load of the event list.
void CGameServiceReactions::OnSettingsReady()
{
    // The list goes first, because the odyssey is rebuilt against it in the last step.
    ReplaceEventList();
    ReadSiblingGameURL();
    ReadFastTimeSetting();
    SetupEventManagers();
}

// The special-event managers read their part of the settings, downloaded or kept.
void CGameServiceReactions::SetupEventManagers(bool withCycleRewardEvents)
{
    // Any of these managers may be absent; each is tested on its own, so one missing does not hold
    // up the others.
    if (m_Pointers.m_pBossManager)
        m_Pointers.m_pBossManager->SetupSKUData();
    if (m_Pointers.m_pPreferredZedezoManager)
        m_Pointers.m_pPreferredZedezoManager->SetupSKUData();
    if (m_Pointers.m_pZedezoTeamManager)
        m_Pointers.m_pZedezoTeamManager->SetupSKUData();
    // The crucible and mix-and-match keep their settings until the next settings read.
    if (withCycleRewardEvents && m_Pointers.m_pCrucibleManager)
        m_Pointers.m_pCrucibleManager->SetupSKUData();
    if (withCycleRewardEvents && m_Pointers.m_pMixNMatchManager)
        m_Pointers.m_pMixNMatchManager->SetupSKUData();
    // The odyssey under way is rebuilt from the profile once its event list is known.
    if (m_Pointers.m_pOdysseyManager)
        m_Pointers.m_pOdysseyManager->LoadOdysseyFromProfile();
    if (m_Pointers.m_pPuffetvasionManager)
        m_Pointers.m_pPuffetvasionManager->SetupSKUData();
}

void CGameServiceReactions::ReplaceEventList()
{
    const json_spirit::mValue events = WMSKUSettings::GetInstance()->GetValue("events", false);
    // A missing "events" is passed over silently and another wrong type is logged. Both leave
    // before the save below, so a malformed answer never replaces the kept copy.
    if (events.type() != json_spirit::array_type)
    {
        if (!events.is_null())
            SKY_LOG("Settings: \"events\" is not an array; the event list stays as it is");
        return;
    }
    if (!m_pSpecialEvents)
        return;
    m_pSpecialEvents->LoadSpecialEventList(events);
    CSpecialEvents::SaveEventList(m_Pointers.m_pFileIO, events);
    if (m_Pointers.m_pNewsFeed)
        m_Pointers.m_pNewsFeed->RefreshEventNews();
}

// The event list was loaded when the settings first came (OnSettingsReady) or at start-up from its
// kept copy; the specials follow it each time.
void CGameServiceReactions::HandleEvent(WMSKUSettingsAvailableEvent*)
{
    m_bSettingsReceived = true;
    ConfigureAds();
    ApplyNetworkConfig();
    StartCrossPromotion();
    CSpecialsManager::GetInstance()->LoadSpecialsFromEvents();
}

void CGameServiceReactions::HandleEvent(WMSKUSettingsCacheAvailableEvent*)
{
    // Ads, network tuning and promotions are left out here and wait for the handlers of downloaded
    // settings.
    ReadSiblingGameURL();
    ReadFastTimeSetting();
    SetupEventManagers();
    CSpecialsManager::GetInstance()->LoadSpecialsFromEvents();
}

void CGameServiceReactions::HandleEvent(WMSKUSettingsUpdatedEvent*)
{
    ConfigureAds();
    ApplyNetworkConfig();
    // Has to come before SetupEventManagers and LoadSpecialsFromEvents, which work from the new
    // list.
    ReplaceEventList();
    StartCrossPromotion();
    ReadSiblingGameURL();
    ReadFastTimeSetting();
    SetupEventManagers(false);
    CSpecialsManager::GetInstance()->LoadSpecialsFromEvents();
}

void CGameServiceReactions::StartCrossPromotion()
{
    WMCrossPromo* promotions = WMManager::GetInstance()->GetCrossPromo();
    // Every settings notice calls this, so a download that runs or is finished must not be started
    // again.
    if (!promotions || promotions->IsBusy() || promotions->IsDone())
        return;
    // Without a static host (offline) there is nothing to ask.
    const std::string base =
        WMEndpoints::GetStaticBaseURL(WMManager::GetInstance()->GetSession()->GetEnvironment());
    if (!base.empty())
        promotions->Download(base + CrossPromotionIndexPath);
}

namespace
{
// The "settings" object's value at the path; null when any step is missing or not an object.
json_spirit::mValue ReadGameSetting(std::initializer_list<const char*> path)
{
    // Goes down one object per key: for {"urls", "zlt6"} the value is first "settings", then
    // "urls", then the member "zlt6". The last value may have any type, so callers check it
    // themselves.
    json_spirit::mValue value = WMSKUSettings::GetInstance()->GetValue("settings", false);
    for (const char* key : path)
    {
        if (value.type() != json_spirit::obj_type)
            return {};
        const json_spirit::mObject& object = value.get_obj();
        auto found = object.find(key);
        if (found == object.end())
            return {};
        // Copied out first, because the found member lives inside value; assigning it directly
        // would destroy the object it is being read from.
        json_spirit::mValue next = found->second;
        value = std::move(next);
    }
    return value;
}
} // namespace

void CGameServiceReactions::ReadSiblingGameURL()
{
    const json_spirit::mValue url = ReadGameSetting({"urls", "zlt6"});
    if (url.type() == json_spirit::str_type)
        m_SiblingGameURL = url.get_str();
    else if (!url.is_null())
        SKY_LOG("Settings: \"settings/urls/zlt6\" is not text; the sibling address stays");
}

void CGameServiceReactions::ApplyNetworkConfig()
{
    const WMSKUSettings& settings = *WMSKUSettings::GetInstance();
    if (settings.HasDownloaded())
        CNetworkConfig::GetInstance().ApplySettingsObject(settings.GetSettings());
}

void ProcessSettingsRetry(WMSKUSettings& settings, bool settingsReceived, bool reachable, float step,
                          float& retryTimer)
{
    if (settingsReceived || settings.IsDownloading() || settings.IsOffline())
        return;
    // The timer is left alone while the device is unreachable. Once the kept settings are in, this
    // branch asks for nothing more.
    if (!reachable)
    {
        if (!settings.HasDownloaded() && !settings.HasCachedSettings())
            settings.Refresh(WMSKUSettingsImpl::FirstCachedAttempt);
        return;
    }
    // A timer at 0 asks in the first reachable frame. It then starts at 10 seconds, so with steps
    // of 0.5 the next request comes 20 frames later.
    retryTimer -= step;
    if (retryTimer > 0.0f)
        return;
    retryTimer = SettingsRetryInterval;
    // After a failed attempt 2 this asks for attempt 3.
    settings.Refresh(static_cast<int32_t>(settings.GetRetryAttempt()) + 1);
}

void CGameServiceReactions::ReadFastTimeSetting()
{
    if (WMSKUSettings::GetInstance()->GetValue("settings", false).type() != json_spirit::obj_type)
        return;
    const json_spirit::mValue fast = ReadGameSetting({"use_fast_time"});
    bool on = false;
    if (fast.type() == json_spirit::bool_type)
        on = fast.get_bool();
    else if (!fast.is_null())
        SKY_LOG("Settings: \"settings/use_fast_time\" is not a bool; fast time is off");
    WMModuleUtility::SetUseFastTime(on);
}

void CGameServiceReactions::HandleEvent(CSpecialsLoadedEvent*)
{
    // The modifier is a float used as a switch, so it is compared with the middle between 0 and 1.
    const bool proSpecialOn = CSpecialsManager::GetInstance()->GetModifier(ProSpecialCode) > 0.5f;
    CPlayerProfileV1& profile = *m_Pointers.m_pPlayerProfile;
    // Walks a copy, because ConvertProAgent can replace types in the inventory during the loop.
    // Names that give no tower bit are skipped.
    for (const auto& [name, count] : std::map<std::string, uint32_t>(profile.TowerInventory))
        if (const uint64_t type = BitOfName(TowerType::Names, name))
            ConvertProAgent(type, proSpecialOn);
}

// With the special on, plain agents become Pro. With it off, Pro agents fall back to plain unless
// the player's XP has earned them. The other two cases change nothing.
void CGameServiceReactions::ConvertProAgent(uint64_t type, bool proSpecialOn)
{
    CPlayerProfileV1& profile = *m_Pointers.m_pPlayerProfile;
    CTowerFactory& towers = *m_Pointers.m_pTowerFactory;
    const bool pro = CTowerFactory::IsProVersion(type);
    if (proSpecialOn && !pro)
    {
        // The Pro type is found by name, the plain name with "Pro" added. A tower for which that
        // name gives no flag has no Pro version and stays plain.
        const std::string proName = towers.FlagToString(0, type) + "Pro";
        if (const uint64_t proType = towers.GetFlagFromString(0, proName))
            profile.ReplaceTowerInventoryType(type, proType);
        return;
    }
    if (proSpecialOn || !pro)
        return;
    const uint64_t plain = CTowerFactory::GetNonProVersion(type);
    // Without gateways the agent stays as it is.
    const std::optional<float> firstGate = plain ? GatewayXP(plain, 0, false) : std::nullopt;
    // The XP of the plain type decides. With a first gate of 1000, an agent at 999 goes back to
    // plain and one at 1000 stays Pro, in line with the combo pack's choice.
    if (firstGate && profile.GetTowerXP(plain) < *firstGate)
        profile.ReplaceTowerInventoryType(type, plain);
}

void CGameServiceReactions::HandleEvent(CAdRewardEvent* event)
{
    // Rewards in another currency are not paid out here.
    if (event->m_Currency != AdCurrencyName)
        return;
    CPlayerProfileV1& profile = *m_Pointers.m_pPlayerProfile;
    profile.AddZedezoMoney(event->m_Amount, false);
    SendZedezoMoneyUpdated();
    // Written at once, like the subscriptions, not through the end-of-frame mark.
    profile.InternalSave(m_Pointers.m_pFileIO, true, true);
}

// Once per process: a manager that has its currency is set up.
void CGameServiceReactions::HandleEvent(WMLinearTasks::CWMRetrievedUDIDEvent*)
{
    C_AdManager* ads = m_Pointers.m_pAdManager;
    // The currency list serves as the sign that the set-up is done: AddCurrency below fills it, so
    // a second device id event leaves here and does not subscribe to the rewards twice.
    if (!ads || !ads->GetCurrencies().empty())
        return;
    CObserver<CAdRewardEvent>::Subscribe(m_Pointers.m_pEventManager);
    ads->AddCurrency({AdCurrencyName, AdCurrencyLabel, ADFORMAT_REWARDED});
    // The mask keeps bits 4 and 5 of the feature flags: 0x13 becomes 0x10.
    ads->SetUp(AdGameCode, &m_Pointers, static_cast<uint32_t>(CCore::GetOSFeatureFlags()) & AdProviderMask);
    // Settings that came before the currency found ConfigureAds returning early, so it is tried
    // again now.
    ConfigureAds();
}

void CGameServiceReactions::ConfigureAds()
{
    C_AdManager* ads = m_Pointers.m_pAdManager;
    // Called from the settings handlers and the device id set-up, in whichever order they come;
    // the call that finds both currency and settings does the work, and later ones stop here.
    if (!ads || ads->GetCurrencies().empty() || ads->IsConfigured())
        return;
    const json_spirit::mValue config = WMSKUSettings::GetInstance()->GetValue("adManager", false);
    if (config.type() != json_spirit::obj_type)
        return;
    CLocalMediationSdk::GetInstance().ReadKnobs(config.get_obj());
    sAdPrivacyData privacy;
    // Audience, consent and the child flag are fixed to the strictest handling of consent whatever
    // the settings say; only the tracking permission is asked from the manager.
    privacy.audience = ADS_GAMEAUDIENCE_MIXED;
    privacy.consent = CONSENT_DENIED;
    privacy.childDirected = true;
    privacy.trackingAuthorised = ads->IsTrackingAuthorised();
    // The manager does not use the user id: the version text stands in its place.
    const std::string version = m_Pointers.m_pApp ? m_Pointers.m_pApp->m_version.ToString() : std::string();
    ads->Configure(config.get_obj(), version, privacy);
}
