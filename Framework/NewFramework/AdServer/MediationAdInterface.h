#pragma once

#include "AdServer/AdInterface.h"
#include "AdServer/LocalMediationSdk.h"
#include "Events/Event.h"
#include "Events/Observer.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class AdMediationBridge;
class CEventManager;

// The ad system of the mediation SDK: one per provider entry and currency, registered with the
// process's bridge by its format.
class C_MediationAdInterface : public C_AdInterface
{
public:
    C_MediationAdInterface(C_AdManager* manager, const sCurrencyData& currency);
    ~C_MediationAdInterface() override;

    // Creates the bridge the first time, registers with it and starts the ad-quality module.
    void Init(const std::string& appKey);
    void ShowTestSuite() override;
    void FetchAd(const std::string& placementKey) override;
    bool ShowInterstitial() override;
    bool ShowRewardedAd(const tRewardTypeKey& key) override;
    bool ShowOfferwall() override;

private:
    // The bridge while this system has an ad ready, else null.
    AdMediationBridge* ReadyBridge() const;
};

// An SDK callback on its way to the main thread: the report for the system it concerns.
class CAdMediationCallback : public IEvent
{
public:
    CAdMediationCallback(C_MediationAdInterface* system, std::function<void(C_MediationAdInterface&)> report)
        : m_pSystem(system), m_Report(std::move(report))
    {
    }
    C_MediationAdInterface* m_pSystem;
    std::function<void(C_MediationAdInterface&)> m_Report;
};

class AdMediationBridge;

class AdMediationRewardedDelegate : public IMediationRewardedReceiver
{
public:
    AdMediationRewardedDelegate(AdMediationBridge& bridge, C_MediationAdInterface* system)
        : m_Bridge(bridge), m_pSystem(system)
    {
    }
    void RewardedVideoHasChangedAvailability(bool available) override;
    void DidReceiveReward(const std::string& placement, float amount) override;
    void DidFailToShow(const std::string& error) override;
    void DidClose() override;

private:
    AdMediationBridge& m_Bridge;
    C_MediationAdInterface* m_pSystem;
};

class AdMediationInterstitialDelegate : public IMediationInterstitialReceiver
{
public:
    AdMediationInterstitialDelegate(AdMediationBridge& bridge, C_MediationAdInterface* system)
        : m_Bridge(bridge), m_pSystem(system)
    {
    }
    void DidLoad() override;
    void DidFailToLoad(const std::string& error) override;
    void DidOpen() override;
    void DidClose() override;
    void DidFailToShow(const std::string& error) override;

private:
    AdMediationBridge& m_Bridge;
    C_MediationAdInterface* m_pSystem;
};

// The process's link to the mediation SDK: starts it once with the privacy settings, asks it
// for ads per format and turns its callbacks into the systems' reports. The callbacks may come
// from any thread: the bridge queues each on the event manager, so every report reaches its
// system on the main thread (and none reaches a system that has gone).
class AdMediationBridge : public IMediationOfferwallReceiver, public CObserver<CAdMediationCallback>
{
public:
    // Eight child-directed keys for seven networks; the last is set only in child-directed mode.
    static constexpr const char* NetworkChildKeys[8] = {
        "Northwind_coppa",     "Northwind_tfua", "Lumen_coppa",  "Cobalt_child_directed",
        "Tern_age_restricted", "Quill_coppa",    "Harbor_coppa", "Meridian_mixed_audience",
    };
    static constexpr const char* AdQualityModuleName = "AdQuality";

    // The bridge, created by the first mediation system; null before.
    static AdMediationBridge* GetInstance();
    static AdMediationBridge& initWithAppID(const std::string& appKey,
                                            const std::vector<std::string>& adUnits,
                                            const sAdPrivacyData& privacy, CEventManager* events);
    // A system that goes is no longer reported to.
    static void Forget(C_AdInterface* system);
    // Ends the bridge with the process (and between tests).
    static void Shutdown();
    ~AdMediationBridge() override;

    void addRewardedInterface(C_MediationAdInterface* system);
    void addNonRewardedInterface(C_MediationAdInterface* system);
    void addOfferwallInterface(C_MediationAdInterface* system);
    void lookForRewardedAds(const std::string& placement);
    void showRewardedAd(const std::string& placement);
    void lookForNonRewardedAds();
    void showNonRewardedAd();
    void lookForOfferwall();
    void showOfferwall();
    void initAdQuality(const std::string& appKey);
    void showTestSuite() {}

    // Runs the report on the main thread, for the system if it is still there.
    void Queue(C_MediationAdInterface* system, std::function<void(C_MediationAdInterface&)> report);
    void HandleEvent(CAdMediationCallback* event) override;

    void OfferwallHasChangedAvailability(bool available) override;
    void OfferwallDidShow() override;
    void OfferwallDidFailToShow(const std::string& error) override;
    bool DidReceiveOfferwallCredits(const json_spirit::mObject& credits) override;
    void DidFailToReceiveOfferwallCredits(const std::string& error) override;
    void OfferwallDidClose() override;

    bool IsStarted() const { return m_bStarted; }
    C_MediationAdInterface* GetRewardedSystem() const { return m_pRewarded; }

private:
    AdMediationBridge(const std::string& appKey, CEventManager* events);
    void Start(const std::vector<std::string>& adUnits, const sAdPrivacyData& privacy);
    static bool CanFetch(const C_AdInterface* system);

    std::string m_AppKey;
    bool m_bStarted = false;
    IAdViewController* m_pViewController = nullptr;
    C_MediationAdInterface* m_pRewarded = nullptr;
    C_MediationAdInterface* m_pInterstitial = nullptr;
    C_MediationAdInterface* m_pOfferwall = nullptr;
    std::set<const C_AdInterface*> m_Systems;
    std::unique_ptr<AdMediationRewardedDelegate> m_pRewardedDelegate;
    std::unique_ptr<AdMediationInterstitialDelegate> m_pInterstitialDelegate;
};

// The advertising user id: MD5 of "AD", the web API's app id and the device id; empty without one.
std::string AdvertisingUserId();
