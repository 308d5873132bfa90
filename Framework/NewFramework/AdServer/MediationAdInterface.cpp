/*
 * Joins the manager's mediation ad systems to the mediation SDK through one shared bridge. A
 * system registers with the bridge in Init and passes its fetches and shows on; the bridge keeps
 * one current system per format. SDK callbacks may come from a worker thread, so they are wrapped
 * in CAdMediationCallback and go through the event manager, when there is one, before they touch a
 * system. The view controller has to be set before the first Init, which starts the SDK.
 */
#include "AdServer/MediationAdInterface.h"

#include "AdServer/AdManager.h"
#include "Events/EventManager.h"
#include "Networking/WMAPI/REDuzeduzezur.h"
#include "Networking/WMAPI/WMManager.h"
#include "Utilities/Logger.h"

namespace
{
std::unique_ptr<AdMediationBridge> s_pBridge;

// A failure to show leaves the system without fill and ends the ad as failed.
void ReportFailureToShow(C_MediationAdInterface& system)
{
    system.OnNoFill();
    system.OnFailedToShow();
    system.OnAdEnded(true);
}
} // namespace

std::string AdvertisingUserId()
{
    const WMManager* web = WMManager::GetInstance();
    return REDuzeduzezur::AdID(web->GetAppID(), web->GetDeviceID());
}

C_MediationAdInterface::C_MediationAdInterface(C_AdManager* manager, const sCurrencyData& currency)
    : C_AdInterface(C_AdManager::MediationProviderName, manager, currency)
{
}

// The bridge holds raw pointers to its systems, and queued callbacks may still name this one, so
// it has to be taken out here.
C_MediationAdInterface::~C_MediationAdInterface()
{
    AdMediationBridge::Forget(this);
}

// The first system to get here creates and starts the bridge with its key and the manager's
// privacy data. Later systems share that bridge, and their key goes only to initAdQuality.
void C_MediationAdInterface::Init(const std::string& appKey)
{
    AdMediationBridge* bridge = AdMediationBridge::GetInstance();
    if (!bridge)
        bridge = &AdMediationBridge::initWithAppID(appKey, {"rewardedvideo", "interstitial"},
                                                   m_pManager->GetPrivacy(), m_pManager->GetEventManager());
    switch (m_Format)
    {
    case ADFORMAT_INTERSTITIAL:
        bridge->addNonRewardedInterface(this);
        break;
    case ADFORMAT_OFFERWALL:
        bridge->addOfferwallInterface(this);
        break;
    default:
        bridge->addRewardedInterface(this);
        break;
    }
    bridge->initAdQuality(appKey);
    // Comes after the registration, so a fetch made in response finds the system in the bridge.
    OnInitialised();
}

void C_MediationAdInterface::ShowTestSuite()
{
    if (AdMediationBridge* bridge = AdMediationBridge::GetInstance())
        bridge->showTestSuite();
}

void C_MediationAdInterface::FetchAd(const std::string& placementKey)
{
    AdMediationBridge* bridge = AdMediationBridge::GetInstance();
    // A fetch is taken up only in the init and no-fill states; in any other state a repeated
    // request starts nothing.
    if (!bridge || (m_State != ADSTATE_INIT && m_State != ADSTATE_NOFILL))
        return;
    if (m_Format == ADFORMAT_INTERSTITIAL)
        bridge->lookForNonRewardedAds();
    else if (m_Format == ADFORMAT_OFFERWALL)
        bridge->lookForOfferwall();
    else
        bridge->lookForRewardedAds(GetPlacementName(placementKey));
}

bool C_MediationAdInterface::ShowInterstitial()
{
    AdMediationBridge* bridge = ReadyBridge();
    if (bridge)
        bridge->showNonRewardedAd();
    return bridge != nullptr;
}

bool C_MediationAdInterface::ShowRewardedAd(const tRewardTypeKey& key)
{
    AdMediationBridge* bridge = ReadyBridge();
    if (bridge)
        bridge->showRewardedAd(GetPlacementName(key));
    return bridge != nullptr;
}

// The three show methods return true when the request went to the bridge, not when an ad appeared;
// a refusal by the SDK arrives as a separate failure report.
AdMediationBridge* C_MediationAdInterface::ReadyBridge() const
{
    return m_State == ADSTATE_ADREADY ? AdMediationBridge::GetInstance() : nullptr;
}

bool C_MediationAdInterface::ShowOfferwall()
{
    AdMediationBridge* bridge = ReadyBridge();
    if (bridge)
        bridge->showOfferwall();
    return bridge != nullptr;
}

void AdMediationRewardedDelegate::RewardedVideoHasChangedAvailability(bool available)
{
    m_Bridge.Queue(m_pSystem, [available](C_MediationAdInterface& system)
                   { available ? system.OnAdReady() : system.OnNoFill(); });
}

// 12.7 pays 12 and 0.5 pays 0. A negative amount becomes 0 before the cast to unsigned, and a
// reward of 0 is still reported.
void AdMediationRewardedDelegate::DidReceiveReward(const std::string& placement, float amount)
{
    // The SDK's amount is a float; the whole part is paid.
    const uint32_t paid = amount > 0.0f ? static_cast<uint32_t>(amount) : 0u;
    m_Bridge.Queue(m_pSystem, [paid](C_MediationAdInterface& system) { system.OnReward(paid); });
}

void AdMediationRewardedDelegate::DidFailToShow(const std::string& error)
{
    SKY_LOG("[Ads] Rewarded video failed to show: %s", error);
    m_Bridge.Queue(m_pSystem, ReportFailureToShow);
}

void AdMediationRewardedDelegate::DidClose()
{
    m_Bridge.Queue(m_pSystem, [](C_MediationAdInterface& system) { system.OnAdEnded(false); });
}

void AdMediationInterstitialDelegate::DidLoad()
{
    m_Bridge.Queue(m_pSystem, [](C_MediationAdInterface& system) { system.OnAdReady(); });
}

void AdMediationInterstitialDelegate::DidFailToLoad(const std::string& error)
{
    SKY_LOG("[Ads] Interstitial videos are NOT available: %s", error);
    m_Bridge.Queue(m_pSystem, [](C_MediationAdInterface& system) { system.OnNoFill(); });
}

void AdMediationInterstitialDelegate::DidOpen()
{
    m_Bridge.Queue(m_pSystem, [](C_MediationAdInterface& system) { system.OnAdStarted(); });
}

void AdMediationInterstitialDelegate::DidClose()
{
    m_Bridge.Queue(m_pSystem, [](C_MediationAdInterface& system) { system.OnAdEnded(false); });
}

void AdMediationInterstitialDelegate::DidFailToShow(const std::string& error)
{
    SKY_LOG("[Ads] Interstitial failed to show: %s", error);
    m_Bridge.Queue(m_pSystem, ReportFailureToShow);
}

AdMediationBridge* AdMediationBridge::GetInstance()
{
    return s_pBridge.get();
}

AdMediationBridge& AdMediationBridge::initWithAppID(const std::string& appKey,
                                                    const std::vector<std::string>& adUnits,
                                                    const sAdPrivacyData& privacy, CEventManager* events)
{
    // Deletes a previous bridge, whose destructor clears the SDK's receivers, so this has to come
    // before a system registers with the new one. Systems of the old bridge are not carried over.
    s_pBridge.reset(new AdMediationBridge(appKey, events));
    s_pBridge->Start(adUnits, privacy);
    return *s_pBridge;
}

AdMediationBridge::AdMediationBridge(const std::string& appKey, CEventManager* events) : m_AppKey(appKey)
{
    Subscribe(events);
}

// The SDK keeps raw pointers to the delegates and to this bridge, so they are cleared before those
// objects go.
AdMediationBridge::~AdMediationBridge()
{
    CLocalMediationSdk& sdk = CLocalMediationSdk::GetInstance();
    sdk.SetRewardedReceiver(nullptr);
    sdk.SetInterstitialReceiver(nullptr);
    sdk.SetOfferwallReceiver(nullptr);
}

// The delegate keeps its old pointer, but HandleEvent drops its reports because the set no longer
// holds the system. Without a bridge there is nothing to undo.
void AdMediationBridge::Forget(C_AdInterface* system)
{
    AdMediationBridge* bridge = s_pBridge.get();
    if (!bridge)
        return;
    bridge->m_Systems.erase(system);
    for (C_MediationAdInterface** stored :
         {&bridge->m_pRewarded, &bridge->m_pInterstitial, &bridge->m_pOfferwall})
        if (*stored == system)
            *stored = nullptr;
}

void AdMediationBridge::Shutdown()
{
    s_pBridge.reset();
}

void AdMediationBridge::Start(const std::vector<std::string>& adUnits, const sAdPrivacyData& privacy)
{
    // Read once: a controller set later is not picked up. Without one, systems can still register
    // and fetch, but a show fails with "no view controller".
    m_pViewController = CLocalMediationSdk::GetViewController();
    if (!m_pViewController)
    {
        SKY_LOG("[Ads] ERROR: the view controller could not be found; the mediation SDK is not started");
        return;
    }
    m_bStarted = true;
    CLocalMediationSdk& sdk = CLocalMediationSdk::GetInstance();
    sdk.SetClientSideCallbacks(true);
    // Unknown consent sends nothing, which leaves the SDK's consent unset and not refused.
    // Consent, metadata and user id go in before Init, so the SDK has them when it starts.
    if (privacy.consent != CONSENT_UNKNOWN)
        sdk.SetConsent(privacy.consent == CONSENT_GIVEN);
    sdk.SetMetaData("do_not_sell", "YES");
    const char* childDirected = privacy.childDirected ? "YES" : "NO";
    sdk.SetMetaData("is_child_directed", childDirected);
    // The last network's key is set only for child-directed use.
    const size_t networkKeys =
        privacy.childDirected ? std::size(NetworkChildKeys) : std::size(NetworkChildKeys) - 1;
    // Outside child-directed use the other keys are set to "NO", not left out. The last entry of
    // NetworkChildKeys is the special one, so the key of a further network belongs before it.
    for (size_t i = 0; i < networkKeys; ++i)
        sdk.SetMetaData(NetworkChildKeys[i], childDirected);
    // No social network's SDK is part of this application, so it has no switches to set.
    const std::string userId = AdvertisingUserId();
    if (!userId.empty())
        sdk.SetUserId(userId);
    sdk.TrackReachability();
    sdk.Init(m_AppKey, adUnits);
}

// A second rewarded system takes over the slot and the receiver; the first stays in m_Systems, so
// reports already queued for it still reach it.
void AdMediationBridge::addRewardedInterface(C_MediationAdInterface* system)
{
    m_pRewarded = system;
    m_Systems.insert(system);
    m_pRewardedDelegate = std::make_unique<AdMediationRewardedDelegate>(*this, system);
    CLocalMediationSdk::GetInstance().SetRewardedReceiver(m_pRewardedDelegate.get());
}

void AdMediationBridge::addNonRewardedInterface(C_MediationAdInterface* system)
{
    m_pInterstitial = system;
    m_Systems.insert(system);
    m_pInterstitialDelegate = std::make_unique<AdMediationInterstitialDelegate>(*this, system);
    CLocalMediationSdk::GetInstance().SetInterstitialReceiver(m_pInterstitialDelegate.get());
}

void AdMediationBridge::addOfferwallInterface(C_MediationAdInterface* system)
{
    m_pOfferwall = system;
    m_Systems.insert(system);
    // The bridge is its own receiver here: a callback goes to the system in m_pOfferwall at that
    // moment, while the two delegates stay tied to the system they were made for.
    CLocalMediationSdk::GetInstance().SetOfferwallReceiver(this);
}

bool AdMediationBridge::CanFetch(const C_AdInterface* system)
{
    return system && (system->GetState() == ADSTATE_INIT || system->GetState() == ADSTATE_NOFILL);
}

void AdMediationBridge::lookForRewardedAds(const std::string& placement)
{
    if (!CanFetch(m_pRewarded))
        return;
    // The SDK knows the answer at once, so the system is told inside this call and not through the
    // event manager. A capped placement counts as no fill.
    const CLocalMediationSdk& sdk = CLocalMediationSdk::GetInstance();
    if (sdk.IsRewardedVideoCappedForPlacement(placement) || !sdk.HasRewardedVideo())
        m_pRewarded->OnNoFill();
    else
        m_pRewarded->OnAdReady();
}

void AdMediationBridge::showRewardedAd(const std::string& placement)
{
    if (!m_pRewarded || m_pRewarded->GetState() != ADSTATE_ADREADY)
        return;
    C_MediationAdInterface* system = m_pRewarded;
    CLocalMediationSdk::GetInstance().ShowRewardedVideo(m_pViewController, placement);
    system->OnAdStarted();
}

void AdMediationBridge::lookForNonRewardedAds()
{
    if (!CanFetch(m_pInterstitial))
        return;
    // Comes before the load because with no delay the SDK answers inside LoadInterstitial. Without
    // an event manager that report runs at once, and a fetch start reported after it would come
    // out of order.
    m_pInterstitial->OnFetchStarted();
    CLocalMediationSdk::GetInstance().LoadInterstitial();
}

void AdMediationBridge::showNonRewardedAd()
{
    if (m_pInterstitial && m_pInterstitial->GetState() == ADSTATE_ADREADY)
        CLocalMediationSdk::GetInstance().ShowInterstitial(m_pViewController);
}

void AdMediationBridge::lookForOfferwall()
{
    // Takes the same path as the SDK's own availability callback, so unlike the rewarded lookup
    // the answer goes through Queue.
    if (CanFetch(m_pOfferwall))
        OfferwallHasChangedAvailability(CLocalMediationSdk::GetInstance().HasOfferwall());
}

void AdMediationBridge::showOfferwall()
{
    CLocalMediationSdk::GetInstance().ShowOfferwall(m_pViewController);
}

void AdMediationBridge::initAdQuality(const std::string& appKey)
{
    if (appKey.empty())
        SKY_LOG("[Ads] Invalid key for %s App Key", AdQualityModuleName);
    CLocalMediationSdk::GetInstance().InitAdQuality(appKey, AdvertisingUserId());
}

// May run on the SDK's worker thread, so with an event manager the system is not touched here and
// the event is left to that manager. Without one, the report runs at once on the calling thread
// and the event is deleted here.
void AdMediationBridge::Queue(C_MediationAdInterface* system,
                              std::function<void(C_MediationAdInterface&)> report)
{
    auto* callback = new CAdMediationCallback(system, std::move(report));
    if (CEventManager* events = m_manager)
        events->QueueEvent(callback);
    else
    {
        HandleEvent(callback);
        delete callback;
    }
}

// The pointer is looked up before it is used: a system destroyed since the callback was queued, or
// the null of an empty offer-wall slot, is not in m_Systems and its report is dropped.
void AdMediationBridge::HandleEvent(CAdMediationCallback* event)
{
    if (m_Systems.count(event->m_pSystem))
        event->m_Report(*event->m_pSystem);
}

void AdMediationBridge::OfferwallHasChangedAvailability(bool available)
{
    Queue(m_pOfferwall, [available](C_MediationAdInterface& system)
          { available ? system.OnAdReady() : system.OnNoFill(); });
}

void AdMediationBridge::OfferwallDidShow()
{
    Queue(m_pOfferwall, [](C_MediationAdInterface& system) { system.OnAdStarted(); });
}

void AdMediationBridge::OfferwallDidFailToShow(const std::string& error)
{
    Queue(m_pOfferwall, ReportFailureToShow);
}

bool AdMediationBridge::DidReceiveOfferwallCredits(const json_spirit::mObject& credits)
{
    auto found = credits.find("credits");
    const bool number = found != credits.end() && found->second.type() == json_spirit::int_type;
    // The type is checked before get_int64 is called. Integers from 0 to 4294967295 are accepted:
    // 25 pays 25, while 25.0, -1 or a missing key pays nothing and is logged.
    const int64_t amount = number ? found->second.get_int64() : 0;
    if (!number || amount < 0 || amount > UINT32_MAX)
        SKY_LOG("[Ads] The offer wall's credits are not a count; none are paid");
    else
        Queue(m_pOfferwall,
              [amount](C_MediationAdInterface& system) { system.OnReward(static_cast<uint32_t>(amount)); });
    return true;
}

void AdMediationBridge::DidFailToReceiveOfferwallCredits(const std::string& error)
{
    SKY_LOG("[Ads] The offer wall's credits did not arrive: %s", error);
}

void AdMediationBridge::OfferwallDidClose()
{
    // The local SDK delivers the credits before the close, so the reward is queued ahead of the
    // end of the ad.
    Queue(m_pOfferwall, [](C_MediationAdInterface& system) { system.OnAdEnded(false); });
}
