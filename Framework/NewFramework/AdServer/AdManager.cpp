/*
 * Builds ad systems from a JSON configuration, keeps them in one ordered list per currency, and
 * decides which of them fetches or shows. SetUp has to come before Configure, because no system is
 * made while the provider mask is 0. Configure reads the providers through ReadCurrency and
 * ReadProvider into AddAdSystem, and may fill the fetch queue that Update works off. List order is
 * priority: FetchAds and ShowAds take the first system that fits, and SystemHadNoFill moves a
 * system without an ad to the end.
 */
#include "AdServer/AdManager.h"

#include "AdServer/MediationAdInterface.h"
#include "BaseApplication/App.h"
#include "BaseApplication/BasePointers.h"
#include "Events/EventManager.h"
#include "Platform/Core.h"
#include "Utilities/Assert.h"
#include "Utilities/Logger.h"

#include <optional>
#include <stdexcept>

namespace
{
// Lets GetAdSystems return a reference even for a currency that has no list.
const std::vector<std::unique_ptr<C_AdInterface>> NoAdSystems;

const json_spirit::mValue* FindKey(const json_spirit::mObject& object, const char* key)
{
    auto found = object.find(key);
    return found == object.end() ? nullptr : &found->second;
}

// A missing key gives an empty string, while a value of another type throws, which ReadProvider
// catches.
std::string ReadText(const json_spirit::mObject& object, const char* key)
{
    const json_spirit::mValue* value = FindKey(object, key);
    return value ? value->get_str() : std::string();
}

bool ReadFlag(const json_spirit::mObject& object, const char* key, bool fallback)
{
    const json_spirit::mValue* value = FindKey(object, key);
    return value ? value->get_bool() : fallback;
}
} // namespace

C_AdManager::C_AdManager(CApp* game, CEventManager* events) : m_pGame(game), m_pEvents(events) {}

C_AdManager::~C_AdManager()
{
    // A listener that outlives the manager must not reach into its list.
    for (IAdListener* listener : m_Listeners)
        listener->ForgetAdManager();
    if (IsSubscribed())
        Unsubscribe(m_manager);
    // The bridge stops reporting to the systems before they go.
    for (auto& [currency, systems] : m_AdSystems)
        for (const std::unique_ptr<C_AdInterface>& system : systems)
            AdMediationBridge::Forget(system.get());
}

void C_AdManager::AddCurrency(const sCurrencyData& currency)
{
    m_Currencies.push_back(currency);
}

void C_AdManager::SetUp(const std::string& gameCode, const IBasePointers* services, uint32_t providerMask)
{
    m_GameCode = gameCode;
    // An event manager passed in here replaces the constructor's; without one the earlier pointer
    // stays in use.
    if (services && services->m_pEventManager)
        m_pEvents = services->m_pEventManager;
    m_ProviderMask = providerMask;
    Subscribe(m_pEvents);
}

void C_AdManager::Configure(const json_spirit::mObject& config, const std::string& /*userId*/,
                            const sAdPrivacyData& privacy)
{
    m_Privacy = privacy;
    m_bConfigured = true;
    try
    {
        m_bFetchOnLoad = ReadFlag(config, "fetchOnLoad", false);
    }
    catch (const std::runtime_error& error)
    {
        SKY_LOG("[ADS] \"fetchOnLoad\" is not a bool (%s); no fetch on load", error.what());
    }
    // Walks a copy, so the loop stays valid if m_Currencies changes while systems are being
    // started.
    for (const sCurrencyData& currency : std::vector<sCurrencyData>(m_Currencies))
    {
        const json_spirit::mValue* object = FindKey(config, currency.name.c_str());
        if (!object)
            continue;
        if (object->type() != json_spirit::obj_type)
        {
            SKY_LOG("[ADS] The configuration of currency '%s' is not an object; it gets no ad systems",
                    currency.name);
            continue;
        }
        ReadCurrency(currency, object->get_obj());
    }
    // Queues the currencies instead of fetching at once, so that Update spreads the requests over
    // time.
    if (m_bFetchOnLoad && IsOnWifi())
        for (const sCurrencyData& currency : m_Currencies)
            m_FetchQueue.push_back(currency.name);
}

// Accepts three layouts: the object is itself a provider, "providerList" holds providers directly,
// or it holds groups that each have a "providers" array. A malformed element is logged and
// skipped, and its neighbours are still read.
void C_AdManager::ReadCurrency(const sCurrencyData& currency, const json_spirit::mObject& object)
{
    const json_spirit::mValue* list = FindKey(object, "providerList");
    if (!list)
    {
        if (FindKey(object, "name"))
            ReadProvider(currency, object);
        return;
    }
    if (list->type() != json_spirit::array_type)
    {
        SKY_LOG("[ADS] \"providerList\" of currency '%s' is not an array; skipped", currency.name);
        return;
    }
    for (const json_spirit::mValue& element : list->get_array())
    {
        if (element.type() != json_spirit::obj_type)
        {
            SKY_LOG("[ADS] An element of \"providerList\" of currency '%s' is not an object; skipped",
                    currency.name);
            continue;
        }
        const json_spirit::mObject& group = element.get_obj();
        const json_spirit::mValue* providers = FindKey(group, "providers");
        if (!providers)
        {
            if (FindKey(group, "name"))
                ReadProvider(currency, group);
            continue;
        }
        if (providers->type() != json_spirit::array_type)
        {
            SKY_LOG("[ADS] \"providers\" of currency '%s' is not an array; skipped", currency.name);
            continue;
        }
        for (const json_spirit::mValue& provider : providers->get_array())
        {
            if (provider.type() == json_spirit::obj_type)
                ReadProvider(currency, provider.get_obj());
            else
                SKY_LOG("[ADS] A provider of currency '%s' is not an object; skipped", currency.name);
        }
    }
}

void C_AdManager::ReadProvider(const sCurrencyData& currency, const json_spirit::mObject& object)
{
    if (!FindKey(object, "name") || !FindKey(object, "appID"))
        return;
    sAdProviderData provider;
    bool enabled = true;
    bool coppa = false;
    std::string defaultPlacement;
    // Stays empty when the key is absent, so the system's own mapping is replaced only when the
    // configuration gives one.
    std::optional<std::map<std::string, std::string>> mapping;
    // Every value is read before a system is made, so a wrong type skips the provider and leaves
    // no half-configured system behind.
    try
    {
        provider = {ReadText(object, "name"), ReadText(object, "appID"), ReadText(object, "adID")};
        enabled = ReadFlag(object, "enabled", true);
        // With childDirected true, a provider with coppa true passes even if enabled is false.
        // With childDirected false, only an enabled provider without coppa passes.
        coppa = ReadFlag(object, "coppa", false);
        defaultPlacement = ReadText(object, "defaultPlacementName");
        if (const json_spirit::mValue* elements = FindKey(object, "placementNameMapping"))
        {
            mapping.emplace();
            for (const json_spirit::mValue& element : elements->get_array())
                (*mapping)[ReadText(element.get_obj(), "local")] = ReadText(element.get_obj(), "remote");
        }
    }
    catch (const std::runtime_error& error)
    {
        SKY_LOG("[ADS] A provider of currency '%s' has a value of the wrong type (%s); skipped",
                currency.name, error.what());
        return;
    }
    // Child-directed use takes only the providers marked for it, whatever "enabled" says.
    if (!(enabled || coppa) || coppa != m_Privacy.childDirected)
        return;
    C_AdInterface* system = AddAdSystem(currency, provider);
    if (!system)
        return;
    // Init has already run inside AddAdSystem, so the placement names are not yet there while it
    // runs.
    system->m_DefaultPlacementName = defaultPlacement;
    if (mapping)
        system->m_PlacementNameMapping = std::move(*mapping);
}

C_AdInterface* C_AdManager::AddAdSystem(const sCurrencyData& currency, const sAdProviderData& provider)
{
    if (!SKY_ASSERT(m_ProviderMask != 0, "Manager needs setup before use"))
        return nullptr;
    std::string reason;
    if (provider.name == MediationProviderName && (m_ProviderMask & MediationProviderBit))
    {
        auto system = std::make_unique<C_MediationAdInterface>(this, currency);
        // Taken before the move empties the unique_ptr. The system joins its list before Init, so
        // a report made during Init already finds it there.
        C_MediationAdInterface* made = system.get();
        AdoptAdSystem(std::move(system));
        made->Init(provider.appID);
        return made;
    }
    if (provider.name == OfferwallProviderName && (m_ProviderMask & OfferwallProviderBit))
        return nullptr;
    if (provider.name == MediationProviderName || provider.name == OfferwallProviderName)
        reason = provider.name + " is disabled";
    else
        reason = "Provider '" + provider.name + "' is unrecognised (Currency:'" + currency.name + "')";
    SKY_LOG("[ADS] ERROR: Could not add AdSystem '%s' for Currency '%s': %s", provider.name, currency.name,
            reason);
    return nullptr;
}

C_AdInterface* C_AdManager::AdoptAdSystem(std::unique_ptr<C_AdInterface> system)
{
    std::vector<std::unique_ptr<C_AdInterface>>& systems = m_AdSystems[system->GetCurrency()];
    systems.push_back(std::move(system));
    // The pointer stays good when the list grows or is rotated, because only the owning
    // unique_ptrs move.
    return systems.back().get();
}

void C_AdManager::Update(float seconds)
{
    for (auto& [currency, systems] : m_AdSystems)
        for (const std::unique_ptr<C_AdInterface>& system : systems)
        {
            // Runs on below zero; FetchAds treats any value of 0 or less as free to fetch.
            system->m_RetryTimer -= seconds;
            system->Update(seconds);
        }
    if (m_FetchQueue.empty())
        return;
    // Counts only while something is queued, and each expiry handles a single currency.
    m_FetchQueueTimer -= seconds;
    if (m_FetchQueueTimer > 0.0f)
        return;
    const std::string currency = m_FetchQueue.front();
    m_FetchQueue.pop_front();
    // A currency that could not be served goes to the back, so [A, B] becomes [B, A] and B gets
    // the next turn. One that already has an ad ready counts as served and leaves the queue.
    if (!FetchAds(currency, ""))
        m_FetchQueue.push_back(currency);
    m_FetchQueueTimer = FetchQueueSeconds;
}

bool C_AdManager::FetchAds(const std::string& currency, const std::string& placementKey)
{
    auto found = m_AdSystems.find(currency);
    if (found == m_AdSystems.end())
        return false;
    // Looks at the whole list before fetching: a ready ad makes a fetch needless, and a playing
    // one holds it off, wherever in the list it stands.
    for (const std::unique_ptr<C_AdInterface>& system : found->second)
    {
        if (system->GetState() == ADSTATE_ADREADY)
            return true;
        if (system->GetState() == ADSTATE_PLAYING)
            return false;
    }
    for (const std::unique_ptr<C_AdInterface>& entry : found->second)
    {
        const eAdState state = entry->GetState();
        if ((state == ADSTATE_INIT || state == ADSTATE_NOFILL) && entry->m_RetryTimer <= 0.0f)
        {
            // A fetch answered at once may rotate the list under the entry, not the system.
            C_AdInterface& system = *entry;
            system.FetchAd(placementKey);
            // Set after FetchAd so that the wait holds even if the fetch was answered at once.
            // Until it runs out, later calls pass this system over and may try the next one.
            system.m_RetryTimer = IsOnWifi() ? WifiRetrySeconds : OtherRetrySeconds;
            return true;
        }
    }
    return false;
}

eAdState C_AdManager::GetAdState(const std::string& currency) const
{
    eAdState highest = ADSTATE_NULL;
    // Relies on the numeric order of eAdState: INIT (1), ADREADY (4) and FETCHING (2) together
    // give ADREADY. No systems gives ADSTATE_NULL.
    for (const std::unique_ptr<C_AdInterface>& system : GetAdSystems(currency))
        highest = std::max(highest, system->GetState());
    return highest;
}

bool C_AdManager::ShowAds(const std::string& currency, const tRewardTypeKey& key)
{
    for (const std::unique_ptr<C_AdInterface>& system : GetAdSystems(currency))
        if (system->GetState() == ADSTATE_ADREADY)
        {
            // Recorded before the show call, so listeners notified during it already read the
            // right provider. The true below means a ready system was asked to show, not that the
            // ad appeared.
            m_LastShownProvider = system->GetProviderName();
            system->ShowAds(key);
            return true;
        }
    return false;
}

void C_AdManager::AppEnteredBackground()
{
    ForEachSystem(&C_AdInterface::AppEnteredBackground);
}

void C_AdManager::AppBecameActive()
{
    ForEachSystem(&C_AdInterface::AppBecameActive);
}

void C_AdManager::ForEachSystem(void (C_AdInterface::*operation)())
{
    // The call through the member pointer is still virtual, so a concrete system's override runs.
    for (auto& [currency, systems] : m_AdSystems)
        for (const std::unique_ptr<C_AdInterface>& system : systems)
            (system.get()->*operation)();
}

bool C_AdManager::IsTrackingAuthorised()
{
    m_bTrackingAuthorised = CCore::GetTrackingAuthorisationStatus() == CCore::TrackingAuthorised;
    return m_bTrackingAuthorised;
}

void C_AdManager::RemoveListener(IAdListener* listener)
{
    // Removes every entry of the listener, since it may have registered more than once.
    std::erase(m_Listeners, listener);
}

void C_AdManager::SystemHadNoFill(C_AdInterface& system)
{
    std::vector<std::unique_ptr<C_AdInterface>>& systems = m_AdSystems[system.GetCurrency()];
    auto found = std::find_if(systems.begin(), systems.end(),
                              [&system](const std::unique_ptr<C_AdInterface>& entry)
                              { return entry.get() == &system; });
    // Moves the system to the end and keeps the others in order: with [A, B, C], a no-fill from B
    // gives [A, C, B]. The next fetch then starts with the others.
    if (systems.size() > 1 && found != systems.end())
        std::rotate(found, found + 1, systems.end());
}

void C_AdManager::QueueEvent(IEvent* event)
{
    // The caller gives up the event here; with no event manager to take it, it is deleted.
    if (m_pEvents)
        m_pEvents->QueueEvent(event);
    else
        delete event;
}

const std::vector<std::unique_ptr<C_AdInterface>>&
C_AdManager::GetAdSystems(const std::string& currency) const
{
    // Uses find so that asking about an unknown currency adds no empty list to the map.
    auto found = m_AdSystems.find(currency);
    return found == m_AdSystems.end() ? NoAdSystems : found->second;
}

bool C_AdManager::IsOnWifi() const
{
    // Without a game the answer is false, which means no fetch on load and the OtherRetrySeconds
    // wait between fetches.
    return m_pGame && m_pGame->GetConnectionType() == 1;
}
